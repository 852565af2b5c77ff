/*
 * Exercises an allocator that hands out blocks from an area inside its own object and turns to the
 * heap when a request does not fit. Blocks must be freed in reverse order of allocation, down to
 * empty before the allocator is destroyed. The tests follow three figures through this: the offset
 * in the area, the bytes now in use, and the peak, which does not fall when blocks are freed.
 */
#include "engine/foundation/qxStackAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
// The area is a member of the allocator, so a block served from it lies within the object's own
// bytes and a heap block does not.
bool Inside(const qxStackAllocator& a, const void* p)
{
    const char* begin = reinterpret_cast<const char*>(&a);
    const char* q = static_cast<const char*>(p);
    return q >= begin && q < begin + sizeof(qxStackAllocator);
}

TEST(qxStackAllocator, ServesContiguousBlocksAndUnwinds)
{
    // The object carries its whole area, tens of thousands of bytes, so it is created on the heap
    // to spare the thread's stack.
    auto stack = std::make_unique<qxStackAllocator>();
    char* a = static_cast<char*>(stack->Allocate(64));
    char* b = static_cast<char*>(stack->Allocate(128));
    EXPECT_TRUE(Inside(*stack, a));
    EXPECT_EQ(b, a + 64);
    EXPECT_EQ(stack->GetAllocation(), 192);
    EXPECT_EQ(stack->GetEntryCount(), 2);
    std::memset(a, 1, 64);
    std::memset(b, 2, 128);
    EXPECT_EQ(a[63], 1);

    stack->Free(b);
    EXPECT_EQ(stack->GetAllocation(), 64);
    char* c = static_cast<char*>(stack->Allocate(32));
    // Freeing b moved the offset back to 64, so the next block starts where b did.
    EXPECT_EQ(c, b);
    stack->Free(c);
    stack->Free(a);
    EXPECT_EQ(stack->GetIndex(), 0);
    EXPECT_EQ(stack->GetAllocation(), 0);
    // The peak stays at 64 + 128 = 192; the later 64 + 32 = 96 does not lower it.
    EXPECT_EQ(stack->GetMaxAllocation(), 192);
}

TEST(qxStackAllocator, OddSizesStillYieldAlignedBlocks)
{
    auto stack = std::make_unique<qxStackAllocator>();
    void* blocks[5];
    const int32 sizes[5] = {12, 1, 24, 7, 40};
    int32 total = 0;
    for (int32 i = 0; i < 5; ++i)
    {
        blocks[i] = stack->Allocate(sizes[i]);
        total += sizes[i];
        // After the 12-byte block the next one cannot simply start at offset 12 where pointers
        // take 8 bytes, so the allocator has to pad.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % alignof(void*), 0u) << i;
    }
    // The figures count the bytes requested, not the padding.
    EXPECT_EQ(stack->GetAllocation(), total);
    EXPECT_EQ(stack->GetMaxAllocation(), total);
    for (int32 i = 4; i >= 0; --i)
    {
        stack->Free(blocks[i]);
    }
    // Padding must be given back along with its block, or the offset would end above zero.
    EXPECT_EQ(stack->GetIndex(), 0);
    EXPECT_EQ(stack->GetAllocation(), 0);
}

TEST(qxStackAllocator, FallsBackToTheHeapWhenTheAreaIsFull)
{
    auto stack = std::make_unique<qxStackAllocator>();
    char* a = static_cast<char*>(stack->Allocate(60000));
    // The first block leaves too little room for another 60000 bytes, so this one comes from the
    // heap but still counts in the figures.
    char* b = static_cast<char*>(stack->Allocate(60000));
    EXPECT_TRUE(Inside(*stack, a));
    EXPECT_FALSE(Inside(*stack, b));
    std::memset(b, 3, 60000);
    EXPECT_EQ(stack->GetAllocation(), 120000);
    EXPECT_EQ(stack->GetMaxAllocation(), 120000);

    // A small request after the heap block still fits in the area.
    char* c = static_cast<char*>(stack->Allocate(100));
    // The heap block used no room in the area, so the offset is still 60000 and 100 more bytes
    // fit.
    EXPECT_TRUE(Inside(*stack, c));
    EXPECT_EQ(stack->GetMaxAllocation(), 120100);

    stack->Free(c);
    stack->Free(b);
    stack->Free(a);
    EXPECT_EQ(stack->GetIndex(), 0);
    EXPECT_EQ(stack->GetAllocation(), 0);
    EXPECT_EQ(stack->GetEntryCount(), 0);
    EXPECT_EQ(stack->GetMaxAllocation(), 120100);
}

TEST(qxStackAllocator, WholeAreaAndThirtyTwoEntries)
{
    auto stack = std::make_unique<qxStackAllocator>();
    // A request for exactly the full size must fit; one more byte must not.
    void* all = stack->Allocate(qx_stackSize);
    EXPECT_TRUE(Inside(*stack, all));
    void* one = stack->Allocate(1);
    EXPECT_FALSE(Inside(*stack, one));
    stack->Free(one);
    stack->Free(all);

    void* p[qx_maxStackEntries];
    for (int32 i = 0; i < qx_maxStackEntries; ++i)
    {
        p[i] = stack->Allocate(16);
    }
    EXPECT_EQ(stack->GetEntryCount(), qx_maxStackEntries);
    for (int32 i = qx_maxStackEntries - 1; i >= 0; --i)
    {
        stack->Free(p[i]);
    }
    EXPECT_EQ(stack->GetIndex(), 0);
    // The peak comes from the first part, the full area plus one heap byte. The small blocks in
    // the loop stay below it.
    EXPECT_EQ(stack->GetMaxAllocation(), qx_stackSize + 1);
}

#ifndef NDEBUG
TEST(qxStackAllocatorDeathTest, MisuseIsCaughtInDebugBuilds)
{
    // The loop runs with <=, one allocation more than the entry table can hold.
    EXPECT_DEATH(
        {
            auto stack = std::make_unique<qxStackAllocator>();
            for (int32 i = 0; i <= qx_maxStackEntries; ++i)
            {
                stack->Allocate(8);
            }
        },
        "m_entryCount < qx_maxStackEntries");

    // The second block is on top, so freeing the first breaks the reverse order.
    EXPECT_DEATH(
        {
            auto stack = std::make_unique<qxStackAllocator>();
            void* a = stack->Allocate(8);
            stack->Allocate(8);
            stack->Free(a);
        },
        "p == entry->data");

    // The block is still held when the unique_ptr goes out of scope, and the destructor's check
    // fires.
    EXPECT_DEATH(
        {
            auto stack = std::make_unique<qxStackAllocator>();
            stack->Allocate(8);
        },
        "m_index == 0");
}
#endif
} // namespace
