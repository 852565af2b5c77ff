#include <gtest/gtest.h>

#include <vector>

#include "engine/dynamics/internal/qxConstraintColoring.h"
#include "tests/support/SeededRandom.h"

namespace
{
struct Graph
{
    std::vector<int32> bodyA, bodyB;
    int32 bodyCount = 0;

    void Add(int32 a, int32 b)
    {
        bodyA.push_back(a);
        bodyB.push_back(b);
    }
};

struct Coloring
{
    std::vector<int32> colors;
    int32 colorCount;
};

Coloring Color(const Graph& g, int32 limit)
{
    Coloring c;
    c.colors.assign(g.bodyA.size(), 99);
    std::vector<uint32> masks(static_cast<size_t>(g.bodyCount) + 1, 0xdeadbeefu);
    c.colorCount = qxColorConstraints(g.bodyA.data(), g.bodyB.data(), static_cast<int32>(g.bodyA.size()), g.bodyCount,
                                      limit, masks.data(), c.colors.data());
    return c;
}

// No two constraints of one colour share a body that is not -1, and every colour is in range.
void ExpectProperColoring(const Graph& g, const Coloring& c, int32 limit)
{
    std::vector<std::vector<int32>> owner(static_cast<size_t>(limit), std::vector<int32>(g.bodyCount, -1));
    for (size_t i = 0; i < c.colors.size(); ++i)
    {
        int32 color = c.colors[i];
        if (color == qx_overflowColor)
        {
            continue;
        }
        ASSERT_GE(color, 0);
        ASSERT_LT(color, c.colorCount);
        ASSERT_LE(c.colorCount, limit);
        for (int32 body : {g.bodyA[i], g.bodyB[i]})
        {
            if (body < 0)
            {
                continue;
            }
            EXPECT_EQ(owner[color][body], -1) << "constraints " << owner[color][body] << " and " << i << " share body "
                                              << body << " in colour " << color;
            owner[color][body] = static_cast<int32>(i);
        }
    }
}

Graph RandomGraph(uint64_t seed, int32 bodies, int32 constraints)
{
    qxtest::Random random(seed);
    Graph g;
    g.bodyCount = bodies;
    for (int32 i = 0; i < constraints; ++i)
    {
        // -1 now and then: a static body.
        int32 a = random.Index(bodies + 1) - 1;
        int32 b = random.Index(bodies);
        if (a == b)
        {
            a = -1;
        }
        g.Add(a, b);
    }
    return g;
}
} // namespace

TEST(ConstraintColoring, RandomGraphsAreProperlyColouredWithinTheLimit)
{
    for (uint64_t seed = 1; seed <= 20; ++seed)
    {
        for (int32 limit : {1, 4, 12, 16, 32})
        {
            Graph g = RandomGraph(seed, 40, 300);
            Coloring c = Color(g, limit);
            ExpectProperColoring(g, c, limit);
        }
    }
}

TEST(ConstraintColoring, EachConstraintTakesTheLowestFreeColourInOrder)
{
    // A path a-b-c-d-e alternates; the closing edge e-a needs a third colour.
    Graph g;
    g.bodyCount = 5;
    g.Add(0, 1);
    g.Add(1, 2);
    g.Add(2, 3);
    g.Add(3, 4);
    g.Add(4, 0);
    Coloring c = Color(g, 16);
    EXPECT_EQ(c.colors, (std::vector<int32>{0, 1, 0, 1, 2}));
    EXPECT_EQ(c.colorCount, 3);
}

TEST(ConstraintColoring, BodiesTheConstraintsCannotMoveNeverConflict)
{
    // Fifty contacts of one static ground with fifty boxes: one colour.
    Graph g;
    g.bodyCount = 50;
    for (int32 i = 0; i < 50; ++i)
    {
        g.Add(-1, i);
    }
    Coloring c = Color(g, 16);
    EXPECT_EQ(c.colorCount, 1);
    for (int32 color : c.colors)
    {
        EXPECT_EQ(color, 0);
    }
}

TEST(ConstraintColoring, ConstraintsBeyondTheLimitGoToTheOverflow)
{
    // Twenty contacts on one movable plate: the first sixteen get the sixteen colours, the rest overflow.
    Graph g;
    g.bodyCount = 21;
    for (int32 i = 1; i <= 20; ++i)
    {
        g.Add(0, i);
    }
    Coloring c = Color(g, 16);
    EXPECT_EQ(c.colorCount, 16);
    for (int32 i = 0; i < 20; ++i)
    {
        EXPECT_EQ(c.colors[i], i < 16 ? i : qx_overflowColor) << i;
    }
    ExpectProperColoring(g, c, 16);
}

TEST(ConstraintColoring, TheColoursDependOnlyOnTheConstraintsAndTheirOrder)
{
    Graph g = RandomGraph(7, 60, 500);
    Coloring first = Color(g, 12);
    Coloring second = Color(g, 12);
    EXPECT_EQ(first.colors, second.colors);
    EXPECT_EQ(first.colorCount, second.colorCount);
}
