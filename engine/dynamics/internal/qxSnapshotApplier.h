#pragma once

#include "engine/dynamics/internal/qxSnapshotImage.h"
#include "engine/dynamics/qxSnapshot.h"

#include <memory>

class qxWorld;

// Puts a checked snapshot image into a world. Everything that depends on the world (its structure, the contact
// kinds, the pair set's probes, the joints' definitions) is checked before anything is changed.
class qxSnapshotApplier
{
public:
    // Into the world that took the snapshot, whose structure must be the image's.
    static qxSnapshotResult Restore(qxWorld& world, const qxSnapshotImage& image);
    // Into a new world made with the image's structure.
    static qxSnapshotResult Build(const qxSnapshotImage& image, std::unique_ptr<qxWorld>* world);

private:
    // One restore; a member, so that it shares the applier's access to the engine's private state.
    class Restorer;
};
