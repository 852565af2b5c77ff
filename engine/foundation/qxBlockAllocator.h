#pragma once

#include "engine/foundation/qxSettings.h"

constexpr int32 qx_chunkSize = 16 * 1024;
constexpr int32 qx_maxBlockSize = 640;
constexpr int32 qx_blockSizeCount = 14;
constexpr int32 qx_chunkArrayIncrement = 128;

struct qxBlock;
struct qxChunk;
struct qxHeapBlock;

// Built with QX_BLOCK_ALLOCATOR_PASSTHROUGH, every block comes straight from qxAlloc and goes straight back to
// qxFree, so that a memory checker sees each use after free. The allocator still frees, at Clear and destruction,
// the blocks its owner never gave back.
#ifdef QX_BLOCK_ALLOCATOR_PASSTHROUGH
constexpr bool qx_blockAllocatorPassThrough = true;
#else
constexpr bool qx_blockAllocatorPassThrough = false;
#endif

// Small-object allocator: requests up to qx_maxBlockSize bytes are served from 16 KiB chunks carved
// into equal blocks of 14 size classes; larger requests go straight to qxAlloc.
class qxBlockAllocator
{
public:
    qxBlockAllocator();
    ~qxBlockAllocator();

    qxBlockAllocator(const qxBlockAllocator&) = delete;
    qxBlockAllocator& operator=(const qxBlockAllocator&) = delete;

    // Size 0 yields null.
    void* Allocate(int32 size);

    // The size must be the one the block was allocated with.
    void Free(void* p, int32 size);

    // Returns every chunk to the heap; the chunk record array stays.
    void Clear();

    int32 GetChunkCount() const { return m_chunkCount; }
    int32 GetChunkSpace() const { return m_chunkSpace; }

    static const int32 s_blockSizes[qx_blockSizeCount];
    static uint8 s_blockSizeLookup[qx_maxBlockSize + 1];
    static bool s_blockSizeLookupInitialized;

private:
    qxChunk* m_chunks;
    int32 m_chunkCount;
    int32 m_chunkSpace;

    qxBlock* m_freeLists[qx_blockSizeCount];

    // Pass-through mode: the blocks handed out and not yet freed, newest first.
    qxHeapBlock* m_heapBlocks;
};
