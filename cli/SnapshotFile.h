#pragma once

#include "engine/dynamics/qxWorld.h"

#include <string>

// Writes the world's snapshot to the file at `path`, through a file beside it renamed over it once complete, so
// that an existing file is replaced only by a whole snapshot. False with a reason fit for one line of error.
bool WriteSnapshotFile(const qxWorld& world, const std::string& path, std::string* reason);
