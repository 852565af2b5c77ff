/*
 * Tests the bounding-box tree through creating, moving and destroying proxies, box queries, ray
 * casts and rebuilding. Leaves store a fat box, the given box widened by 0.1 on each side, and
 * queries and rays are answered against that box. Recorder structs act as callbacks and log what
 * the tree reports, while a double-precision clip and linear scans supply the expected answers.
 * The random tests use a seeded generator, and Validate is run after changes to check the links,
 * heights and boxes.
 */
#include "engine/collision/qxDynamicTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
qxAABB Box(float lx, float ly, float ux, float uy)
{
    qxAABB b;
    b.lower.Set(lx, ly);
    b.upper.Set(ux, uy);
    return b;
}

// Compares exactly, so a caller must compute its expected box with the same float operations as
// the tree; 0.1 has no exact float value.
void ExpectBoxEq(const qxAABB& actual, const qxAABB& expected)
{
    EXPECT_EQ(actual.lower.x, expected.lower.x);
    EXPECT_EQ(actual.lower.y, expected.lower.y);
    EXPECT_EQ(actual.upper.x, expected.upper.x);
    EXPECT_EQ(actual.upper.y, expected.upper.y);
}

// Deterministic generator shared by the randomized tests.
struct Rng
{
    unsigned state;
    explicit Rng(unsigned seed) : state(seed) {}
    // Linear congruential step; the unsigned state wraps modulo 2^32 by definition. The lowest
    // bits of such a generator repeat after short periods, so eight are dropped and 24 are
    // returned.
    unsigned Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Uses 16 bits, so there are 65536 possible values; 0 maps to lo and 65535 to hi, up to
    // rounding.
    float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() & 0xFFFF) / 65535.0f; }
    // Gives 0 to n - 1. n must be positive, since zero would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }
};

struct QueryRecorder
{
    std::vector<int32> ids;
    // A negative value never stops the query. Otherwise the callback returns false once this many
    // ids are recorded, so the last one is still logged.
    int32 stopAfter = -1;
    bool QueryCallback(int32 proxyId)
    {
        ids.push_back(proxyId);
        return stopAfter < 0 || static_cast<int32>(ids.size()) < stopAfter;
    }
};

// Segment-box clip over [0, maxFraction]; true when the segment meets the (closed) box. Entry is the first t inside.
bool SegmentHitsBox(const qxVec2& p1, const qxVec2& p2, float maxFraction, const qxAABB& b, double* entry = nullptr)
{
    // [lo, hi] is the part of the segment still inside the box, narrowed by one axis at a time.
    // For (0, 0) to (10, 0) and a box from (1.9, -1.1) to (3.1, 1.1), x leaves 0.19 to 0.31 and y
    // changes nothing, so the entry is 0.19.
    double lo = 0.0, hi = maxFraction;
    const double p[2] = {p1.x, p1.y};
    const double d[2] = {static_cast<double>(p2.x) - p1.x, static_cast<double>(p2.y) - p1.y};
    const double bl[2] = {b.lower.x, b.lower.y};
    const double bu[2] = {b.upper.x, b.upper.y};
    for (int i = 0; i < 2; ++i)
    {
        // A segment parallel to this pair of sides never crosses them, and dividing by d would
        // fail. It either lies between them all along or misses the box.
        if (d[i] == 0.0)
        {
            if (p[i] < bl[i] || p[i] > bu[i])
            {
                return false;
            }
            continue;
        }
        double t1 = (bl[i] - p[i]) / d[i];
        double t2 = (bu[i] - p[i]) / d[i];
        // When the segment runs in the negative direction it meets the upper side first.
        if (t1 > t2)
        {
            std::swap(t1, t2);
        }
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi)
        {
            return false;
        }
    }
    // Written only on a hit. A segment that starts inside the box has entry 0, because lo starts
    // there and is never lowered.
    if (entry)
    {
        *entry = lo;
    }
    return true;
}

// A negative r shrinks the box, which the ray tests use to tell clear hits from borderline ones.
qxAABB Grow(const qxAABB& b, float r)
{
    return Box(b.lower.x - r, b.lower.y - r, b.upper.x + r, b.upper.y + r);
}

// Stands in for a ray-cast client. The value it returns steers the cast: negative ignores the
// leaf, zero ends the cast, and a positive value shortens the segment to that fraction. The tree
// is referenced and must outlive the recorder.
struct RayRecorder
{
    enum Mode
    {
        ignoreAll,
        stopAtFirst,
        clipToBox
    };

    RayRecorder(const qxDynamicTree* treeIn, Mode modeIn, const qxRayCastInput& inputIn)
        : tree(treeIn), mode(modeIn), input(inputIn)
    {
    }

    const qxDynamicTree* tree;
    Mode mode;
    qxRayCastInput input;
    std::vector<int32> ids;
    std::vector<float> maxFractions;

    float RayCastCallback(const qxRayCastInput& sub, int32 proxyId)
    {
        // Clipping may shorten maxFraction, but the end points must reach the callback unchanged,
        // since fractions are measured along the full segment.
        EXPECT_EQ(sub.p1.x, input.p1.x);
        EXPECT_EQ(sub.p1.y, input.p1.y);
        EXPECT_EQ(sub.p2.x, input.p2.x);
        EXPECT_EQ(sub.p2.y, input.p2.y);
        ids.push_back(proxyId);
        maxFractions.push_back(sub.maxFraction);
        float answer = Answer(sub, proxyId);
        answers.push_back(answer);
        return answer;
    }

    float Answer(const qxRayCastInput& sub, int32 proxyId) const
    {
        switch (mode)
        {
        case ignoreAll:
            return -1.0f;
        case stopAtFirst:
            return 0.0f;
        case clipToBox:
        {
            double t = 0.0;
            // A ray that starts inside the fat box has entry 0, and returning 0 would end the
            // cast. Such a leaf answers with the current maxFraction instead, which leaves the
            // segment as it is.
            if (SegmentHitsBox(sub.p1, sub.p2, sub.maxFraction, tree->GetFatAABB(proxyId), &t) && t > 0.0)
            {
                return static_cast<float>(t);
            }
            return sub.maxFraction;
        }
        }
        return -1.0f;
    }

    // Filled in step with ids and maxFractions, so one index refers to the same call in all three.
    std::vector<float> answers;
};

// Takes its argument by value, so the caller's visiting order is kept.
std::vector<int32> Sorted(std::vector<int32> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(qxDynamicTree, EmptyTree)
{
    qxDynamicTree tree;
    EXPECT_EQ(tree.GetRoot(), qx_nullNode);
    EXPECT_EQ(tree.GetHeight(), 0);
    EXPECT_EQ(tree.GetAreaRatio(), 0.0f);
    EXPECT_EQ(tree.GetMaxBalance(), 0);
    EXPECT_EQ(tree.GetNodeCount(), 0);
    // The pool of 16 nodes exists before the first proxy does.
    EXPECT_EQ(tree.GetNodeCapacity(), 16);
    EXPECT_TRUE(tree.Validate());

    QueryRecorder q;
    tree.Query(&q, Box(-1e6f, -1e6f, 1e6f, 1e6f));
    EXPECT_TRUE(q.ids.empty());

    RayRecorder r(&tree, RayRecorder::ignoreAll, {qxVec2(-10, 0), qxVec2(10, 0), 1.0f});
    tree.RayCast(&r, r.input);
    EXPECT_TRUE(r.ids.empty());

    // Rebuilding must also cope with having no leaves to pair.
    tree.RebuildBottomUp();
    EXPECT_EQ(tree.GetRoot(), qx_nullNode);
    EXPECT_TRUE(tree.Validate());
}

// A lone leaf is its own root, with height 0 and no parent. The area ratio is 1 because the only
// node counted is the root itself. Destroying it must bring the tree back to the empty state.
TEST(qxDynamicTree, OneProxyIsTheRootWithItsFatBox)
{
    qxDynamicTree tree;
    int payload = 7;
    int32 id = tree.CreateProxy(Box(0.0f, 0.0f, 1.0f, 1.0f), &payload);
    EXPECT_EQ(tree.GetRoot(), id);
    EXPECT_EQ(tree.GetHeight(), 0);
    EXPECT_EQ(tree.GetMaxBalance(), 0);
    EXPECT_EQ(tree.GetAreaRatio(), 1.0f);
    EXPECT_EQ(tree.GetUserData(id), &payload);
    EXPECT_TRUE(tree.Validate());

    const qxAABB& fat = tree.GetFatAABB(id);
    ExpectBoxEq(fat, Box(-0.1f, -0.1f, 1.1f, 1.1f));
    EXPECT_EQ(tree.GetNode(id)->parent, qx_nullNode);
    EXPECT_TRUE(tree.GetNode(id)->IsLeaf());

    tree.DestroyProxy(id);
    EXPECT_EQ(tree.GetRoot(), qx_nullNode);
    EXPECT_EQ(tree.GetNodeCount(), 0);
    EXPECT_TRUE(tree.Validate());
}

// As long as the new box fits in the fat box, MoveProxy returns false and leaves the leaf alone,
// even though the displacement of (5, 5) would otherwise stretch the box. The last entry is the
// fat box itself, so equal sides count as contained.
TEST(qxDynamicTree, MoveInsideTheFatBoxChangesNothing)
{
    qxDynamicTree tree;
    int32 id = tree.CreateProxy(Box(0.0f, 0.0f, 1.0f, 1.0f), nullptr);
    const qxAABB fat = tree.GetFatAABB(id);
    const qxAABB inside[] = {Box(0.0f, 0.0f, 1.0f, 1.0f), Box(0.05f, -0.05f, 1.05f, 0.95f), fat};
    for (const qxAABB& b : inside)
    {
        EXPECT_FALSE(tree.MoveProxy(id, b, qxVec2(5.0f, 5.0f)));
        ExpectBoxEq(tree.GetFatAABB(id), fat);
    }
}

TEST(qxDynamicTree, MoveOutsideRemakesTheFatBoxLedByTwiceTheMotion)
{
    struct Case
    {
        qxVec2 shift;
        qxVec2 displacement;
    };
    const Case cases[] = {
        {qxVec2(0.5f, 0.0f), qxVec2(0.5f, 0.0f)},   {qxVec2(-0.5f, 0.0f), qxVec2(-0.5f, 0.0f)},
        {qxVec2(0.0f, 0.5f), qxVec2(0.0f, 0.5f)},   {qxVec2(0.0f, -0.5f), qxVec2(0.0f, -0.5f)},
        {qxVec2(0.3f, -0.2f), qxVec2(0.3f, -0.2f)}, {qxVec2(3.0f, 4.0f), qxVec2(0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        qxDynamicTree tree;
        // A second leaf gives the moved one a parent, so the move has to take it out and insert it
        // again in a real tree. The other leaf's box and the node count must not change.
        int32 other = tree.CreateProxy(Box(5.0f, 5.0f, 6.0f, 6.0f), nullptr);
        int32 id = tree.CreateProxy(Box(0.0f, 0.0f, 1.0f, 1.0f), nullptr);
        qxAABB moved = Box(c.shift.x, c.shift.y, 1.0f + c.shift.x, 1.0f + c.shift.y);
        EXPECT_TRUE(tree.MoveProxy(id, moved, c.displacement));

        qxAABB expected = Box(moved.lower.x - 0.1f, moved.lower.y - 0.1f, moved.upper.x + 0.1f, moved.upper.y + 0.1f);
        // The lead stretches just the side the box moves towards. For shift and displacement (0.3,
        // -0.2) the fat box (0.2, -0.3) to (1.4, 0.9) gets a lead of (0.6, -0.4) and becomes (0.2,
        // -0.7) to (2.0, 0.9). With zero displacement only the margin remains.
        qxVec2 lead = 2.0f * c.displacement;
        (lead.x < 0.0f ? expected.lower.x : expected.upper.x) += lead.x;
        (lead.y < 0.0f ? expected.lower.y : expected.upper.y) += lead.y;
        ExpectBoxEq(tree.GetFatAABB(id), expected);
        EXPECT_TRUE(tree.GetFatAABB(id).Contains(moved));
        EXPECT_TRUE(tree.Validate());
        EXPECT_EQ(tree.GetNodeCount(), 3);
        ExpectBoxEq(tree.GetFatAABB(other), Box(4.9f, 4.9f, 6.1f, 6.1f));
    }

    // The worked example: (0, 0)-(1, 1) moved to (0.5, 0)-(1.5, 1) with displacement (0.5, 0).
    qxDynamicTree tree;
    int32 id = tree.CreateProxy(Box(0.0f, 0.0f, 1.0f, 1.0f), nullptr);
    ASSERT_TRUE(tree.MoveProxy(id, Box(0.5f, 0.0f, 1.5f, 1.0f), qxVec2(0.5f, 0.0f)));
    const qxAABB& fat = tree.GetFatAABB(id);
    EXPECT_FLOAT_EQ(fat.lower.x, 0.4f);
    EXPECT_FLOAT_EQ(fat.lower.y, -0.1f);
    EXPECT_FLOAT_EQ(fat.upper.x, 2.6f);
    EXPECT_FLOAT_EQ(fat.upper.y, 1.1f);
}

TEST(qxDynamicTree, CapacityDoublesAtTheSeventeenthNodeKeepingIds)
{
    qxDynamicTree tree;
    // Sized up front, because the tree holds pointers to these elements and a growing vector would
    // move them.
    std::vector<int> payload(9);
    std::vector<int32> ids;
    for (int i = 0; i < 8; ++i)
    {
        ids.push_back(tree.CreateProxy(Box(2.0f * i, 0.0f, 2.0f * i + 1.0f, 1.0f), &payload[i]));
    }
    // 8 leaves and 7 inner nodes.
    EXPECT_EQ(tree.GetNodeCount(), 15);
    EXPECT_EQ(tree.GetNodeCapacity(), 16);

    // Nine leaves need eight inner nodes, 17 in all, one more than the pool holds. The ids given
    // out before the growth must still reach the same user data and boxes.
    ids.push_back(tree.CreateProxy(Box(16.0f, 0.0f, 17.0f, 1.0f), &payload[8]));
    EXPECT_EQ(tree.GetNodeCount(), 17);
    EXPECT_EQ(tree.GetNodeCapacity(), 32);
    EXPECT_TRUE(tree.Validate());

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(tree.GetUserData(ids[i]), &payload[i]);
        ExpectBoxEq(tree.GetFatAABB(ids[i]), Box(2.0f * i - 0.1f, -0.1f, 2.0f * i + 1.0f + 0.1f, 1.1f));
        QueryRecorder q;
        // A query box of zero size in the middle of box i. The neighbours' fat boxes end 1.4 away
        // on either side, so exactly one leaf may answer.
        tree.Query(&q, Box(2.0f * i + 0.5f, 0.5f, 2.0f * i + 0.5f, 0.5f));
        EXPECT_EQ(q.ids, std::vector<int32>{ids[i]});
    }
}

// Freed nodes are handed out last in, first out. Destroying a leaf also frees the inner node above
// it, so for b to be the next id the leaf itself must be released last.
TEST(qxDynamicTree, LastFreedNodeIsReusedFirst)
{
    qxDynamicTree tree;
    int32 a = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);
    int32 b = tree.CreateProxy(Box(2, 0, 3, 1), nullptr);
    tree.CreateProxy(Box(4, 0, 5, 1), nullptr);
    tree.DestroyProxy(b);
    EXPECT_TRUE(tree.Validate());
    EXPECT_EQ(tree.CreateProxy(Box(7, 0, 8, 1), nullptr), b);
    tree.DestroyProxy(a);
    EXPECT_EQ(tree.CreateProxy(Box(9, 0, 10, 1), nullptr), a);
    EXPECT_TRUE(tree.Validate());
}

TEST(qxDynamicTree, QueryReportsTouchingBoxesAndStopsOnFalse)
{
    qxDynamicTree tree;
    int32 id = tree.CreateProxy(Box(0.0f, 0.0f, 1.0f, 1.0f), nullptr);
    tree.CreateProxy(Box(10.0f, 0.0f, 11.0f, 1.0f), nullptr);
    const float edge = tree.GetFatAABB(id).upper.x;

    QueryRecorder touching;
    tree.Query(&touching, Box(edge, 0.0f, edge + 1.0f, 1.0f));
    EXPECT_EQ(touching.ids, std::vector<int32>{id});

    QueryRecorder apart;
    // The next float above the edge, the smallest possible gap, must already count as apart.
    float beyond = std::nextafter(edge, 100.0f);
    tree.Query(&apart, Box(beyond, 0.0f, beyond + 1.0f, 1.0f));
    EXPECT_TRUE(apart.ids.empty());

    // A corner-to-corner touch also counts.
    QueryRecorder corner;
    const qxAABB& fat = tree.GetFatAABB(id);
    tree.Query(&corner, Box(fat.upper.x, fat.upper.y, fat.upper.x + 1.0f, fat.upper.y + 1.0f));
    EXPECT_EQ(corner.ids, std::vector<int32>{id});

    QueryRecorder all;
    tree.Query(&all, Box(-100, -100, 100, 100));
    EXPECT_EQ(all.ids.size(), 2u);

    QueryRecorder first;
    // Both leaves overlap the query box, so a single recorded id proves that returning false ended
    // the query.
    first.stopAfter = 1;
    tree.Query(first, Box(-100, -100, 100, 100)); // by reference as well
    EXPECT_EQ(first.ids.size(), 1u);
}

TEST(qxDynamicTree, QueryVisitsSecondChildFirst)
{
    qxDynamicTree tree;
    int32 a = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);
    int32 b = tree.CreateProxy(Box(2, 0, 3, 1), nullptr);
    QueryRecorder q;
    tree.Query(&q, Box(-10, -10, 10, 10));
    // The new leaf becomes child2 of the new parent, and child2 is popped first.
    EXPECT_EQ(q.ids, (std::vector<int32>{b, a}));
}

TEST(qxDynamicTree, EqualDescentCostsGoToTheSecondChild)
{
    // C sits exactly halfway between A and B, so joining either costs the same.
    qxDynamicTree tree;
    int32 a = tree.CreateProxy(Box(-5.0f, 0.0f, -4.0f, 1.0f), nullptr);
    int32 b = tree.CreateProxy(Box(4.0f, 0.0f, 5.0f, 1.0f), nullptr);
    // The fat box of c spans -0.6 to 0.6. Its union with a spans -5.1 to 0.6 and its union with b
    // -0.6 to 5.1, both 5.7 wide and equally high.
    int32 c = tree.CreateProxy(Box(-0.5f, 0.0f, 0.5f, 1.0f), nullptr);
    ASSERT_TRUE(tree.Validate());
    int32 root = tree.GetRoot();
    EXPECT_EQ(tree.GetNode(root)->child1, a);
    // The new inner node takes b's place as child2 of the root, with the old leaf as its first
    // child and the new one as its second.
    int32 joined = tree.GetNode(root)->child2;
    EXPECT_EQ(tree.GetNode(joined)->child1, b);
    EXPECT_EQ(tree.GetNode(joined)->child2, c);
    EXPECT_EQ(tree.GetHeight(), 2);
}

// Corrupts one node through the read-only view to show Validate notices.
void ExpectInvalid(qxDynamicTree& tree)
{
#ifdef NDEBUG
    EXPECT_FALSE(tree.Validate());
#else
    // With assertions on, a broken tree ends the process inside Validate. The death test runs the
    // call in a child process, so the test program itself goes on.
    EXPECT_DEATH(tree.Validate(), "");
#endif
}

// Every round builds a fresh three-leaf tree, checks that it is valid and then breaks one rule, so
// a failure points to that rule alone. The casts write to nodes of a local, non-const tree.
TEST(qxDynamicTreeDeathTest, ValidateRejectsBrokenStructure)
{
    enum Fault
    {
        looseBox,
        wrongHeight,
        wrongParent,
        leafHeight,
        lostFreeNode
    };
    const Fault faults[] = {looseBox, wrongHeight, wrongParent, leafHeight, lostFreeNode};
    for (Fault fault : faults)
    {
        qxDynamicTree tree;
        int32 a = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);
        tree.CreateProxy(Box(2, 0, 3, 1), nullptr);
        tree.CreateProxy(Box(4, 0, 5, 1), nullptr);
        ASSERT_TRUE(tree.Validate());
        qxTreeNode* root = const_cast<qxTreeNode*>(tree.GetNode(tree.GetRoot()));
        qxTreeNode* leaf = const_cast<qxTreeNode*>(tree.GetNode(a));
        switch (fault)
        {
        case looseBox:
            root->aabb.upper.x += 1.0f; // still contains its children, but is not their union
            break;
        case wrongHeight:
            root->height += 1;
            break;
        case wrongParent:
            // Picks a parent that is certainly wrong: the leaf itself if it hangs under the root,
            // otherwise the root.
            leaf->parent = tree.GetRoot() == leaf->parent ? a : tree.GetRoot();
            break;
        case leafHeight:
            leaf->height = 1;
            break;
        case lostFreeNode:
            // Three leaves use 5 of the 16 nodes and the rest are chained as free. Ending the
            // chain at node 10 drops those behind it, so used and free nodes no longer add up to
            // the capacity.
            const_cast<qxTreeNode*>(tree.GetNode(15))->next = qx_nullNode;
            const_cast<qxTreeNode*>(tree.GetNode(10))->next = qx_nullNode;
            break;
        }
        ExpectInvalid(tree);
    }
}

// Boxes inserted in sorted order would grow a plain tree into a chain of height n - 1, so this row
// depends on rebalancing. For 100 boxes the height must lie between 7 and 13, for 1000 between 10
// and 19.
TEST(qxDynamicTree, RowOfBoxesStaysBalanced)
{
    const int counts[] = {100, 1000};
    for (int n : counts)
    {
        qxDynamicTree tree;
        for (int i = 0; i < n; ++i)
        {
            tree.CreateProxy(Box(static_cast<float>(i), 0.0f, i + 1.0f, 1.0f), nullptr);
        }
        EXPECT_TRUE(tree.Validate());
        float log2n = std::log2(static_cast<float>(n));
        // A binary tree with n leaves cannot be lower than log2(n), rounded up.
        EXPECT_GE(tree.GetHeight(), static_cast<int32>(std::ceil(log2n)));
        EXPECT_LE(tree.GetHeight(), static_cast<int32>(2.0f * log2n)) << n;
        EXPECT_LE(tree.GetMaxBalance(), 2) << n;
        EXPECT_EQ(tree.ComputeHeight(tree.GetRoot()), tree.GetHeight());
        // Inner nodes have two children, so n leaves need n - 1 of them.
        EXPECT_EQ(tree.GetNodeCount(), 2 * n - 1);
    }
}

// The exact shape after rotations decides query and pair order, so it is pinned here, not just its validity.
// Unit boxes stand 2 apart along x; some are then destroyed. The cases cover C rotated up on insertion, C rotated
// up on removal with equally high grandchildren (the tie keeps G under C), and the mirror rotation of B with its
// own tie (E stays under B).
TEST(qxDynamicTree, RotationsGiveTheExactShape)
{
    struct Node
    {
        // A link of -1 means no node.
        int32 id, parent, child1, child2, height;
    };
    struct Case
    {
        const char* name;
        int32 boxCount;
        std::vector<int32> destroyed; // indices into the creation order
        int32 root;
        std::vector<Node> nodes; // every node in use, by id
    };
    // Ids follow from the insertions: box 0 takes node 0, and each later box i takes node 2i - 1
    // for its leaf and then 2i for the new parent. The fifth and sixth boxes are thus nodes 7 and
    // 9. Destroying a leaf also removes one inner node, so in the second case nodes 0 and 2 are
    // missing from the list.
    const Case cases[] = {
        {"four in a row",
         4,
         {},
         4,
         {{0, 2, -1, -1, 0},
          {1, 2, -1, -1, 0},
          {2, 4, 0, 1, 1},
          {3, 6, -1, -1, 0},
          {4, -1, 2, 6, 2},
          {5, 6, -1, -1, 0},
          {6, 4, 3, 5, 1}}},
        {"six in a row, first destroyed",
         6,
         {0},
         8,
         {{1, 4, -1, -1, 0},
          {3, 6, -1, -1, 0},
          {4, 8, 1, 6, 2},
          {5, 6, -1, -1, 0},
          {6, 4, 3, 5, 1},
          {7, 10, -1, -1, 0},
          {8, -1, 4, 10, 3},
          {9, 10, -1, -1, 0},
          {10, 8, 7, 9, 1}}},
        {"seven in a row, fifth and sixth destroyed",
         7,
         {4, 5},
         4,
         {{0, 2, -1, -1, 0},
          {1, 2, -1, -1, 0},
          {2, 8, 0, 1, 1},
          {3, 6, -1, -1, 0},
          {4, -1, 8, 6, 3},
          {5, 6, -1, -1, 0},
          {6, 4, 3, 5, 1},
          {8, 4, 2, 11, 2},
          {11, 8, -1, -1, 0}}},
        {"six in a row, first and fifth destroyed",
         6,
         {0, 4},
         4,
         {{1, 8, -1, -1, 0},
          {3, 6, -1, -1, 0},
          {4, -1, 8, 6, 2},
          {5, 6, -1, -1, 0},
          {6, 4, 3, 5, 1},
          {8, 4, 1, 9, 1},
          {9, 8, -1, -1, 0}}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxDynamicTree tree;
        std::vector<int32> ids;
        for (int32 i = 0; i < c.boxCount; ++i)
        {
            float x = 2.0f * static_cast<float>(i);
            ids.push_back(tree.CreateProxy(Box(x, 0.0f, x + 1.0f, 1.0f), nullptr));
        }
        for (int32 index : c.destroyed)
        {
            // Indices are translated through ids, because creation order and node numbers differ.
            // Creation is finished by now, so no freed id is handed out again.
            tree.DestroyProxy(ids[static_cast<size_t>(index)]);
        }

        EXPECT_TRUE(tree.Validate());
        EXPECT_EQ(tree.GetRoot(), c.root);
        // Together with the checks by id, the count proves that no further node is in use.
        EXPECT_EQ(tree.GetNodeCount(), static_cast<int32>(c.nodes.size()));
        for (const Node& expected : c.nodes)
        {
            const qxTreeNode* node = tree.GetNode(expected.id);
            EXPECT_EQ(node->parent, expected.parent) << "node " << expected.id;
            EXPECT_EQ(node->child1, expected.child1) << "node " << expected.id;
            EXPECT_EQ(node->child2, expected.child2) << "node " << expected.id;
            EXPECT_EQ(node->height, expected.height) << "node " << expected.id;
        }
    }
}

TEST(qxDynamicTree, AreaRatioSumsEveryNodePerimeterOverTheRoot)
{
    qxDynamicTree tree;
    tree.CreateProxy(Box(0.0f, 0.0f, 1.0f, 1.0f), nullptr);
    tree.CreateProxy(Box(3.0f, 0.0f, 4.0f, 1.0f), nullptr);
    // Leaves 1.2 x 1.2 each, root 4.2 x 1.2.
    float leaf = 2.0f * (1.2f + 1.2f);
    float root = 2.0f * (4.2f + 1.2f);
    // The leaves have a perimeter of 4.8 each and the root 10.8, so the ratio is (9.6 + 10.8) /
    // 10.8, about 1.89. A tolerance is needed because the widths are not exact in float.
    EXPECT_NEAR(tree.GetAreaRatio(), (2.0f * leaf + root) / root, 1e-5f);
    EXPECT_EQ(tree.GetHeight(), 1);
    EXPECT_EQ(tree.GetMaxBalance(), 0);
}

TEST(qxDynamicTree, RebuildBottomUpPairsCheapestUnionsFirst)
{
    qxDynamicTree tree;
    int32 a = tree.CreateProxy(Box(0, 0, 1, 1), nullptr);
    int32 b = tree.CreateProxy(Box(5, 0, 6, 1), nullptr);
    tree.RebuildBottomUp();
    EXPECT_TRUE(tree.Validate());
    int32 root = tree.GetRoot();
    ASSERT_NE(root, qx_nullNode);
    EXPECT_FALSE(tree.GetNode(root)->IsLeaf());
    EXPECT_EQ(tree.GetNode(root)->child1, a);
    EXPECT_EQ(tree.GetNode(root)->child2, b);
    EXPECT_EQ(tree.GetNode(a)->parent, root);
    EXPECT_EQ(tree.GetNode(b)->parent, root);
    EXPECT_EQ(tree.GetNodeCount(), 3);

    // Two near pairs far apart: each near pair is joined before the far ones.
    qxDynamicTree four;
    int32 p = four.CreateProxy(Box(0, 0, 1, 1), nullptr);
    // Created out of order, so creation order alone would give the wrong pairs. The union of p and
    // r is 2.7 wide, that of p and q 51.2, hence p joins r first and q joins s.
    int32 q = four.CreateProxy(Box(50, 0, 51, 1), nullptr);
    int32 r = four.CreateProxy(Box(1.5f, 0, 2.5f, 1), nullptr);
    int32 s = four.CreateProxy(Box(51.5f, 0, 52.5f, 1), nullptr);
    four.RebuildBottomUp();
    EXPECT_TRUE(four.Validate());
    EXPECT_EQ(four.GetHeight(), 2);
    EXPECT_EQ(four.GetNode(p)->parent, four.GetNode(r)->parent);
    EXPECT_EQ(four.GetNode(q)->parent, four.GetNode(s)->parent);
    EXPECT_NE(four.GetNode(p)->parent, four.GetNode(q)->parent);
}

// Balance measured from the nodes themselves.
int32 BruteMaxBalance(const qxDynamicTree& tree)
{
    int32 best = 0;
    for (int32 i = 0; i < tree.GetNodeCapacity(); ++i)
    {
        const qxTreeNode* n = tree.GetNode(i);
        // A node of height 1 has two leaves and so no imbalance, and leaves have no children to
        // look up. The loop runs over the whole pool, so it also relies on free nodes not having a
        // height above 1.
        if (n->height > 1)
        {
            best = std::max(best, std::abs(tree.GetNode(n->child2)->height - tree.GetNode(n->child1)->height));
        }
    }
    return best;
}

// Mixes creating, moving, destroying and rebuilding over 3000 steps and validates the tree after
// every step. boxes holds the exact box of each live id, while the tree holds the fat one. Every
// 50 steps the balance, the height and one random query are compared with values computed by brute
// force.
TEST(qxDynamicTree, RandomOperationsKeepTheTreeValidAndQueriesExact)
{
    Rng rng(2024u);
    qxDynamicTree tree;
    std::vector<int32> live;
    std::vector<qxAABB> boxes(4096);

    for (int step = 0; step < 3000; ++step)
    {
        int op = rng.Below(10);
        // Creation dominates until about 200 proxies live, then the population holds steady.
        if (live.empty() || (op < 4 && live.size() < 200))
        {
            float x = rng.Range(-50.0f, 50.0f), y = rng.Range(-50.0f, 50.0f);
            qxAABB b = Box(x, y, x + rng.Range(0.1f, 4.0f), y + rng.Range(0.1f, 4.0f));
            int32 id = tree.CreateProxy(b, reinterpret_cast<void*>(static_cast<intptr_t>(step)));
            // Ids index boxes directly. With at most 200 live proxies the tree needs 399 nodes at
            // once, far below the 4096 entries.
            ASSERT_LT(id, static_cast<int32>(boxes.size()));
            boxes[id] = b;
            live.push_back(id);
        }
        else if (op < 8)
        {
            // Once 200 proxies live, ops 0 to 3 also end up here, so moves then make up about 80
            // percent of the steps and destruction the rest.
            int32 id = live[rng.Below(static_cast<int>(live.size()))];
            float scale = op < 6 ? 0.05f : 5.0f; // small steps mostly stay inside the fat box
            qxVec2 d(rng.Range(-scale, scale), rng.Range(-scale, scale));
            qxAABB b = boxes[id];
            b.lower += d;
            b.upper += d;
            // Must be found before the move, which may replace the fat box it is compared with.
            bool inside = tree.GetFatAABB(id).Contains(b);
            EXPECT_EQ(tree.MoveProxy(id, b, d), !inside);
            EXPECT_TRUE(tree.GetFatAABB(id).Contains(b));
            boxes[id] = b;
        }
        else if (op >= 8 || op < 4)
        {
            int k = rng.Below(static_cast<int>(live.size()));
            tree.DestroyProxy(live[k]);
            // The last entry fills the gap, so removal needs no shifting. The order of live does
            // not matter, as query results are compared sorted.
            live[k] = live.back();
            live.pop_back();
        }
        // Happens at steps 0, 997, 1994 and 2991, so later operations also start from a rebuilt
        // tree.
        if (step % 997 == 0)
        {
            tree.RebuildBottomUp();
        }
        ASSERT_TRUE(tree.Validate()) << "step " << step;
        ASSERT_EQ(tree.GetNodeCount(), live.empty() ? 0 : 2 * static_cast<int32>(live.size()) - 1);

        if (step % 50 == 0)
        {
            EXPECT_EQ(tree.GetMaxBalance(), BruteMaxBalance(tree));
            if (!live.empty())
            {
                EXPECT_EQ(tree.ComputeHeight(tree.GetRoot()), tree.GetHeight());
            }

            float x = rng.Range(-60.0f, 60.0f), y = rng.Range(-60.0f, 60.0f);
            qxAABB q = Box(x, y, x + rng.Range(0.0f, 30.0f), y + rng.Range(0.0f, 30.0f));
            QueryRecorder rec;
            tree.Query(&rec, q);
            std::vector<int32> expected;
            for (int32 id : live)
            {
                // Compared with the fat box, because that is what the tree reports; the exact box
                // may lie outside the query.
                if (qxTestOverlap(tree.GetFatAABB(id), q))
                {
                    expected.push_back(id);
                }
            }
            std::vector<int32> got = Sorted(rec.ids);
            EXPECT_EQ(got, Sorted(expected)) << "step " << step;
            EXPECT_EQ(std::set<int32>(got.begin(), got.end()).size(), got.size()) << "each leaf once";
        }
    }
    // A row-free random tree stays shallow as well.
    EXPECT_LE(tree.GetHeight(), 3 * static_cast<int32>(std::log2(static_cast<float>(live.size())) + 1.0f));
}

// Builds the same 300-leaf tree for each test, since SetUp seeds its own generator. The tests draw
// their rays from separate generators and do not change the tree.
class RayCastFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Rng rng(77u);
        for (int i = 0; i < 300; ++i)
        {
            float x = rng.Range(-40.0f, 40.0f), y = rng.Range(-40.0f, 40.0f);
            ids.push_back(tree.CreateProxy(Box(x, y, x + rng.Range(0.2f, 3.0f), y + rng.Range(0.2f, 3.0f)), nullptr));
        }
    }

    qxRayCastInput RandomRay(Rng& rng)
    {
        qxRayCastInput in;
        in.p1.Set(rng.Range(-50.0f, 50.0f), rng.Range(-50.0f, 50.0f));
        in.p2.Set(rng.Range(-50.0f, 50.0f), rng.Range(-50.0f, 50.0f));
        // About one ray in three is cut short, to between 0.1 and 1 of its length, so that leaves
        // beyond maxFraction but before p2 are covered as well.
        in.maxFraction = rng.Below(3) == 0 ? rng.Range(0.1f, 1.0f) : 1.0f;
        return in;
    }

    qxDynamicTree tree;
    std::vector<int32> ids;
};

// A negative answer must leave the segment untouched, so the tree has to report each leaf on it
// exactly once. Leaves hit by the enlarged box but not by the shrunken one are too close to call
// and may go either way.
TEST_F(RayCastFixture, IgnoringEveryHitVisitsExactlyTheLeavesTheSegmentCrosses)
{
    Rng rng(5u);
    for (int k = 0; k < 200; ++k)
    {
        RayRecorder rec(&tree, RayRecorder::ignoreAll, RandomRay(rng));
        tree.RayCast(&rec, rec.input);
        std::set<int32> visited(rec.ids.begin(), rec.ids.end());
        EXPECT_EQ(visited.size(), rec.ids.size());
        for (int32 id : ids)
        {
            const qxAABB& fat = tree.GetFatAABB(id);
            // Decide only cases that are clear of rounding at the box's boundary.
            bool surely = SegmentHitsBox(rec.input.p1, rec.input.p2, rec.input.maxFraction, Grow(fat, -1e-3f));
            bool maybe = SegmentHitsBox(rec.input.p1, rec.input.p2, rec.input.maxFraction, Grow(fat, 1e-3f));
            if (surely)
            {
                EXPECT_EQ(visited.count(id), 1u) << "ray " << k << " missed leaf " << id;
            }
            if (!maybe)
            {
                EXPECT_EQ(visited.count(id), 0u) << "ray " << k << " visited leaf " << id;
            }
        }
        // Ignored leaves must not shorten the segment.
        for (float f : rec.maxFractions)
        {
            EXPECT_EQ(f, rec.input.maxFraction);
        }
    }
}

TEST_F(RayCastFixture, ZeroStopsAfterTheFirstCall)
{
    qxRayCastInput in{qxVec2(-50.0f, -50.0f), qxVec2(50.0f, 50.0f), 1.0f};
    RayRecorder all(&tree, RayRecorder::ignoreAll, in);
    tree.RayCast(&all, in);
    // With just one leaf on the ray, stopping after the first call would prove nothing.
    ASSERT_GT(all.ids.size(), 1u);

    RayRecorder stop(&tree, RayRecorder::stopAtFirst, in);
    tree.RayCast(stop, in);
    ASSERT_EQ(stop.ids.size(), 1u);
    // Both casts walk the same unchanged tree, so the first leaf must be the same.
    EXPECT_EQ(stop.ids[0], all.ids[0]);
}

TEST_F(RayCastFixture, ClippingFindsTheClosestHitAndShortensTheSegment)
{
    Rng rng(9u);
    int clippedAway = 0;
    for (int k = 0; k < 200; ++k)
    {
        qxRayCastInput in = RandomRay(rng);
        RayRecorder clip(&tree, RayRecorder::clipToBox, in);
        tree.RayCast(&clip, in);
        // The same ray without clipping is the baseline for the number of visits saved.
        RayRecorder all(&tree, RayRecorder::ignoreAll, in);
        tree.RayCast(&all, in);

        // The closest entry over all leaves the segment reaches from outside.
        double closest = in.maxFraction;
        for (int32 id : ids)
        {
            // Set only on a hit; the && keeps it from being read otherwise.
            double t;
            if (SegmentHitsBox(in.p1, in.p2, in.maxFraction, tree.GetFatAABB(id), &t) && t > 0.0)
            {
                closest = std::min(closest, t);
            }
        }
        // The smallest answer is where the segment ends up. Leaves the ray starts in answer with
        // the maxFraction they were given, so they do not lower it.
        float finalFraction = in.maxFraction;
        for (float a : clip.answers)
        {
            finalFraction = std::min(finalFraction, a);
        }
        EXPECT_NEAR(finalFraction, closest, 1e-4) << "ray " << k;

        // Each call sees a segment no longer than the one before, and only leaves that segment may reach.
        for (size_t i = 1; i < clip.maxFractions.size(); ++i)
        {
            EXPECT_LE(clip.maxFractions[i], clip.maxFractions[i - 1]);
            EXPECT_TRUE(
                SegmentHitsBox(in.p1, in.p2, clip.maxFractions[i - 1], Grow(tree.GetFatAABB(clip.ids[i]), 1e-3f)));
        }
        EXPECT_LE(clip.ids.size(), all.ids.size());
        clippedAway += static_cast<int>(all.ids.size() - clip.ids.size());
    }
    // If clipping never saved a visit over 200 rays, shortening the segment would have no effect
    // on the traversal.
    EXPECT_GT(clippedAway, 0);
}

TEST(qxDynamicTree, ClippedRayDoesNotVisitLeavesBehindTheHit)
{
    // Inserted far first: the near leaf is child2 and is visited first.
    qxDynamicTree tree;
    int32 far = tree.CreateProxy(Box(8, -1, 9, 1), nullptr);
    int32 nearId = tree.CreateProxy(Box(2, -1, 3, 1), nullptr);
    qxRayCastInput in{qxVec2(0, 0), qxVec2(10, 0), 1.0f};

    // The near fat box begins at x = 1.9, so its answer of 0.19 ends the segment there. The far
    // one begins at 7.9 and must be skipped.
    RayRecorder clip(&tree, RayRecorder::clipToBox, in);
    tree.RayCast(&clip, in);
    EXPECT_EQ(clip.ids, std::vector<int32>{nearId});

    RayRecorder all(&tree, RayRecorder::ignoreAll, in);
    tree.RayCast(&all, in);
    EXPECT_EQ(all.ids, (std::vector<int32>{nearId, far}));

    // A ray whose line passes beside a box that overlaps its bounding box does not visit it.
    qxDynamicTree side;
    side.CreateProxy(Box(0, 4, 1, 5), nullptr);
    // The segment's bounds, (0, 0) to (5, 5), overlap the fat box (-0.1, 3.9) to (1.1, 5.1). The
    // line y = x reaches y = 3.9 only at x = 3.9, though, well to the right of it, so comparing
    // bounds alone would report a false visit.
    qxRayCastInput diagonal{qxVec2(0, 0), qxVec2(5, 5), 1.0f};
    RayRecorder miss(&side, RayRecorder::ignoreAll, diagonal);
    side.RayCast(&miss, diagonal);
    EXPECT_TRUE(miss.ids.empty());
}
} // namespace
