#include "scenes/framework/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// The opening of the desktop sequence, before any seeding and after seed 888 (the Dynamic Tree scene's), recorded
// from glibc: it must come out the same on every platform.
TEST(Random, ReproducesTheRecordedSequence)
{
    struct Case
    {
        bool seeded;
        unsigned seed;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {false, 0, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}},
        {true, 1, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}},
        {true, 0, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}},
        {true, 888, {473520280, 1694784088, 1561490013, 1570408061, 1914214483, 1209911997}},
        {true, 4000000000u, {1111130805, 1380198982, 1306113867, 1557021840, 1956528986, 1880734592}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        if (c.seeded)
        {
            RandomSeed(c.seed);
        }
        for (int value : c.expected)
        {
            EXPECT_EQ(RandomNext(), value);
        }
    }
}

#if defined(__GLIBC__)
// Where the C library is glibc, its rand() is the reference for any seed, large ones included.
TEST(Random, MatchesGlibcRandForManySeeds)
{
    const unsigned seeds[] = {1u, 2u, 888u, 12345u, 0x7FFFFFFFu, 0x80000000u, 3000000000u, 0xFFFFFFFFu};
    for (unsigned seed : seeds)
    {
        srand(seed);
        RandomSeed(seed);
        for (int i = 0; i < 20000; ++i)
        {
            ASSERT_EQ(RandomNext(), rand()) << "seed " << seed << ", draw " << i;
        }
    }
}
#endif

TEST(Random, StaysInRangeAndIsEvenlySpread)
{
    RandomSeed(7);
    int buckets[16] = {};
    const int draws = 160000;
    for (int i = 0; i < draws; ++i)
    {
        const int v = RandomNext();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, k_randomMax);
        ++buckets[v >> 27];
    }
    for (int count : buckets)
    {
        EXPECT_NEAR(count, draws / 16, draws / 16 / 10);
    }
}
