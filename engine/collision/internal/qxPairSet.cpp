#include "engine/collision/internal/qxPairSet.h"

#include <cassert>

namespace
{

// Keys of proxy pairs stay below 2^63, so the two top values can mark free slots.
const uint64_t k_empty = ~uint64_t(0);
const uint64_t k_tombstone = ~uint64_t(0) - 1;

const int32 k_minCapacity = 16;

// Consecutive proxy ids give nearby keys: mix every bit into the low ones that pick the slot.
uint64_t Mix(uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    key ^= key >> 33;
    return key;
}

// Room for 'count' keys at a load of at most a quarter, so that many insertions follow before the next rebuild.
int32 CapacityFor(int32 count)
{
    int32 capacity = k_minCapacity;
    while (capacity < 4 * count)
    {
        capacity *= 2;
    }
    return capacity;
}

} // namespace

qxPairSet::qxPairSet() : m_slots(nullptr), m_capacity(0), m_count(0), m_tombstoneCount(0) {}

qxPairSet::~qxPairSet()
{
    qxFree(m_slots);
}

int32 qxPairSet::Find(uint64_t key) const
{
    if (m_capacity == 0)
    {
        return -1;
    }
    const uint64_t mask = static_cast<uint64_t>(m_capacity - 1);
    for (uint64_t i = Mix(key) & mask;; i = (i + 1) & mask)
    {
        if (m_slots[i] == key)
        {
            return static_cast<int32>(i);
        }
        if (m_slots[i] == k_empty)
        {
            return -1;
        }
    }
}

bool qxPairSet::Insert(uint64_t key)
{
    assert(key < k_tombstone);
    if (m_capacity == 0)
    {
        Rebuild(k_minCapacity);
    }

    // The load stays at most one half, so every probe meets an empty slot.
    uint64_t mask = static_cast<uint64_t>(m_capacity - 1);
    uint64_t i = Mix(key) & mask;
    int64_t firstTombstone = -1;
    for (;; i = (i + 1) & mask)
    {
        if (m_slots[i] == key)
        {
            return false;
        }
        if (m_slots[i] == k_empty)
        {
            break;
        }
        if (m_slots[i] == k_tombstone && firstTombstone < 0)
        {
            firstTombstone = static_cast<int64_t>(i);
        }
    }

    if (firstTombstone >= 0)
    {
        m_slots[firstTombstone] = key;
        --m_tombstoneCount;
        ++m_count;
        return true;
    }

    if (2 * (m_count + m_tombstoneCount + 1) > m_capacity)
    {
        Rebuild(CapacityFor(m_count + 1));
        mask = static_cast<uint64_t>(m_capacity - 1);
        for (i = Mix(key) & mask; m_slots[i] != k_empty; i = (i + 1) & mask)
        {
        }
    }

    m_slots[i] = key;
    ++m_count;
    return true;
}

bool qxPairSet::Erase(uint64_t key)
{
    const int32 found = Find(key);
    if (found < 0)
    {
        return false;
    }

    const int32 mask = m_capacity - 1;
    if (m_slots[(found + 1) & mask] == k_empty)
    {
        // No probe runs on past this slot, nor past the tombstones right before it: all of them can be freed.
        m_slots[found] = k_empty;
        for (int32 j = (found - 1) & mask; m_slots[j] == k_tombstone; j = (j - 1) & mask)
        {
            m_slots[j] = k_empty;
            --m_tombstoneCount;
        }
    }
    else
    {
        m_slots[found] = k_tombstone;
        ++m_tombstoneCount;
    }
    --m_count;
    return true;
}

void qxPairSet::Rebuild(int32 capacity)
{
    assert(capacity >= k_minCapacity && (capacity & (capacity - 1)) == 0);
    uint64_t* oldSlots = m_slots;
    const int32 oldCapacity = m_capacity;

    m_slots = static_cast<uint64_t*>(qxAlloc(capacity * static_cast<int32>(sizeof(uint64_t))));
    m_capacity = capacity;
    m_tombstoneCount = 0;
    for (int32 i = 0; i < capacity; ++i)
    {
        m_slots[i] = k_empty;
    }

    const uint64_t mask = static_cast<uint64_t>(capacity - 1);
    for (int32 j = 0; j < oldCapacity; ++j)
    {
        const uint64_t key = oldSlots[j];
        if (key == k_empty || key == k_tombstone)
        {
            continue;
        }
        uint64_t i = Mix(key) & mask;
        while (m_slots[i] != k_empty)
        {
            i = (i + 1) & mask;
        }
        m_slots[i] = key;
    }
    qxFree(oldSlots);
}
