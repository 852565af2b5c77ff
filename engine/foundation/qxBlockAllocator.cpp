#include "engine/foundation/qxBlockAllocator.h"

#include <cstring>

struct qxChunk
{
    int32 blockSize;
    qxBlock* blocks;
};

// Overlays the first bytes of a free block; once the block is handed out, the caller's data
// overwrites the link.
struct qxBlock
{
    qxBlock* next;
};

// Header of a pass-through block; 16 bytes keep the block behind it as aligned as the heap's own.
struct alignas(16) qxHeapBlock
{
    qxHeapBlock* prev;
    qxHeapBlock* next;
};

static void* qxAllocateHeapBlock(qxHeapBlock** list, int32 size)
{
    qxHeapBlock* header = static_cast<qxHeapBlock*>(qxAlloc(static_cast<int32>(sizeof(qxHeapBlock)) + size));
    header->prev = nullptr;
    header->next = *list;
    if (*list)
    {
        (*list)->prev = header;
    }
    *list = header;
    return header + 1;
}

static void qxFreeHeapBlock(qxHeapBlock** list, void* p)
{
    // The header sits directly before the pointer that was handed out, so stepping back one header
    // recovers it.
    qxHeapBlock* header = static_cast<qxHeapBlock*>(p) - 1;
    if (header->prev)
    {
        header->prev->next = header->next;
    }
    else
    {
        *list = header->next;
    }
    if (header->next)
    {
        header->next->prev = header->prev;
    }
    qxFree(header);
}

static void qxFreeAllHeapBlocks(qxHeapBlock** list)
{
    while (*list)
    {
        // Read before the free, since the link lives in the block being released.
        qxHeapBlock* next = (*list)->next;
        qxFree(*list);
        *list = next;
    }
}

const int32 qxBlockAllocator::s_blockSizes[qx_blockSizeCount] = {
    16, 32, 64, 96, 128, 160, 192, 224, 256, 320, 384, 448, 512, 640,
};
uint8 qxBlockAllocator::s_blockSizeLookup[qx_maxBlockSize + 1];
bool qxBlockAllocator::s_blockSizeLookupInitialized = false;

qxBlockAllocator::qxBlockAllocator()
{
    assert(qx_blockSizeCount < UINT8_MAX);

    m_chunkSpace = qx_chunkArrayIncrement;
    m_chunkCount = 0;
    m_chunks = static_cast<qxChunk*>(qxAlloc(m_chunkSpace * static_cast<int32>(sizeof(qxChunk))));

    std::memset(m_chunks, 0, static_cast<size_t>(m_chunkSpace) * sizeof(qxChunk));
    std::memset(m_freeLists, 0, sizeof(m_freeLists));
    m_heapBlocks = nullptr;

    // Filled by the first allocator only, and safely when worlds on several threads are made at the same time.
    static const bool filled = []
    {
        int32 j = 0;
        for (int32 i = 1; i <= qx_maxBlockSize; ++i)
        {
            assert(j < qx_blockSizeCount);
            if (i > s_blockSizes[j])
            {
                ++j;
            }
            s_blockSizeLookup[i] = static_cast<uint8>(j);
        }

        s_blockSizeLookupInitialized = true;
        return true;
    }();
    (void)filled;
}

qxBlockAllocator::~qxBlockAllocator()
{
    qxFreeAllHeapBlocks(&m_heapBlocks);

    for (int32 i = 0; i < m_chunkCount; ++i)
    {
        qxFree(m_chunks[i].blocks);
    }

    qxFree(m_chunks);
}

void* qxBlockAllocator::Allocate(int32 size)
{
    if (size == 0)
    {
        return nullptr;
    }

    assert(0 < size);

    if (size > qx_maxBlockSize)
    {
        return qxAlloc(size);
    }

    if (qx_blockAllocatorPassThrough)
    {
        return qxAllocateHeapBlock(&m_heapBlocks, size);
    }

    int32 index = s_blockSizeLookup[size];
    assert(0 <= index && index < qx_blockSizeCount);

    if (m_freeLists[index])
    {
        qxBlock* block = m_freeLists[index];
        m_freeLists[index] = block->next;
        return block;
    }

    // Only the chunk records move when the array grows; blocks already handed out keep their
    // addresses.
    if (m_chunkCount == m_chunkSpace)
    {
        qxChunk* oldChunks = m_chunks;
        m_chunkSpace += qx_chunkArrayIncrement;
        m_chunks = static_cast<qxChunk*>(qxAlloc(m_chunkSpace * static_cast<int32>(sizeof(qxChunk))));
        std::memcpy(m_chunks, oldChunks, static_cast<size_t>(m_chunkCount) * sizeof(qxChunk));
        std::memset(m_chunks + m_chunkCount, 0, static_cast<size_t>(qx_chunkArrayIncrement) * sizeof(qxChunk));
        qxFree(oldChunks);
    }

    qxChunk* chunk = m_chunks + m_chunkCount;
    chunk->blocks = static_cast<qxBlock*>(qxAlloc(qx_chunkSize));
    int32 blockSize = s_blockSizes[index];
    chunk->blockSize = blockSize;
    int32 blockCount = qx_chunkSize / blockSize;
    assert(blockCount * blockSize <= qx_chunkSize);
    char* base = reinterpret_cast<char*>(chunk->blocks);
    // Links each block to its neighbour; at 96 bytes, 16384 / 96 gives 170 blocks and leaves 64
    // bytes unused.
    for (int32 i = 0; i < blockCount - 1; ++i)
    {
        qxBlock* block = reinterpret_cast<qxBlock*>(base + blockSize * i);
        qxBlock* next = reinterpret_cast<qxBlock*>(base + blockSize * (i + 1));
        block->next = next;
    }
    qxBlock* last = reinterpret_cast<qxBlock*>(base + blockSize * (blockCount - 1));
    last->next = nullptr;

    // The first block goes to the caller, so the free list starts at the second.
    m_freeLists[index] = chunk->blocks->next;
    ++m_chunkCount;

    return chunk->blocks;
}

void qxBlockAllocator::Free(void* p, int32 size)
{
    if (size == 0)
    {
        return;
    }

    assert(0 < size);

    // Same tests in the same order as Allocate, so a block returns to the source it came from.
    if (size > qx_maxBlockSize)
    {
        qxFree(p);
        return;
    }

    if (qx_blockAllocatorPassThrough)
    {
        qxFreeHeapBlock(&m_heapBlocks, p);
        return;
    }

    int32 index = s_blockSizeLookup[size];
    assert(0 <= index && index < qx_blockSizeCount);

    // The freed block becomes the head, so the next request of this class reuses it first.
    qxBlock* block = static_cast<qxBlock*>(p);
    block->next = m_freeLists[index];
    m_freeLists[index] = block;
}

void qxBlockAllocator::Clear()
{
    qxFreeAllHeapBlocks(&m_heapBlocks);

    for (int32 i = 0; i < m_chunkCount; ++i)
    {
        qxFree(m_chunks[i].blocks);
    }

    m_chunkCount = 0;
    std::memset(m_chunks, 0, static_cast<size_t>(m_chunkSpace) * sizeof(qxChunk));
    // The lists still point into the freed chunks; keeping them would make Allocate hand out
    // released memory.
    std::memset(m_freeLists, 0, sizeof(m_freeLists));
}
