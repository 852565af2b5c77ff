#include "engine/collision/internal/qxPairSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "tests/support/SeededRandom.h"

namespace
{
// The table never fills beyond half, and its size is a power of two.
void ExpectHealthy(const qxPairSet& set)
{
    const int32 capacity = set.GetCapacity();
    ASSERT_EQ(capacity & (capacity - 1), 0) << capacity;
    ASSERT_LE(2 * (set.GetCount() + set.GetTombstoneCount()), capacity);
}

TEST(qxPairSet, KeyIsTheSameInEitherOrderAndDistinctForDistinctPairs)
{
    struct Case
    {
        int32 a, b;
        uint64_t key;
    };
    const Case cases[] = {
        {0, 1, 0x0000000000000001ull},
        {1, 0, 0x0000000000000001ull},
        {1, 2, 0x0000000100000002ull},
        {2, 1, 0x0000000100000002ull},
        {7, 7, 0x0000000700000007ull},
        {0, 0x7FFFFFFF, 0x000000007FFFFFFFull},
        {0x7FFFFFFF, 0x7FFFFFFE, 0x7FFFFFFE7FFFFFFFull},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(qxPairSet::Key(c.a, c.b), c.key) << c.a << ", " << c.b;
    }
    // (1, 2) and (2, 1) are one pair; (1, 3) and (3, 1) another; (2, 3) a third.
    EXPECT_NE(qxPairSet::Key(1, 3), qxPairSet::Key(1, 2));
    EXPECT_NE(qxPairSet::Key(2, 3), qxPairSet::Key(1, 3));
}

TEST(qxPairSet, InsertEraseAndContainsAnswerAsASetDoes)
{
    // One operation after another on one set, with what each must return and the count after it.
    enum Op
    {
        insert,
        erase,
        contains
    };
    struct Step
    {
        Op op;
        int32 a, b;
        bool result;
        int32 count;
    };
    const Step steps[] = {
        {contains, 1, 2, false, 0}, // an empty set, no table yet
        {erase, 1, 2, false, 0},
        {insert, 1, 2, true, 1},
        {insert, 2, 1, false, 1}, // the same pair, the other
                                  // way round
        {contains, 2, 1, true, 1},
        {contains, 1, 3, false, 1},
        {insert, 1, 3, true, 2},
        {erase, 2, 1, true, 1},
        {erase, 1, 2, false, 1}, // already gone
        {contains, 1, 2, false, 1},
        {contains, 3, 1, true, 1},
        {insert, 1, 2, true, 2}, // back after its removal
        {erase, 1, 3, true, 1},
        {erase, 1, 2, true, 0},
        {contains, 1, 2, false, 0},
    };
    qxPairSet set;
    EXPECT_EQ(set.GetCapacity(), 0);
    int index = 0;
    for (const Step& s : steps)
    {
        const uint64_t key = qxPairSet::Key(s.a, s.b);
        bool result = false;
        switch (s.op)
        {
        case insert:
            result = set.Insert(key);
            break;
        case erase:
            result = set.Erase(key);
            break;
        case contains:
            result = set.Contains(key);
            break;
        }
        EXPECT_EQ(result, s.result) << "step " << index;
        EXPECT_EQ(set.GetCount(), s.count) << "step " << index;
        ++index;
    }
}

TEST(qxPairSet, GrowsAndKeepsEveryKey)
{
    // Pairs of consecutive ids, as a stack of bodies gives: keys close together.
    qxPairSet set;
    const int32 count = 20000;
    int32 lastCapacity = 0;
    int32 rebuilds = 0;
    for (int32 i = 0; i < count; ++i)
    {
        ASSERT_TRUE(set.Insert(qxPairSet::Key(i, i + 1)));
        ASSERT_TRUE(set.Insert(qxPairSet::Key(i, i + 1000)));
        rebuilds += set.GetCapacity() != lastCapacity ? 1 : 0;
        lastCapacity = set.GetCapacity();
        ExpectHealthy(set);
    }
    EXPECT_EQ(set.GetCount(), 2 * count);
    // Doubling: a rebuild per power of two, not one per few insertions.
    EXPECT_LE(rebuilds, 14);
    for (int32 i = 0; i < count; ++i)
    {
        ASSERT_TRUE(set.Contains(qxPairSet::Key(i + 1, i)));
        ASSERT_TRUE(set.Contains(qxPairSet::Key(i + 1000, i)));
        ASSERT_FALSE(set.Contains(qxPairSet::Key(i, i + 2)));
    }
}

TEST(qxPairSet, MatchesAModelSetUnderRandomOperations)
{
    // Few distinct keys, so that probes run through removed slots and keys come back after removal.
    for (int32 idRange : {4, 40, 4000})
    {
        qxPairSet set;
        std::set<uint64_t> model;
        qxtest::Random random(static_cast<uint64_t>(idRange));
        for (int i = 0; i < 100000; ++i)
        {
            const uint64_t r = random.Next();
            const int32 a = static_cast<int32>((r >> 8) % static_cast<uint64_t>(idRange));
            const int32 b = static_cast<int32>((r >> 32) % static_cast<uint64_t>(idRange));
            const uint64_t key = qxPairSet::Key(a, b);
            switch (r % 3)
            {
            case 0:
                ASSERT_EQ(set.Insert(key), model.insert(key).second) << idRange << " op " << i;
                break;
            case 1:
                ASSERT_EQ(set.Erase(key), model.erase(key) == 1) << idRange << " op " << i;
                break;
            default:
                ASSERT_EQ(set.Contains(key), model.count(key) == 1) << idRange << " op " << i;
                break;
            }
            ASSERT_EQ(set.GetCount(), static_cast<int32>(model.size()));
            ExpectHealthy(set);
        }
        for (int32 a = 0; a < idRange && a < 100; ++a)
        {
            for (int32 b = a; b < idRange && b < 100; ++b)
            {
                const uint64_t key = qxPairSet::Key(a, b);
                ASSERT_EQ(set.Contains(key), model.count(key) == 1) << a << ", " << b;
            }
        }
    }
}

TEST(qxPairSet, ChurnThroughEverNewKeysKeepsTheTableSmall)
{
    // Contacts come and go while proxy ids keep changing: a million removed keys must not pile up as tombstones
    // nor grow the table, which only ever has to hold a hundred keys at once.
    qxPairSet set;
    std::vector<uint64_t> live;
    int32 next = 0;
    int32 largestCapacity = 0;
    for (int i = 0; i < 1000000; ++i)
    {
        if (live.size() < 100)
        {
            const uint64_t key = qxPairSet::Key(next, next + 7);
            ++next;
            ASSERT_TRUE(set.Insert(key));
            live.push_back(key);
        }
        else
        {
            // Remove one from the middle, so the removed slot usually has live neighbours.
            const size_t victim = static_cast<size_t>(i) % live.size();
            ASSERT_TRUE(set.Erase(live[victim]));
            live[victim] = live.back();
            live.pop_back();
        }
        largestCapacity = set.GetCapacity() > largestCapacity ? set.GetCapacity() : largestCapacity;
        ExpectHealthy(set);
    }
    EXPECT_LE(largestCapacity, 512);
    for (uint64_t key : live)
    {
        EXPECT_TRUE(set.Contains(key));
    }
}

TEST(qxPairSet, EmptyingTheSetLeavesNoTombstones)
{
    // Every removal order ends with a table of free slots only: a removed slot followed by a free one is freed,
    // with the removed slots right before it.
    for (int order = 0; order < 3; ++order)
    {
        qxPairSet set;
        std::vector<uint64_t> keys;
        for (int32 i = 0; i < 3000; ++i)
        {
            keys.push_back(qxPairSet::Key(i / 40, 1000 + i));
            ASSERT_TRUE(set.Insert(keys.back()));
        }
        const size_t n = keys.size();
        for (size_t j = 0; j < n; ++j)
        {
            const size_t k = order == 0 ? j : order == 1 ? n - 1 - j : (j * 1237) % n;
            ASSERT_TRUE(set.Erase(keys[k])) << order << " " << j;
        }
        EXPECT_EQ(set.GetCount(), 0) << order;
        EXPECT_EQ(set.GetTombstoneCount(), 0) << order;
        for (uint64_t key : keys)
        {
            ASSERT_FALSE(set.Contains(key));
        }
    }
}
} // namespace
