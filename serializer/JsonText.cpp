/*
 * Holds the JsonCpp settings for both directions, so that comments collected while parsing are
 * written out again.
 */
#include "serializer/JsonText.h"

#include <memory>
#include <sstream>

#include <json/reader.h>
#include <json/writer.h>

namespace serivo
{
std::string WriteJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["commentStyle"] = "All";
    // More than the nine significant digits a float needs to survive a round trip through text.
    builder["precision"] = 16;
    builder["precisionType"] = "significant";
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream out;
    writer->write(value, &out);
    out << '\n';
    return out.str();
}

// errors must not be null, because the catch block writes through it.
bool ParseJson(const std::string& text, Json::Value* root, std::string* errors)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["allowComments"] = true;
    // Lets the root be a plain value such as 42, so callers must check its type themselves.
    builder["strictRoot"] = false;
    builder["allowDroppedNullPlaceholders"] = false;
    builder["allowNumericKeys"] = false;
    builder["allowSingleQuotes"] = false;
    // Text after the end of the root value is ignored.
    builder["failIfExtra"] = false;
    builder["rejectDupKeys"] = false;
    builder["allowSpecialFloats"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Parsing into a local leaves *root untouched on failure.
    Json::Value value;
    try
    {
        if (!reader->parse(text.data(), text.data() + text.size(), &value, errors))
        {
            return false;
        }
    }
    catch (const Json::Exception& e)
    {
        // The parser throws, rather than reports, when the nesting passes its depth limit.
        *errors = std::string("* ") + e.what() + "\n";
        return false;
    }
    *root = std::move(value);
    return true;
}
} // namespace serivo
