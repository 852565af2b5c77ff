#pragma once

#include <string>

namespace serivo
{
// The float's IEEE 754 bit pattern as eight uppercase hex digits, most significant first.
std::string FloatToHex(float value);

// Decodes exactly eight characters of 0-9 and A-F into the float with that bit pattern. False, leaving *value alone,
// for any other string.
bool HexToFloat(const std::string& text, float* value);
} // namespace serivo
