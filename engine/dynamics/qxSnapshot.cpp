#include "engine/dynamics/qxSnapshot.h"

#include "engine/dynamics/internal/qxSnapshotApplier.h"
#include "engine/dynamics/internal/qxSnapshotFormat.h"
#include "engine/dynamics/internal/qxSnapshotReader.h"
#include "engine/dynamics/internal/qxSnapshotWriter.h"
#include "engine/dynamics/qxWorld.h"

#include <cstring>

std::vector<uint8_t> qxSaveSnapshot(const qxWorld& world)
{
    std::vector<uint8_t> bytes;
    if (!world.IsLocked())
    {
        qxSnapshotWriter::Write(world, &bytes);
    }
    return bytes;
}

qxSnapshotResult qxRestoreSnapshot(qxWorld& world, const void* data, size_t size)
{
    if (world.IsLocked())
    {
        qxSnapshotResult result;
        result.status = qxSnapshotStatus::worldLocked;
        result.message = "the world is locked (inside a step or a callback)";
        return result;
    }
    qxSnapshotImage image;
    qxSnapshotResult result = qxSnapshotReader::Read(static_cast<const uint8_t*>(data), data ? size : 0, &image);
    if (!result.Ok())
    {
        return result;
    }
    return qxSnapshotApplier::Restore(world, image);
}

qxSnapshotResult qxWorldFromSnapshot(const void* data, size_t size, std::unique_ptr<qxWorld>* world)
{
    world->reset();
    qxSnapshotImage image;
    qxSnapshotResult result = qxSnapshotReader::Read(static_cast<const uint8_t*>(data), data ? size : 0, &image);
    if (!result.Ok())
    {
        return result;
    }
    return qxSnapshotApplier::Build(image, world);
}

bool qxLooksLikeSnapshot(const void* data, size_t size)
{
    return data != nullptr && size >= sizeof qxSnapshotFormat::magic &&
           std::memcmp(data, qxSnapshotFormat::magic, sizeof qxSnapshotFormat::magic) == 0;
}
