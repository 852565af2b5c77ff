#pragma once

#include "serializer/Serivo.h"

#include <memory>
#include <string>

// Reads the world document in the file at `path` with `serializer`. Null, with a reason fit for one line of error,
// when the file is missing or unreadable or does not hold a world document (text that is not JSON, or JSON whose
// top level is not an object). The caller owns the world.
qxWorld* ReadWorldDocument(Serivo& serializer, const std::string& path, std::string* reason);

// What a world file held.
enum class WorldFileKind
{
    jsonDocument,
    snapshot
};

// Reads the world in the file at `path`: a world snapshot or a JSON world document, told apart by the content (a
// snapshot's first bytes), never by the file's name. Null, with a reason fit for one line of error, as for
// ReadWorldDocument, and for a snapshot that is damaged, of another format version or malformed.
std::unique_ptr<qxWorld> ReadWorldFile(Serivo& serializer, const std::string& path, WorldFileKind* kind,
                                       std::string* reason);
