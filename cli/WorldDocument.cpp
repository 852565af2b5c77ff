#include "cli/WorldDocument.h"

#include "engine/dynamics/qxSnapshot.h"
#include "serializer/JsonText.h"
#include "serializer/ReadFile.h"

#include <cstring>
#include <sstream>

namespace
{
bool ReadText(const std::string& path, std::string* text, std::string* reason)
{
    int error = 0;
    switch (serivo::ReadRegularFile(path, text, &error))
    {
    case serivo::FileRead::read:
        return true;
    case serivo::FileRead::folder:
        *reason = path + " is a folder, not a world document";
        return false;
    case serivo::FileRead::notRegular:
        *reason = path + " is not a regular file (a device or a pipe), not a world document";
        return false;
    default:
        *reason = "cannot read " + path + ": " + std::strerror(error);
        return false;
    }
}

// A line of the parser's messages without its bullet and indentation.
std::string Trimmed(const std::string& line)
{
    const size_t start = line.find_first_not_of("* \t");
    return start == std::string::npos ? std::string() : line.substr(start);
}

// The parser's first message on one line: its messages come as "* Line 1, Column 1" over "  Syntax error: ...".
std::string FirstParseError(const std::string& errors)
{
    std::istringstream lines(errors);
    std::string where;
    std::string what;
    std::getline(lines, where);
    std::getline(lines, what);
    where = Trimmed(where);
    what = Trimmed(what);
    return what.empty() ? where : where + ": " + what;
}
// The document in text read from path.
qxWorld* ParseWorldDocument(Serivo& serializer, const std::string& path, const std::string& text, std::string* reason)
{
    Json::Value document;
    std::string errors;
    if (!serivo::ParseJson(text, &document, &errors))
    {
        *reason = path + " is not a world document: " + FirstParseError(errors);
        return nullptr;
    }
    if (!document.isObject())
    {
        *reason = path + " is not a world document: its top level is not a JSON object";
        return nullptr;
    }
    return serializer.j2qxWorld(document);
}
} // namespace

qxWorld* ReadWorldDocument(Serivo& serializer, const std::string& path, std::string* reason)
{
    std::string text;
    if (!ReadText(path, &text, reason))
    {
        return nullptr;
    }
    return ParseWorldDocument(serializer, path, text, reason);
}

std::unique_ptr<qxWorld> ReadWorldFile(Serivo& serializer, const std::string& path, WorldFileKind* kind,
                                       std::string* reason)
{
    std::string bytes;
    if (!ReadText(path, &bytes, reason))
    {
        return nullptr;
    }
    if (!qxLooksLikeSnapshot(bytes.data(), bytes.size()))
    {
        *kind = WorldFileKind::jsonDocument;
        return std::unique_ptr<qxWorld>(ParseWorldDocument(serializer, path, bytes, reason));
    }
    *kind = WorldFileKind::snapshot;
    std::unique_ptr<qxWorld> world;
    const qxSnapshotResult result = qxWorldFromSnapshot(bytes.data(), bytes.size(), &world);
    if (!result.Ok())
    {
        *reason = path + " is not a usable world snapshot: " + result.message;
        return nullptr;
    }
    return world;
}
