/*
 * Hands out scratch blocks by moving m_index up a fixed area, with qxAlloc as the fallback. Each
 * block has an entry recording its size and source, so Free can undo the newest one; all must be
 * freed before destruction.
 */
#include "engine/foundation/qxStackAllocator.h"

namespace
{
int32 qxPaddedSize(int32 size)
{
    // Rounds up with a power-of-two mask: with 16-byte alignment, 20 becomes 32.
    return (size + (qx_stackAlignment - 1)) & ~(qx_stackAlignment - 1);
}
} // namespace

qxStackAllocator::qxStackAllocator()
{
    m_index = 0;
    m_allocation = 0;
    m_maxAllocation = 0;
    m_entryCount = 0;
}

qxStackAllocator::~qxStackAllocator()
{
    assert(m_index == 0);
    assert(m_entryCount == 0);
}

void* qxStackAllocator::Allocate(int32 size)
{
    assert(m_entryCount < qx_maxStackEntries);

    qxStackEntry* entry = m_entries + m_entryCount;
    entry->size = size;
    // The unpadded size is enough here: m_index and the area's size are both multiples of the
    // alignment.
    if (m_index + size > qx_stackSize)
    {
        entry->data = static_cast<char*>(qxAlloc(size));
        entry->usedMalloc = true;
    }
    else
    {
        entry->data = m_data + m_index;
        entry->usedMalloc = false;
        m_index += qxPaddedSize(size);
    }

    // Heap blocks count too, so the peak can exceed qx_stackSize.
    m_allocation += size;
    m_maxAllocation = m_maxAllocation > m_allocation ? m_maxAllocation : m_allocation;
    ++m_entryCount;

    return entry->data;
}

void qxStackAllocator::Free(void* p)
{
    assert(m_entryCount > 0);
    qxStackEntry* entry = m_entries + m_entryCount - 1;
    assert(p == entry->data);
    if (entry->usedMalloc)
    {
        qxFree(p);
    }
    else
    {
        m_index -= qxPaddedSize(entry->size);
    }
    m_allocation -= entry->size;
    --m_entryCount;
}
