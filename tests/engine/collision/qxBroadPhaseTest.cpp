/*
 * Exercises the broad-phase through its public calls. Creating, touching or moving a proxy out of
 * its fat box puts it in a move buffer; UpdatePairs queries the tree for each buffered proxy,
 * reports overlapping pairs and empties the buffer. Each Proxy is registered as its own user data,
 * so PairRecorder can turn the pointers it receives back into ids. The small tests pin down one
 * rule each, and the last one runs random operations against the brute-force Model.
 */
#include "engine/collision/qxBroadPhase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
// The corners are stored as given, so the lower one must come first. Zero height is allowed, and a
// query below uses it.
qxAABB Box(float lx, float ly, float ux, float uy)
{
    qxAABB b;
    b.lower.Set(lx, ly);
    b.upper.Set(ux, uy);
    return b;
}

// What a fixture's proxy record would be: the broad-phase hands it back in AddPair.
struct Proxy
{
    // Stays -1 until Create stores the real id. AddPair reads it through the pointer, so it must
    // be set before an update.
    int32 id = -1;
    // The tight box last handed in, not the fattened one kept by the tree.
    qxAABB box;
};

typedef std::pair<int32, int32> IdPair;

// Keeps pairs in the order of arrival and does not swap their ids, so that tests can check both
// orders.
struct PairRecorder
{
    std::vector<IdPair> pairs;
    void AddPair(void* userDataA, void* userDataB)
    {
        const Proxy* a = static_cast<const Proxy*>(userDataA);
        const Proxy* b = static_cast<const Proxy*>(userDataB);
        pairs.push_back(IdPair(a->id, b->id));
    }
};

// Passes the recorder by pointer, while the random test passes it by reference, so both forms of
// the call are covered.
std::vector<IdPair> Update(qxBroadPhase& bp)
{
    PairRecorder rec;
    bp.UpdatePairs(&rec);
    return rec.pairs;
}

// The address of p becomes the user data, so p must stay where it is for as long as updates can
// report it.
int32 Create(qxBroadPhase& bp, Proxy& p, const qxAABB& box)
{
    p.box = box;
    p.id = bp.CreateProxy(box, &p);
    return p.id;
}

TEST(qxBroadPhase, PairOfNewProxiesIsReportedOnceSmallerIdFirst)
{
    qxBroadPhase bp;
    Proxy a, b, far;
    Create(bp, a, Box(0, 0, 1, 1));
    Create(bp, b, Box(0.5f, 0.5f, 1.5f, 1.5f));
    Create(bp, far, Box(10, 10, 11, 11));
    EXPECT_EQ(bp.GetProxyCount(), 3);
    EXPECT_EQ(bp.GetMoveCount(), 3);

    // Both a and b were buffered and each finds the other; the pair is still reported once.
    std::vector<IdPair> pairs = Update(bp);
    ASSERT_EQ(pairs.size(), 1u);
    // The test does not assume which of the two got the smaller id, hence min and max.
    EXPECT_EQ(pairs[0], IdPair(std::min(a.id, b.id), std::max(a.id, b.id)));
    EXPECT_EQ(bp.GetMoveCount(), 0);

    // Nothing moved since: nothing to report.
    EXPECT_TRUE(Update(bp).empty());
    EXPECT_TRUE(bp.TestOverlap(a.id, b.id));
    EXPECT_FALSE(bp.TestOverlap(a.id, far.id));
}

TEST(qxBroadPhase, PairsAreReportedInIdOrder)
{
    qxBroadPhase bp;
    Proxy p[6];
    for (int i = 0; i < 6; ++i)
    {
        Create(bp, p[i], Box(0.1f * i, 0, 0.1f * i + 1.0f, 1.0f)); // all overlap
    }
    std::vector<IdPair> pairs = Update(bp);
    // The last box starts at 0.5 and the first ends at 1.0, so all six overlap: 6 * 5 / 2 = 15
    // pairs.
    ASSERT_EQ(pairs.size(), 15u);
    EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end()));
    // is_sorted accepts equal neighbours, so repeats are ruled out separately: a set would shrink
    // if a pair came twice.
    EXPECT_EQ(std::set<IdPair>(pairs.begin(), pairs.end()).size(), pairs.size());
    for (const IdPair& ip : pairs)
    {
        EXPECT_LT(ip.first, ip.second);
    }
}

TEST(qxBroadPhase, DestroyedProxyIsCancelledInTheMoveBuffer)
{
    qxBroadPhase bp;
    Proxy a, b, c;
    Create(bp, a, Box(0, 0, 1, 1));
    Create(bp, b, Box(5, 0, 6, 1));
    EXPECT_TRUE(Update(bp).empty());

    // c overlaps a, is buffered, then destroyed before the update.
    Create(bp, c, Box(0.5f, 0, 1.5f, 1));
    // Creation already buffered c, so this adds a second entry and the destroy has to cancel both.
    // That is why the move count below is 2 although a and b are at rest.
    bp.TouchProxy(c.id);
    bp.DestroyProxy(c.id);
    EXPECT_EQ(bp.GetProxyCount(), 2);
    EXPECT_EQ(bp.GetMoveCount(), 2); // cancelled, not removed
    EXPECT_TRUE(Update(bp).empty());

    // A buffered resting proxy that is destroyed takes its pending query with it.
    Proxy d;
    Create(bp, d, Box(5.5f, 0, 6.5f, 1));
    ASSERT_EQ(Update(bp).size(), 1u);
    // The query of b still runs, but d is gone from the tree and a lies too far away, so it finds
    // nothing.
    bp.TouchProxy(b.id);
    bp.DestroyProxy(d.id);
    EXPECT_TRUE(Update(bp).empty());
}

TEST(qxBroadPhase, MoveWithinTheFatBoxBuffersNothing)
{
    qxBroadPhase bp;
    Proxy a, b;
    Create(bp, a, Box(0, 0, 1, 1));
    Create(bp, b, Box(0.5f, 0, 1.5f, 1));
    ASSERT_EQ(Update(bp).size(), 1u);

    // The fat box reaches 0.1 past each side, so its right side is at 1.1. A right side at 1.05
    // still fits, while the 1.3 of the later move does not.
    bp.MoveProxy(a.id, Box(0.05f, 0.05f, 1.05f, 1.05f), qxVec2(0.05f, 0.05f));
    EXPECT_EQ(bp.GetMoveCount(), 0);
    EXPECT_TRUE(Update(bp).empty());

    // Leaving the fat box buffers it, and the still-overlapping pair is found again.
    bp.MoveProxy(a.id, Box(0.3f, 0, 1.3f, 1), qxVec2(0.3f, 0.0f));
    EXPECT_EQ(bp.GetMoveCount(), 1);
    std::vector<IdPair> pairs = Update(bp);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0], IdPair(std::min(a.id, b.id), std::max(a.id, b.id)));
}

TEST(qxBroadPhase, TouchProxyReportsAllCurrentOverlapsAgain)
{
    qxBroadPhase bp;
    Proxy hub, s[3], lone;
    Create(bp, hub, Box(0, 0, 10, 1));
    for (int i = 0; i < 3; ++i)
    {
        // The boxes stand at 0, 3 and 6 with gaps of 2 between them, so they pair with the hub but
        // not with each other.
        Create(bp, s[i], Box(3.0f * i, 0, 3.0f * i + 1.0f, 1));
    }
    Create(bp, lone, Box(0, 20, 1, 21));
    EXPECT_EQ(Update(bp).size(), 3u);

    bp.TouchProxy(hub.id);
    std::vector<IdPair> pairs = Update(bp);
    std::set<IdPair> expected;
    for (const Proxy& p : s)
    {
        expected.insert(IdPair(std::min(p.id, hub.id), std::max(p.id, hub.id)));
    }
    EXPECT_EQ(std::set<IdPair>(pairs.begin(), pairs.end()), expected);
    // Comparing sets hides repeats; the size check brings them to light.
    EXPECT_EQ(pairs.size(), 3u);

    bp.TouchProxy(lone.id);
    EXPECT_TRUE(Update(bp).empty());
}

TEST(qxBroadPhase, BuffersGrowPastSixteen)
{
    qxBroadPhase bp;
    EXPECT_EQ(bp.GetMoveCapacity(), 16);
    EXPECT_EQ(bp.GetPairCapacity(), 16);

    // 17 separate small boxes in a row: 17 buffered moves, no pairs.
    Proxy small[17];
    for (int i = 0; i < 17; ++i)
    {
        Create(bp, small[i], Box(2.0f * i, 0, 2.0f * i + 1.0f, 1));
    }
    EXPECT_EQ(bp.GetMoveCount(), 17);
    EXPECT_EQ(bp.GetMoveCapacity(), 32);
    EXPECT_TRUE(Update(bp).empty());
    EXPECT_EQ(bp.GetPairCapacity(), 16);

    // One long box over all of them: a single query collects 17 pairs.
    Proxy bar;
    // The last small box spans 32 to 33, so a bar from 0 to 33 crosses all 17, one more than the
    // pair buffer first holds.
    Create(bp, bar, Box(0, 0.25f, 33, 0.75f));
    std::vector<IdPair> pairs = Update(bp);
    EXPECT_EQ(pairs.size(), 17u);
    EXPECT_EQ(bp.GetPairCapacity(), 32);
    // Counting each expected pair shows that entries written before the buffer grew were carried
    // over intact.
    for (const Proxy& p : small)
    {
        IdPair expected(std::min(p.id, bar.id), std::max(p.id, bar.id));
        EXPECT_EQ(std::count(pairs.begin(), pairs.end(), expected), 1) << p.id;
    }
}

TEST(qxBroadPhase, TouchingFatBoxesArePaired)
{
    // The fat boxes meet exactly at x = 0.
    qxBroadPhase bp;
    Proxy a, b;
    Create(bp, a, Box(-1.0f, 0, -0.1f, 1));
    Create(bp, b, Box(0.1f, 0, 1.0f, 1));
    // The touching case depends on exact floats, so this is asserted before the overlap is tested.
    ASSERT_EQ(bp.GetFatAABB(a.id).upper.x, 0.0f);
    ASSERT_EQ(bp.GetFatAABB(b.id).lower.x, 0.0f);
    EXPECT_TRUE(bp.TestOverlap(a.id, b.id));
    EXPECT_EQ(Update(bp).size(), 1u);

    qxBroadPhase apart;
    Proxy c, d;
    Create(apart, c, Box(-1.0f, 0, -0.1f, 1));
    // One float step to the right puts the fat lower side just above 0, the smallest gap this box
    // can have.
    Create(apart, d, Box(std::nextafter(0.1f, 1.0f), 0, 1.0f, 1));
    EXPECT_FALSE(apart.TestOverlap(c.id, d.id));
    EXPECT_TRUE(Update(apart).empty());
}

TEST(qxBroadPhase, ForwardsQueriesRayCastsAndStatistics)
{
    qxBroadPhase bp;
    Proxy p[5];
    for (int i = 0; i < 5; ++i)
    {
        Create(bp, p[i], Box(3.0f * i, 0, 3.0f * i + 1.0f, 1));
    }
    EXPECT_EQ(bp.GetUserData(p[2].id), &p[2]);
    EXPECT_EQ(bp.GetTreeHeight(), bp.GetTree().GetHeight());
    EXPECT_EQ(bp.GetTreeBalance(), bp.GetTree().GetMaxBalance());
    EXPECT_EQ(bp.GetTreeQuality(), bp.GetTree().GetAreaRatio());
    // A binary tree of height 2 holds at most four leaves, so five proxies need at least 3.
    EXPECT_GE(bp.GetTreeHeight(), 3);

    struct Collect
    {
        std::vector<int32> ids;
        bool QueryCallback(int32 id)
        {
            ids.push_back(id);
            return true;
        }
        float RayCastCallback(const qxRayCastInput&, int32 id)
        {
            ids.push_back(id);
            // A negative result leaves the ray at full length, so it goes on to collect all five
            // boxes.
            return -1.0f;
        }
    };
    Collect q;
    // A flat box from 2.5 to 6.5 meets the boxes at 3 to 4 and 6 to 7; the fat side of the first
    // box ends at 1.1.
    bp.Query(&q, Box(2.5f, 0.5f, 6.5f, 0.5f));
    std::sort(q.ids.begin(), q.ids.end());
    EXPECT_EQ(q.ids, (std::vector<int32>{std::min(p[1].id, p[2].id), std::max(p[1].id, p[2].id)}));

    Collect r;
    qxRayCastInput in{qxVec2(-1.0f, 0.5f), qxVec2(20.0f, 0.5f), 1.0f};
    bp.RayCast(r, in);
    EXPECT_EQ(r.ids.size(), 5u);
}

// A reference model of the broad-phase: every proxy's fat box computed by the stated rule, and the set of
// proxies that must query at the next update.
struct Model
{
    std::map<int32, qxAABB> fat;
    // A set, because touching a proxy twice must still give the result of one query.
    std::set<int32> moved;

    // The results are compared exactly, so this has to use the same float arithmetic as the
    // broad-phase.
    static qxAABB Fatten(const qxAABB& b)
    {
        return Box(b.lower.x - 0.1f, b.lower.y - 0.1f, b.upper.x + 0.1f, b.upper.y + 0.1f);
    }

    // Two proxies at rest are not reported even if they overlap. When both have moved, the set
    // merges the two finds, and its ordering is the order UpdatePairs must report in.
    std::vector<IdPair> ExpectedPairs() const
    {
        std::set<IdPair> pairs;
        for (int32 m : moved)
        {
            for (const auto& other : fat)
            {
                if (other.first != m && qxTestOverlap(fat.at(m), other.second))
                {
                    pairs.insert(IdPair(std::min(m, other.first), std::max(m, other.first)));
                }
            }
        }
        return std::vector<IdPair>(pairs.begin(), pairs.end());
    }
};

struct Rng
{
    unsigned state;
    unsigned Next()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are dropped.
        return state >> 8;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() & 0xFFFF) / 65535.0f; }
    // n must be above zero, since the remainder by zero is undefined.
    int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }
};

TEST(qxBroadPhase, RandomOperationsMatchABruteForceScan)
{
    Rng rng{31337u};
    qxBroadPhase bp;
    Model model;
    std::vector<Proxy*> live;
    // Owns the proxies to the end of the test, destroyed ones included. Growing the vector moves
    // the owning pointers and not the proxies, so user data addresses stay valid.
    std::vector<std::unique_ptr<Proxy>> storage;
    int updates = 0, reported = 0;

    for (int step = 0; step < 4000; ++step)
    {
        int op = rng.Below(20);
        // An empty list forces a creation, which also keeps Below from being called with 0. Once
        // 150 are live, values 0 to 4 fall through to a move.
        if (live.empty() || (op < 5 && live.size() < 150))
        {
            storage.push_back(std::unique_ptr<Proxy>(new Proxy));
            Proxy* p = storage.back().get();
            float x = rng.Range(-30.0f, 30.0f), y = rng.Range(-30.0f, 30.0f);
            Create(bp, *p, Box(x, y, x + rng.Range(0.1f, 3.0f), y + rng.Range(0.1f, 3.0f)));
            model.fat[p->id] = Model::Fatten(p->box);
            model.moved.insert(p->id);
            live.push_back(p);
        }
        else if (op < 14)
        {
            Proxy* p = live[rng.Below(static_cast<int>(live.size()))];
            // Steps up to 0.04 often stay within the 0.1 margin, while steps up to 3 usually leave
            // it, so both paths are taken.
            float scale = op < 10 ? 0.04f : 3.0f;
            qxVec2 d(rng.Range(-scale, scale), rng.Range(-scale, scale));
            qxAABB b = p->box;
            b.lower += d;
            b.upper += d;
            qxAABB& fat = model.fat[p->id];
            if (!fat.Contains(b))
            {
                fat = Model::Fatten(b);
                // The new fat box is stretched by twice the displacement on the leading side only:
                // with d.x = -0.5 the lower x drops by a further 1.0 and the upper x keeps its
                // plain margin.
                qxVec2 lead = 2.0f * d;
                (lead.x < 0.0f ? fat.lower.x : fat.upper.x) += lead.x;
                (lead.y < 0.0f ? fat.lower.y : fat.upper.y) += lead.y;
                model.moved.insert(p->id);
            }
            bp.MoveProxy(p->id, b, d);
            // Recorded even when the fat box stayed, so that small steps add up and leave it in
            // the end.
            p->box = b;
        }
        else if (op < 16)
        {
            Proxy* p = live[rng.Below(static_cast<int>(live.size()))];
            bp.TouchProxy(p->id);
            model.moved.insert(p->id);
        }
        else if (op < 18 && !live.empty())
        {
            int k = rng.Below(static_cast<int>(live.size()));
            bp.DestroyProxy(live[k]->id);
            model.fat.erase(live[k]->id);
            model.moved.erase(live[k]->id);
            // The last entry fills the gap, as the order of the list does not matter.
            live[k] = live.back();
            live.pop_back();
        }
        else
        {
            PairRecorder rec;
            bp.UpdatePairs(rec);
            std::vector<IdPair> expected = model.ExpectedPairs();
            // Sorted, each pair once, smaller id first, and exactly the brute-force set.
            ASSERT_EQ(rec.pairs, expected) << "step " << step;
            model.moved.clear();
            ++updates;
            reported += static_cast<int>(rec.pairs.size());
        }

        ASSERT_TRUE(bp.GetTree().Validate()) << "step " << step;
        ASSERT_EQ(bp.GetProxyCount(), static_cast<int32>(live.size()));
        for (Proxy* p : live)
        {
            const qxAABB& fat = bp.GetFatAABB(p->id);
            const qxAABB& want = model.fat[p->id];
            ASSERT_TRUE(fat.lower.x == want.lower.x && fat.lower.y == want.lower.y && fat.upper.x == want.upper.x &&
                        fat.upper.y == want.upper.y)
                << "fat box of " << p->id << " at step " << step;
        }
    }
    // The run must have exercised real work.
    EXPECT_GT(updates, 200);
    EXPECT_GT(reported, 500);
}
} // namespace
