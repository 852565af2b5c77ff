#pragma once

#include <string>

#include <json/value.h>

namespace serivo
{
// The document's text form: three spaces of indentation per level, members in key order, comments kept, real
// numbers with 16 significant digits, and a line end after the closing brace. With comments kept, JsonCpp's stream
// writer puts every array element on a line of its own.
std::string WriteJson(const Json::Value& value);

// Parses JSON that may hold // and /* */ comments, keeping them. False, with the parser's formatted messages, for
// text that is not JSON, including text nested deeper than the parser allows.
bool ParseJson(const std::string& text, Json::Value* root, std::string* errors);
} // namespace serivo
