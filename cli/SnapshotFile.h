#pragma once

#include "engine/dynamics/qxWorld.h"

#include <string>

// Writes the world's snapshot to the file at `path` as a JSON document is written: the file holds its old contents
// or the whole snapshot, never a part. False with a reason fit for one line of error.
bool WriteSnapshotFile(const qxWorld& world, const std::string& path, std::string* reason);
