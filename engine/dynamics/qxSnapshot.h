#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class qxWorld;

/// What became of reading a snapshot.
enum class qxSnapshotStatus
{
    /// The snapshot applied.
    ok,
    /// The world is inside a step or a callback; nothing was read.
    worldLocked,
    /// The bytes do not start as a snapshot does (a JSON document, another file).
    notASnapshot,
    /// A snapshot of a format version this build cannot read.
    unsupportedVersion,
    /// The length or the checksum disagree with the bytes: cut short, padded or corrupted.
    damaged,
    /// Intact bytes whose contents do not hold together: a count, an index, a number or a tree out of bounds.
    malformed,
    /// A restore in place into a world whose bodies, fixtures or joints are not those of the snapshot.
    structureChanged,
    /// The engine refused to build a part of the world the snapshot describes.
    refused
};

/// The outcome of a restore: ok, or why not with a sentence saying where. A restore that did not apply changed
/// nothing.
struct [[nodiscard]] qxSnapshotResult
{
    qxSnapshotStatus status = qxSnapshotStatus::ok;
    /// Empty when ok.
    std::string message;

    bool Ok() const { return status == qxSnapshotStatus::ok; }
    explicit operator bool() const { return Ok(); }
};

/// The whole state of a world between steps as bytes: settings and flags, every body with its fixtures and shapes,
/// every joint with its impulses, the broad-phase tree, move buffer and pair set as they are, every contact with its
/// flags, manifold, impulses and time-of-impact state, and the solver mode, in the order the world keeps them.
/// Not held: user data, the listeners, the contact filter, the task system and the debug draw.
///
/// The contract: a world snapshotted between two steps and restored (in place, or into a new world) and then
/// stepped N times is bit for bit the world that was never interrupted, in both solver modes and for any task
/// system and worker count, including a snapshot taken at one worker count and restored at another.
///
/// Empty while the world is locked (inside a step or a callback), where its state is half done.
std::vector<uint8_t> qxSaveSnapshot(const qxWorld& world);

/// Puts the world back into the state of a snapshot it took, while its structure is unchanged: the same bodies,
/// fixtures (with shapes of the same kinds and child counts) and joints (of the same kinds, bodies and coupled
/// joints), created in the same order. Bodies, fixtures, shapes and joints keep their addresses; listeners, the
/// contact filter, the task system, the debug draw and user data stay as they are. Contacts are made anew from
/// the snapshot: contact pointers held from before do not survive (as across any step). No listener hears the
/// restore.
/// Everything is checked before anything changes: a restore that does not apply leaves the world as it was and
/// says why.
qxSnapshotResult qxRestoreSnapshot(qxWorld& world, const void* data, size_t size);

/// Builds a new world from a snapshot, for a world whose structure changed, another process or another machine.
/// The world starts with no listeners, the default contact filter, no debug draw, no user data and the default
/// task system. On failure *world is left null.
qxSnapshotResult qxWorldFromSnapshot(const void* data, size_t size, std::unique_ptr<qxWorld>* world);

/// Whether the bytes start as a snapshot does (the magic); says nothing of the rest.
bool qxLooksLikeSnapshot(const void* data, size_t size);
