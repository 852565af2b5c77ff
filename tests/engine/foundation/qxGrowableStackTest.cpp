/*
 * Checks an integer stack by pushing known values and popping them back in reverse, including
 * across the move from built-in storage to the heap. The expected capacity starts at
 * qx_growableStackInitial and doubles until it holds the pushed count, so growth policy is pinned
 * as well as contents.
 */
#include "engine/foundation/qxGrowableStack.h"

#include <gtest/gtest.h>

namespace
{
TEST(qxGrowableStack, LastInFirstOut)
{
    qxGrowableStack stack;
    EXPECT_EQ(stack.GetCount(), 0);
    stack.Push(3);
    stack.Push(-1);
    stack.Push(7);
    EXPECT_EQ(stack.GetCount(), 3);
    EXPECT_EQ(stack.Pop(), 7);
    EXPECT_EQ(stack.Pop(), -1);
    stack.Push(5);
    EXPECT_EQ(stack.Pop(), 5);
    EXPECT_EQ(stack.Pop(), 3);
    EXPECT_EQ(stack.GetCount(), 0);
}

TEST(qxGrowableStack, MovesToTheHeapKeepingEveryEntry)
{
    // Exactly full, one past full, and several doublings: 4 * initial + 3 passes 2x and 4x and
    // ends at 8x.
    const int32 counts[] = {qx_growableStackInitial, qx_growableStackInitial + 1, 4 * qx_growableStackInitial + 3};
    for (int32 n : counts)
    {
        qxGrowableStack stack;
        for (int32 i = 0; i < n; ++i)
        {
            stack.Push(i * 7 - 3);
        }
        EXPECT_EQ(stack.GetCount(), n);
        int32 capacity = qx_growableStackInitial;
        while (capacity < n)
        {
            capacity *= 2;
        }
        EXPECT_EQ(stack.GetCapacity(), capacity) << n;
        for (int32 i = n - 1; i >= 0; --i)
        {
            ASSERT_EQ(stack.Pop(), i * 7 - 3) << n;
        }
        EXPECT_EQ(stack.GetCount(), 0);
        // Heap storage is kept and reused after emptying.
        stack.Push(42);
        EXPECT_EQ(stack.Pop(), 42);
    }
}
} // namespace
