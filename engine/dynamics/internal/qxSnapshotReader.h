#pragma once

#include "engine/dynamics/internal/qxSnapshotImage.h"
#include "engine/dynamics/qxSnapshot.h"

#include <cstddef>
#include <cstdint>

// Reads a snapshot into an image, checking everything that needs no world: the header, the length and the
// checksum, every section's bounds, every count and index, every number and the tree's shape. Nothing it accepts
// can make the applier read out of bounds.
class qxSnapshotReader
{
public:
    static qxSnapshotResult Read(const uint8_t* data, size_t size, qxSnapshotImage* image);
};
