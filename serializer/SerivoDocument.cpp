// Whole documents as text and files.
#include "serializer/Serivo.h"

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
    if (!value->isObject())
    {
        *errors = kNotAnObject;
        return false;
    }
    return true;
}
} // namespace

std::string Serivo::writeToString(qxWorld* world)
{
    if (world == nullptr)
    {
        return std::string();
    }
    return serivo::WriteJson(qxj(world));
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
        std::printf("Could not open file %s for writing\n", filename);
        return false;
    default:
        std::printf("Could not write file %s\n", filename);
        return false;
    }
}

qxWorld* Serivo::readFromString(const std::string& text)
{
    Json::Value value;
    std::string errors;
    if (!ParseDocument(text, &value, &errors))
    {
        std::printf("Failed to parse string\n%s", errors.c_str());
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
        std::printf("Could not open file %s for reading\n", filename);
        return nullptr;
    }

    Json::Value value;
    std::string errors;
    if (!ParseDocument(text, &value, &errors))
    {
        std::printf("Failed to parse %s\n%s", filename, errors.c_str());
        return nullptr;
    }
    return buildWorld(value);
}
