#include "scenes/DynamicTreeTest.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

class DynamicTreeFixture : public SceneFixture<DynamicTreeTest>
{
protected:
    int ProxyCount() const
    {
        int n = 0;
        for (const DynamicTreeActor& actor : scene->m_actors)
        {
            n += actor.proxyId != qx_nullNode ? 1 : 0;
        }
        return n;
    }

    // Every actor in the tree is a leaf carrying it whose fat box holds its box, and stays in the scene's square.
    void ExpectTreeMatchesActors() const
    {
        for (const DynamicTreeActor& actor : scene->m_actors)
        {
            if (actor.proxyId == qx_nullNode)
            {
                continue;
            }
            EXPECT_EQ(scene->m_tree.GetUserData(actor.proxyId), &actor);
            EXPECT_TRUE(scene->m_tree.GetFatAABB(actor.proxyId).Contains(actor.aabb));
            // Unit boxes, up to the rounding that every shift adds.
            EXPECT_NEAR(actor.aabb.upper.x - actor.aabb.lower.x, 1.0f, 1e-3f);
            EXPECT_NEAR(actor.aabb.upper.y - actor.aabb.lower.y, 1.0f, 1e-3f);
            const qxVec2 c = actor.aabb.GetCenter();
            // Created with the lower corner in the square, moved with the centre clamped to it.
            EXPECT_GE(c.x, -15.0f - 1e-5f);
            EXPECT_LE(c.x, 15.5f);
            EXPECT_GE(c.y, 0.0f - 1e-5f);
            EXPECT_LE(c.y, 30.5f);
        }
    }

    // What the step must have found, worked out by brute force over all actors in the tree.
    void ExpectQueryAndRayResults() const
    {
        const DynamicTreeActor* closest = nullptr;
        float closestFraction = 1.0f;
        for (const DynamicTreeActor& actor : scene->m_actors)
        {
            if (actor.proxyId == qx_nullNode)
            {
                continue;
            }
            EXPECT_EQ(actor.overlap, qxTestOverlap(scene->m_queryAABB, actor.aabb));
            qxRayCastOutput output;
            if (actor.aabb.RayCast(&output, scene->m_rayCastInput) && output.fraction < closestFraction)
            {
                closest = &actor;
                closestFraction = output.fraction;
            }
        }
        EXPECT_EQ(scene->m_rayActor, closest);
        if (closest != nullptr)
        {
            EXPECT_EQ(closest->fraction, closestFraction);
            EXPECT_EQ(scene->m_rayCastOutput.fraction, closestFraction);
        }
    }
};

// The lower corners the scene draws for its 128 boxes right after seeding the generator with 888.
std::vector<qxVec2> SeededCorners()
{
    RandomSeed(888);
    std::vector<qxVec2> corners;
    for (int i = 0; i < DynamicTreeTest::k_actorCount; ++i)
    {
        float x = RandomRange(-15.0f, 15.0f);
        float y = RandomRange(0.0f, 30.0f);
        corners.push_back(qxVec2(x, y));
    }
    return corners;
}

} // namespace

TEST_F(DynamicTreeFixture, SeedsTheGeneratorSoEveryStartIsTheSame)
{
    const std::vector<qxVec2> corners = SeededCorners();
    // Whatever was drawn before, the scene starts from the same boxes.
    for (int i = 0; i < 1000; ++i)
    {
        RandomNext();
    }
    Rebuild();
    for (int i = 0; i < DynamicTreeTest::k_actorCount; ++i)
    {
        const DynamicTreeActor& actor = scene->m_actors[i];
        EXPECT_EQ(actor.aabb.lower.x, corners[i].x) << i;
        EXPECT_EQ(actor.aabb.lower.y, corners[i].y) << i;
        EXPECT_EQ(actor.aabb.upper.x, corners[i].x + 1.0f) << i;
        EXPECT_EQ(actor.aabb.upper.y, corners[i].y + 1.0f) << i;
        EXPECT_NE(actor.proxyId, qx_nullNode);
    }
    ExpectTreeMatchesActors();
    EXPECT_GT(scene->m_tree.GetHeight(), 6);

    EXPECT_EQ(scene->m_worldExtent, 15.0f);
    EXPECT_EQ(scene->m_proxyExtent, 0.5f);
    EXPECT_FALSE(scene->m_automated);
    EXPECT_EQ(scene->m_queryAABB.lower.x, -3.0f);
    EXPECT_EQ(scene->m_queryAABB.lower.y, 11.0f);
    EXPECT_EQ(scene->m_queryAABB.upper.x, 5.0f);
    EXPECT_EQ(scene->m_queryAABB.upper.y, 21.0f);
    EXPECT_EQ(scene->m_rayCastInput.p1.x, -5.0f);
    EXPECT_EQ(scene->m_rayCastInput.p1.y, 20.0f);
    EXPECT_EQ(scene->m_rayCastInput.p2.x, 7.0f);
    EXPECT_EQ(scene->m_rayCastInput.p2.y, 11.0f);
    EXPECT_EQ(scene->m_rayCastInput.maxFraction, 1.0f);
}

TEST_F(DynamicTreeFixture, ShowsTheTreeHeightOnlyAndNeverStepsTheWorld)
{
    settings.paused = 1;
    settings.showStatistics = 1;
    Step(5);
    char text[64];
    snprintf(text, sizeof(text), "dynamic tree height = %d", scene->m_tree.GetHeight());
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{text});
    EXPECT_EQ(recorder.lines[0].y, 30);
    EXPECT_EQ(scene->m_stepIndex, 0);
}

TEST_F(DynamicTreeFixture, QueryMarksOverlapsAndTheRayStopsAtTheClosestBox)
{
    Step();
    ExpectQueryAndRayResults();
    // The seeded boxes put some inside the query box and one on the ray.
    int overlapping = 0;
    for (const DynamicTreeActor& actor : scene->m_actors)
    {
        overlapping += actor.overlap ? 1 : 0;
    }
    EXPECT_GT(overlapping, 0);
    ASSERT_NE(scene->m_rayActor, nullptr);
    EXPECT_GT(scene->m_rayActor->fraction, 0.0f);
    EXPECT_LT(scene->m_rayActor->fraction, 1.0f);
    // Every other actor's fraction is back at 1.
    for (const DynamicTreeActor& actor : scene->m_actors)
    {
        if (&actor != scene->m_rayActor)
        {
            EXPECT_EQ(actor.fraction, 1.0f);
        }
    }
}

TEST_F(DynamicTreeFixture, ColoursTellTheRayActorAndTheOverlappingBoxes)
{
    Step();
    ASSERT_NE(scene->m_rayActor, nullptr);
    DynamicTreeActor& rayActor = *scene->m_rayActor;
    DynamicTreeActor& other = scene->m_actors[rayActor.proxyId == scene->m_actors[0].proxyId ? 1 : 0];
    struct Case
    {
        DynamicTreeActor* actor;
        bool overlap;
        float r, g, b;
    };
    const Case cases[] = {
        {&rayActor, true, 0.9f, 0.6f, 0.6f},
        {&rayActor, false, 0.6f, 0.9f, 0.6f},
        {&other, true, 0.6f, 0.6f, 0.9f},
        {&other, false, 0.9f, 0.9f, 0.9f},
    };
    for (const Case& c : cases)
    {
        c.actor->overlap = c.overlap;
        const qxColor color = scene->ActorColor(*c.actor);
        EXPECT_EQ(color.r, c.r) << c.overlap;
        EXPECT_EQ(color.g, c.g) << c.overlap;
        EXPECT_EQ(color.b, c.b) << c.overlap;
    }
}

TEST_F(DynamicTreeFixture, KeysCreateDestroyAndMoveOneProxyEach)
{
    const int n0 = ProxyCount();
    ASSERT_EQ(n0, DynamicTreeTest::k_actorCount);

    // All actors are in the tree: nothing to create.
    scene->Keyboard('c');
    EXPECT_EQ(ProxyCount(), n0);

    scene->Keyboard('d');
    EXPECT_EQ(ProxyCount(), n0 - 1);
    scene->Keyboard('d');
    EXPECT_EQ(ProxyCount(), n0 - 2);
    scene->Keyboard('c');
    EXPECT_EQ(ProxyCount(), n0 - 1);

    DynamicTreeActor before[DynamicTreeTest::k_actorCount];
    for (int i = 0; i < DynamicTreeTest::k_actorCount; ++i)
    {
        before[i] = scene->m_actors[i];
    }
    scene->Keyboard('m');
    int moved = 0;
    for (int i = 0; i < DynamicTreeTest::k_actorCount; ++i)
    {
        const qxVec2 d = scene->m_actors[i].aabb.lower - before[i].aabb.lower;
        if (d.x != 0.0f || d.y != 0.0f)
        {
            ++moved;
            EXPECT_NE(scene->m_actors[i].proxyId, qx_nullNode);
            EXPECT_LE(qxAbs(d.x), 0.5f + 1e-5f);
            EXPECT_LE(qxAbs(d.y), 0.5f + 1e-5f);
        }
    }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(ProxyCount(), n0 - 1);
    ExpectTreeMatchesActors();

    // Keys the scene does not know change nothing.
    scene->Keyboard('x');
    EXPECT_EQ(ProxyCount(), n0 - 1);
    EXPECT_FALSE(scene->m_automated);
}

TEST_F(DynamicTreeFixture, AutomatedActorsAppearVanishAndMoveWhileTheAnswersStayRight)
{
    DynamicTreeActor before[DynamicTreeTest::k_actorCount];
    for (int i = 0; i < DynamicTreeTest::k_actorCount; ++i)
    {
        before[i] = scene->m_actors[i];
    }

    scene->Keyboard('a');
    EXPECT_TRUE(scene->m_automated);
    int smallest = ProxyCount();
    int largest = smallest;
    for (int frame = 0; frame < 300; ++frame)
    {
        Step();
        ExpectQueryAndRayResults();
        smallest = std::min(smallest, ProxyCount());
        largest = std::max(largest, ProxyCount());
        if (HasFailure())
        {
            break;
        }
    }
    ExpectTreeMatchesActors();
    // A twentieth of the actions destroy and as many create, so the count wanders below 128.
    EXPECT_LT(smallest, DynamicTreeTest::k_actorCount);
    EXPECT_EQ(largest, DynamicTreeTest::k_actorCount);
    int moved = 0;
    for (int i = 0; i < DynamicTreeTest::k_actorCount; ++i)
    {
        moved += scene->m_actors[i].aabb.lower.x != before[i].aabb.lower.x ? 1 : 0;
    }
    EXPECT_GT(moved, DynamicTreeTest::k_actorCount / 2);
    // Balanced by rotations: the height of a tree of at most 128 leaves stays far below 128.
    EXPECT_LE(scene->m_tree.GetHeight(), 14);

    // 'a' again stops the changes.
    scene->Keyboard('a');
    for (int i = 0; i < DynamicTreeTest::k_actorCount; ++i)
    {
        before[i] = scene->m_actors[i];
    }
    Step(10);
    for (int i = 0; i < DynamicTreeTest::k_actorCount; ++i)
    {
        EXPECT_EQ(scene->m_actors[i].proxyId, before[i].proxyId);
        EXPECT_EQ(scene->m_actors[i].aabb.lower.x, before[i].aabb.lower.x);
    }
}

TEST_F(DynamicTreeFixture, MovedBoxesStayInTheSquare)
{
    // A box pushed against each side of the square has its centre clamped back onto that side.
    struct Case
    {
        qxVec2 lower;
    };
    const Case cases[] = {{qxVec2(-15.6f, 10.0f)},
                          {qxVec2(14.6f, 10.0f)},
                          {qxVec2(0.0f, -0.6f)},
                          {qxVec2(0.0f, 29.6f)},
                          {qxVec2(-15.5f, -0.5f)}};
    for (const Case& c : cases)
    {
        for (int i = 0; i < 20; ++i)
        {
            qxAABB box;
            box.lower = c.lower;
            box.upper = c.lower + qxVec2(1.0f, 1.0f);
            scene->MoveAABB(&box);
            const qxVec2 center = box.GetCenter();
            const float rounding = 1e-5f;
            EXPECT_GE(center.x, -15.0f - rounding);
            EXPECT_LE(center.x, 15.0f + rounding);
            EXPECT_GE(center.y, 0.0f - rounding);
            EXPECT_LE(center.y, 30.0f + rounding);
            EXPECT_NEAR(box.upper.x - box.lower.x, 1.0f, 1e-5f);
        }
    }
}
