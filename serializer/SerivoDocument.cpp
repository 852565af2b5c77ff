// Whole documents as text and files.
#include "serializer/Serivo.h"

#include <cstdarg>
#include <cstdio>

#include "serializer/JsonText.h"
#include "serializer/ReadFile.h"
#include "serializer/ReplaceFile.h"

namespace
{
// A text that parses but is no JSON object is not a world document either; the parser's message style is kept.
const char* const kNotAnObject = "* Line 1, Column 1\n  A world document must be a JSON object.\n";

// False, with the messages to print, when the text is no JSON object.
bool ParseDocument(const std::string& text, Json::Value* value, std::string* errors)
{
    if (!serivo::ParseJson(text, value, errors))
    {
        return false;
    }
    // Text such as [1] or 7 parses without error, yet buildWorld reads members by key and relies
    // on its callers for this check.
    if (!value->isObject())
    {
        *errors = kNotAnObject;
        return false;
    }
    return true;
}
} // namespace

// Going through qxj renumbers bodies and joints, so lookupBodyIndex and lookupJointIndex answer
// for this text afterwards; a null world leaves the numbering alone.
std::string Serivo::writeToString(qxWorld* world)
{
    if (world == nullptr)
    {
        return std::string();
    }
    return serivo::WriteJson(qxj(world));
}

void Serivo::setMessageHandler(std::function<void(const std::string& text)> handler)
{
    m_messageHandler = std::move(handler);
}

void Serivo::say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
    {
        std::vsnprintf(&text[0], text.size() + 1, format, again);
    }
    va_end(again);

    if (m_messageHandler)
    {
        m_messageHandler(text);
    }
    else
    {
        std::fputs(text.c_str(), stdout);
    }
}

bool Serivo::writeToFile(qxWorld* world, const char* filename)
{
    if (world == nullptr || filename == nullptr)
    {
        return false;
    }
    switch (serivo::ReplaceFile(filename, serivo::WriteJson(qxj(world))))
    {
    case serivo::FileWrite::written:
        return true;
    case serivo::FileWrite::notOpened:
        say("Could not open file %s for writing\n", filename);
        return false;
    default:
        say("Could not write file %s\n", filename);
        return false;
    }
}

qxWorld* Serivo::readFromString(const std::string& text)
{
    Json::Value value;
    std::string errors;
    if (!ParseDocument(text, &value, &errors))
    {
        say("Failed to parse string\n%s", errors.c_str());
        return nullptr;
    }
    return buildWorld(value);
}

qxWorld* Serivo::readFromFile(const char* filename)
{
    if (filename == nullptr)
    {
        return nullptr;
    }
    // Only a regular file is read: a device such as /dev/zero never ends, and a pipe may wait for a writer forever.
    std::string text;
    int error = 0;
    if (serivo::ReadRegularFile(filename, &text, &error) != serivo::FileRead::read)
    {
        say("Could not open file %s for reading\n", filename);
        return nullptr;
    }

    Json::Value value;
    std::string errors;
    if (!ParseDocument(text, &value, &errors))
    {
        say("Failed to parse %s\n%s", filename, errors.c_str());
        return nullptr;
    }
    return buildWorld(value);
}
