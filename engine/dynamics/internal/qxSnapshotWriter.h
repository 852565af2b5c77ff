#pragma once

#include <cstdint>
#include <vector>

class qxWorld;

// Writes a world's state as a snapshot (layout in qxSnapshotFormat.h).
class qxSnapshotWriter
{
public:
    // The world must be unlocked.
    static void Write(const qxWorld& world, std::vector<uint8_t>* out);
};
