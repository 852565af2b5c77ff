#include "engine/foundation/qxBlockAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// The pooling tests describe chunks and free lists, which a pass-through build does not have.
#define SKIP_WITHOUT_POOLING()                                                                                         \
    if (qx_blockAllocatorPassThrough)                                                                                  \
    GTEST_SKIP() << "this build serves every block from the heap"

TEST(qxBlockAllocator, LookupTableMapsEachSizeToTheSmallestClassThatFits)
{
    qxBlockAllocator allocator; // fills the table
    ASSERT_TRUE(qxBlockAllocator::s_blockSizeLookupInitialized);
    const int32 expected[qx_blockSizeCount] = {16, 32, 64, 96, 128, 160, 192, 224, 256, 320, 384, 448, 512, 640};
    for (int32 i = 0; i < qx_blockSizeCount; ++i)
    {
        EXPECT_EQ(qxBlockAllocator::s_blockSizes[i], expected[i]);
    }
    for (int32 size = 1; size <= qx_maxBlockSize; ++size)
    {
        int32 index = qxBlockAllocator::s_blockSizeLookup[size];
        ASSERT_LT(index, qx_blockSizeCount);
        EXPECT_GE(qxBlockAllocator::s_blockSizes[index], size) << size;
        if (index > 0)
        {
            EXPECT_LT(qxBlockAllocator::s_blockSizes[index - 1], size) << size;
        }
    }

    struct Boundary
    {
        int32 size;
        int32 index;
    };
    const Boundary boundaries[] = {{1, 0},  {16, 0}, {17, 1},  {32, 1},  {33, 2},   {64, 2},   {65, 3},
                                   {96, 3}, {97, 4}, {256, 8}, {257, 9}, {512, 12}, {513, 13}, {640, 13}};
    for (const Boundary& b : boundaries)
    {
        EXPECT_EQ(qxBlockAllocator::s_blockSizeLookup[b.size], b.index) << b.size;
    }
}

TEST(qxBlockAllocator, ZeroSizeIsNullAndFreeingItIsANoOp)
{
    qxBlockAllocator allocator;
    EXPECT_EQ(allocator.Allocate(0), nullptr);
    allocator.Free(nullptr, 0);
    EXPECT_EQ(allocator.GetChunkCount(), 0);
}

TEST(qxBlockAllocator, FreshChunkHandsOutConsecutiveBlocks)
{
    SKIP_WITHOUT_POOLING();
    const int32 sizes[] = {1, 16, 17, 96, 200, 640};
    for (int32 size : sizes)
    {
        qxBlockAllocator allocator;
        int32 blockSize = qxBlockAllocator::s_blockSizes[qxBlockAllocator::s_blockSizeLookup[size]];
        char* first = static_cast<char*>(allocator.Allocate(size));
        char* second = static_cast<char*>(allocator.Allocate(size));
        EXPECT_EQ(second, first + blockSize) << size;
        EXPECT_EQ(allocator.GetChunkCount(), 1);

        // Exactly chunk / blockSize blocks come from that chunk before a new one is taken.
        int32 blockCount = qx_chunkSize / blockSize;
        for (int32 i = 2; i < blockCount; ++i)
        {
            char* p = static_cast<char*>(allocator.Allocate(size));
            ASSERT_EQ(p, first + i * blockSize) << size;
        }
        EXPECT_EQ(allocator.GetChunkCount(), 1) << size;
        allocator.Allocate(size);
        EXPECT_EQ(allocator.GetChunkCount(), 2) << size;
    }
}

TEST(qxBlockAllocator, FreedBlocksAreReusedWithinTheirClass)
{
    SKIP_WITHOUT_POOLING();
    qxBlockAllocator allocator;
    void* a = allocator.Allocate(17);
    allocator.Free(a, 17);
    // 17 and 32 bytes share a class, so the freed block serves the next 32-byte request.
    EXPECT_EQ(allocator.Allocate(32), a);

    void* b = allocator.Allocate(64);
    void* c = allocator.Allocate(64);
    allocator.Free(b, 64);
    allocator.Free(c, 64);
    // Last freed, first reused.
    EXPECT_EQ(allocator.Allocate(50), c);
    EXPECT_EQ(allocator.Allocate(64), b);

    // A different class does not see those blocks.
    void* d = allocator.Allocate(33);
    allocator.Free(d, 33);
    void* e = allocator.Allocate(16);
    EXPECT_NE(e, d);
    EXPECT_EQ(allocator.GetChunkCount(), 3);
}

TEST(qxBlockAllocator, RequestsAbove640BytesGoToTheHeap)
{
    SKIP_WITHOUT_POOLING();
    qxBlockAllocator allocator;
    void* block = allocator.Allocate(640);
    EXPECT_EQ(allocator.GetChunkCount(), 1);
    char* big = static_cast<char*>(allocator.Allocate(641));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(allocator.GetChunkCount(), 1);
    std::memset(big, 0x11, 641);
    allocator.Free(big, 641); // a block pointer here would be an invalid free under the sanitizers
    char* huge = static_cast<char*>(allocator.Allocate(100000));
    huge[99999] = 1;
    allocator.Free(huge, 100000);
    allocator.Free(block, 640);
    EXPECT_EQ(allocator.GetChunkCount(), 1);
}

TEST(qxBlockAllocator, ChunkArrayGrowsPast128AndKeepsEveryChunk)
{
    SKIP_WITHOUT_POOLING();
    qxBlockAllocator allocator;
    EXPECT_EQ(allocator.GetChunkSpace(), qx_chunkArrayIncrement);

    // 25 blocks of 640 bytes per chunk: fill 129 chunks and tag every block.
    const int32 perChunk = qx_chunkSize / 640;
    const int32 total = 129 * perChunk;
    std::vector<char*> blocks;
    for (int32 i = 0; i < total; ++i)
    {
        char* p = static_cast<char*>(allocator.Allocate(600));
        std::memset(p, i & 0x7F, 600);
        blocks.push_back(p);
    }
    EXPECT_EQ(allocator.GetChunkCount(), 129);
    EXPECT_EQ(allocator.GetChunkSpace(), 2 * qx_chunkArrayIncrement);

    for (int32 i = 0; i < total; ++i)
    {
        ASSERT_EQ(blocks[i][0], i & 0x7F) << i;
        ASSERT_EQ(blocks[i][599], i & 0x7F) << i;
    }

    // Clear returns all 129 chunks (the sanitizers flag any lost or bogus record) and keeps the array.
    allocator.Clear();
    EXPECT_EQ(allocator.GetChunkCount(), 0);
    EXPECT_EQ(allocator.GetChunkSpace(), 2 * qx_chunkArrayIncrement);

    // The allocator is usable again after Clear.
    void* a = allocator.Allocate(8);
    void* b = allocator.Allocate(8);
    EXPECT_EQ(static_cast<char*>(b), static_cast<char*>(a) + 16);
    EXPECT_EQ(allocator.GetChunkCount(), 1);
}

TEST(qxBlockAllocator, BlocksDoNotOverlap)
{
    qxBlockAllocator allocator;
    struct Live
    {
        unsigned char* p;
        int32 size;
        unsigned char tag;
    };
    std::vector<Live> live;
    unsigned seed = 12345u;
    for (int32 step = 0; step < 4000; ++step)
    {
        seed = seed * 1103515245u + 12345u;
        bool allocate = live.empty() || (seed >> 16) % 3 != 0;
        if (allocate)
        {
            int32 size = 1 + static_cast<int32>((seed >> 8) % 700);
            unsigned char tag = static_cast<unsigned char>(step);
            unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(size));
            std::memset(p, tag, static_cast<size_t>(size));
            live.push_back({p, size, tag});
        }
        else
        {
            size_t k = (seed >> 4) % live.size();
            Live l = live[k];
            for (int32 i = 0; i < l.size; ++i)
            {
                ASSERT_EQ(l.p[i], l.tag);
            }
            allocator.Free(l.p, l.size);
            live[k] = live.back();
            live.pop_back();
        }
    }
    for (const Live& l : live)
    {
        for (int32 i = 0; i < l.size; ++i)
        {
            ASSERT_EQ(l.p[i], l.tag);
        }
        allocator.Free(l.p, l.size);
    }
}
// Blocks live on the heap one by one: writing each whole block, freeing in any order and leaving some for the
// allocator to free at Clear and destruction must all be clean under the sanitizers (a leak fails the run).
TEST(qxBlockAllocatorPassThrough, BlocksComeFromTheHeapAndUnfreedOnesAreReleased)
{
    if (!qx_blockAllocatorPassThrough)
    {
        GTEST_SKIP() << "this build pools blocks";
    }

    qxBlockAllocator allocator;
    std::vector<char*> blocks;
    for (int32 size = 1; size <= qx_maxBlockSize; size += 37)
    {
        char* p = static_cast<char*>(allocator.Allocate(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        std::memset(p, 0x5A, static_cast<size_t>(size));
        blocks.push_back(p);
    }
    EXPECT_EQ(allocator.GetChunkCount(), 0);

    // Free the middle, the newest and the oldest; Clear takes the rest.
    allocator.Free(blocks[3], 1 + 3 * 37);
    allocator.Free(blocks.back(), 1 + 37 * static_cast<int32>(blocks.size() - 1));
    allocator.Free(blocks.front(), 1);
    allocator.Clear();

    // Usable after Clear; destruction frees what is still out.
    for (int32 i = 0; i < 100; ++i)
    {
        std::memset(allocator.Allocate(64), i, 64);
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define QX_TEST_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_TEST_HAS_ASAN 1
#endif
#endif

#ifdef QX_TEST_HAS_ASAN
// The reason for the pass-through mode: a read of a freed block is reported at once.
TEST(qxBlockAllocatorPassThroughDeathTest, UseAfterFreeIsReported)
{
    if (!qx_blockAllocatorPassThrough)
    {
        GTEST_SKIP() << "this build pools blocks";
    }

    EXPECT_DEATH(
        {
            qxBlockAllocator allocator;
            volatile char* p = static_cast<char*>(allocator.Allocate(48));
            p[0] = 1;
            allocator.Free(const_cast<char*>(p), 48);
            p[0] = 2;
        },
        "heap-use-after-free");
}
#endif
} // namespace
