#pragma once

#include "engine/foundation/qxSettings.h"

#include <cstddef>

constexpr int32 qx_stackSize = 100 * 1024;
constexpr int32 qx_maxStackEntries = 32;

// Blocks of the in-place area start on this boundary so any array type can live in them; the
// padding counts only in the area's top, never in the reported allocation figures.
constexpr int32 qx_stackAlignment = static_cast<int32>(alignof(std::max_align_t));

struct qxStackEntry
{
    char* data;
    int32 size;
    bool usedMalloc;
};

// Last-in-first-out scratch memory for one step. Requests that do not fit the in-place area are
// served from the heap transparently.
class qxStackAllocator
{
public:
    qxStackAllocator();
    ~qxStackAllocator();

    qxStackAllocator(const qxStackAllocator&) = delete;
    qxStackAllocator& operator=(const qxStackAllocator&) = delete;

    // At most qx_maxStackEntries allocations may be outstanding.
    void* Allocate(int32 size);

    // p must be the most recent outstanding allocation.
    void Free(void* p);

    int32 GetMaxAllocation() const { return m_maxAllocation; }

    int32 GetIndex() const { return m_index; }
    int32 GetAllocation() const { return m_allocation; }
    int32 GetEntryCount() const { return m_entryCount; }

private:
    alignas(std::max_align_t) char m_data[qx_stackSize];
    int32 m_index;

    int32 m_allocation;
    int32 m_maxAllocation;

    qxStackEntry m_entries[qx_maxStackEntries];
    int32 m_entryCount;
};
