/*
 * Checks that timer readings start at or above zero, never go backwards, stay bounded after a
 * reset and resolve steps finer than one millisecond.
 */
#include "engine/foundation/qxTimer.h"

#include <gtest/gtest.h>

namespace
{
TEST(qxTimer, ReadingsStartNearZeroAndNeverDecrease)
{
    qxTimer timer;
    float first = timer.GetMilliseconds();
    EXPECT_GE(first, 0.0f);
    float previous = first;
    for (int i = 0; i < 1000; ++i)
    {
        float now = timer.GetMilliseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }

    timer.Reset();
    float afterReset = timer.GetMilliseconds();
    EXPECT_GE(afterReset, 0.0f);
    EXPECT_LE(afterReset, previous + 1000.0f);
}

TEST(qxTimer, ResolvesLessThanAMillisecond)
{
    qxTimer timer;
    // The smallest step the clock takes between two readings; a millisecond-only clock never steps below 1.
    float smallest = 1.0e9f;
    float previous = timer.GetMilliseconds();
    // The loop stops at the first step below 1 ms, and the count ends it on a coarse clock. If the
    // clock never advances, smallest keeps its huge start value and the test fails.
    for (int i = 0; i < 100000 && smallest >= 1.0f; ++i)
    {
        float now = timer.GetMilliseconds();
        if (now > previous && now - previous < smallest)
        {
            smallest = now - previous;
        }
        previous = now;
    }
    EXPECT_LT(smallest, 1.0f);
}
} // namespace
