#pragma once

#include "serializer/Serivo.h"

#include <string>

// Reads the world document in the file at `path` with `serializer`. Null, with a reason fit for one line of error,
// when the file is missing or unreadable or does not hold a world document (text that is not JSON, or JSON whose
// top level is not an object). The caller owns the world.
qxWorld* ReadWorldDocument(Serivo& serializer, const std::string& path, std::string* reason);
