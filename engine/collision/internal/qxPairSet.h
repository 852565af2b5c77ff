#pragma once

#include "engine/foundation/qxSettings.h"

#include <cstdint>

/// A set of broad-phase proxy pairs, each held as one 64-bit key. Open addressing with linear probing: finding,
/// adding and removing a pair cost the same however many pairs one proxy is part of.
class qxPairSet
{
public:
    qxPairSet();
    ~qxPairSet();

    qxPairSet(const qxPairSet&) = delete;
    qxPairSet& operator=(const qxPairSet&) = delete;

    /// The key of the pair of two proxy ids (each non-negative): the same in either order.
    static uint64_t Key(int32 proxyIdA, int32 proxyIdB)
    {
        const uint32 low = static_cast<uint32>(proxyIdA < proxyIdB ? proxyIdA : proxyIdB);
        const uint32 high = static_cast<uint32>(proxyIdA < proxyIdB ? proxyIdB : proxyIdA);
        return (static_cast<uint64_t>(low) << 32) | high;
    }

    /// Adds the key; false when it was there already.
    bool Insert(uint64_t key);

    /// Removes the key; false when it was not there.
    bool Erase(uint64_t key);

    /// Whether the key is in the set.
    bool Contains(uint64_t key) const { return Find(key) >= 0; }

    /// The number of keys in the set.
    int32 GetCount() const { return m_count; }

    /// The number of slots, a power of two (zero before the first insertion).
    int32 GetCapacity() const { return m_capacity; }

    /// Slots of removed keys not yet reclaimed; they are dropped whenever the table is rebuilt.
    int32 GetTombstoneCount() const { return m_tombstoneCount; }

private:
    // World snapshots read and restore the private state.
    friend class qxSnapshotWriter;
    friend class qxSnapshotApplier;

    // The slot holding the key, or -1.
    int32 Find(uint64_t key) const;

    // Moves every key into a fresh table of the given capacity (a power of two), leaving the tombstones behind.
    void Rebuild(int32 capacity);

    uint64_t* m_slots;
    int32 m_capacity;
    int32 m_count;
    int32 m_tombstoneCount;
};
