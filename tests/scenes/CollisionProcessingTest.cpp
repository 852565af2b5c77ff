#include "scenes/CollisionProcessing.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace
{

// Keeps, for every contact point the harness records, the two bodies and their masses, which the
// scene's own step may destroy before a test can look at them.
class RecordingCollisionProcessing : public CollisionProcessing
{
public:
    struct Seen
    {
        qxBody* a;
        qxBody* b;
        float massA, massB;
    };

    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override
    {
        const int before = m_contactPointCount;
        CollisionProcessing::PreSolve(contact, oldManifold);
        for (int i = before; i < m_contactPointCount; ++i)
        {
            qxBody* a = m_contactPoints[i].fixtureA->GetBody();
            qxBody* b = m_contactPoints[i].fixtureB->GetBody();
            seen.push_back({a, b, a->GetMass(), b->GetMass()});
        }
    }

    std::vector<Seen> seen;
};

class CollisionProcessingFixture : public SceneFixture<RecordingCollisionProcessing>
{
protected:
    qxBody* AddBox(const qxVec2& p, float half, float density = 1.0f)
    {
        return CreateBoxBody(scene->m_world, dynamicBody, p, half, half, density);
    }

    // Moves the six scene bodies far out of the way, spread along the ground.
    void ParkSceneBodies()
    {
        float x = -45.0f;
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody)
            {
                b->SetTransform(qxVec2(x, 3.0f), 0.0f);
                x += 7.0f;
            }
        }
    }

    // What the rule destroys from the points seen in one step: the lighter of two dynamic bodies (B on a tie),
    // from the first six qualifying points, each body once, never the bomb.
    std::set<qxBody*> Expected() const
    {
        std::set<qxBody*> expected;
        int listed = 0;
        for (const auto& s : scene->seen)
        {
            if (listed == CollisionProcessing::k_destroyCapacity)
            {
                break;
            }
            if (s.massA > 0.0f && s.massB > 0.0f)
            {
                ++listed;
                qxBody* lighter = s.massB > s.massA ? s.a : s.b;
                if (lighter != scene->m_bombBody)
                {
                    expected.insert(lighter);
                }
            }
        }
        return expected;
    }

    std::vector<qxBody*> Bodies() const
    {
        std::vector<qxBody*> bodies;
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            bodies.push_back(b);
        }
        return bodies;
    }
};

} // namespace

TEST_F(CollisionProcessingFixture, SixBodiesAtRandomPlacesDrawingYBeforeX)
{
    RandomSeed(12345);
    std::vector<qxVec2> expected;
    for (int i = 0; i < 6; ++i)
    {
        const float y = RandomRange(2.0f, 35.0f);
        const float x = RandomRange(-5.0f, 5.0f);
        expected.push_back(qxVec2(x, y));
    }
    RandomSeed(12345);
    Rebuild();

    // The world lists bodies newest first; the shapes come in the order triangle, big triangle, box, big box,
    // circle, big circle.
    std::vector<qxBody*> dynamic;
    for (qxBody* b : Bodies())
    {
        if (b->GetType() == dynamicBody)
        {
            dynamic.insert(dynamic.begin(), b);
        }
    }
    ASSERT_EQ(dynamic.size(), 6u);
    const float masses[6] = {2.0f, 8.0f, 2.0f, 8.0f, qx_pi, 4.0f * qx_pi};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(dynamic[i]->GetPosition().x, expected[i].x) << i;
        EXPECT_EQ(dynamic[i]->GetPosition().y, expected[i].y) << i;
        EXPECT_FLOAT_EQ(dynamic[i]->GetMass(), masses[i]) << i;
    }
}

TEST_F(CollisionProcessingFixture, StaticContactsDestroyNothing)
{
    ParkSceneBodies();
    const int count = scene->m_world->GetBodyCount();
    int points = 0;
    for (int i = 0; i < 120; ++i)
    {
        Step();
        points += scene->m_contactPointCount;
    }
    EXPECT_GT(points, 0);
    EXPECT_EQ(scene->m_world->GetBodyCount(), count);
}

TEST_F(CollisionProcessingFixture, LighterBodyGoesAndFixtureBOnATie)
{
    ParkSceneBodies();
    struct Case
    {
        float halfA, halfB;
    };
    for (const Case& c : {Case{0.5f, 1.0f}, Case{1.0f, 0.5f}, Case{0.5f, 0.5f}})
    {
        qxBody* one = AddBox(qxVec2(20.0f, c.halfA), c.halfA);
        qxBody* two = AddBox(qxVec2(20.0f, 2.0f * c.halfA + c.halfB - 0.005f), c.halfB);
        scene->seen.clear();
        Step();

        const std::set<qxBody*> expected = Expected();
        ASSERT_EQ(expected.size(), 1u);
        qxBody* gone = *expected.begin();
        if (c.halfA != c.halfB)
        {
            EXPECT_EQ(gone, c.halfA < c.halfB ? one : two);
        }
        else
        {
            // The body of fixture B of the first qualifying point.
            for (const auto& s : scene->seen)
            {
                if (s.massA > 0.0f && s.massB > 0.0f)
                {
                    EXPECT_EQ(gone, s.b);
                    break;
                }
            }
        }
        EXPECT_FALSE(WorldHasBody(scene->m_world, gone));
        EXPECT_TRUE(WorldHasBody(scene->m_world, gone == one ? two : one));
        scene->m_world->DestroyBody(gone == one ? two : one);
    }
}

TEST_F(CollisionProcessingFixture, AtMostSixPerStepEachOnce)
{
    ParkSceneBodies();
    // A tight stack of boxes of growing size: every touching pair qualifies, many more points than six.
    float y = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        const float half = 1.2f - 0.05f * static_cast<float>(i);
        AddBox(qxVec2(20.0f, y + half), half);
        y += 2.0f * half - 0.004f;
    }
    for (int round = 0; round < 6; ++round)
    {
        scene->seen.clear();
        const int before = scene->m_world->GetBodyCount();
        Step();
        const std::set<qxBody*> expected = Expected();
        const int destroyed = before - scene->m_world->GetBodyCount();
        EXPECT_LE(destroyed, CollisionProcessing::k_destroyCapacity);
        EXPECT_EQ(destroyed, static_cast<int>(expected.size())) << round;
        for (qxBody* b : expected)
        {
            EXPECT_FALSE(WorldHasBody(scene->m_world, b)) << round;
        }
        if (round == 0)
        {
            // More than six qualifying points in the first step: the cap holds.
            int qualifying = 0;
            for (const auto& s : scene->seen)
            {
                qualifying += s.massA > 0.0f && s.massB > 0.0f ? 1 : 0;
            }
            EXPECT_GT(qualifying, CollisionProcessing::k_destroyCapacity);
            EXPECT_GT(destroyed, 0);
        }
    }
}

TEST_F(CollisionProcessingFixture, NeverTheBombButWhatItHitsWhenLighter)
{
    ParkSceneBodies();
    // The bomb (mass 20 * pi * 0.09, about 5.65) lands on a heavier box: it is the lighter one and survives.
    qxBody* heavy = AddBox(qxVec2(20.0f, 1.0f), 1.0f, 10.0f);
    scene->LaunchBomb(qxVec2(20.0f, 2.0f + 0.3f - 0.005f), qxVec2(0.0f, -1.0f));
    qxBody* bomb = scene->m_bombBody;
    EXPECT_LT(bomb->GetMass(), heavy->GetMass());
    for (int i = 0; i < 60; ++i)
    {
        Step();
        ASSERT_TRUE(WorldHasBody(scene->m_world, bomb)) << i;
        ASSERT_TRUE(WorldHasBody(scene->m_world, heavy)) << i;
    }

    // Onto a lighter box: the box goes, the bomb stays.
    qxBody* light = AddBox(qxVec2(30.0f, 0.5f), 0.5f, 1.0f);
    scene->LaunchBomb(qxVec2(30.0f, 1.0f + 0.3f - 0.005f), qxVec2(0.0f, -1.0f));
    bomb = scene->m_bombBody;
    Step();
    EXPECT_FALSE(WorldHasBody(scene->m_world, light));
    EXPECT_TRUE(WorldHasBody(scene->m_world, bomb));
    EXPECT_EQ(scene->m_bombBody, bomb);
}

TEST_F(CollisionProcessingFixture, FallingPileEndsWithFewBodiesAndNoLines)
{
    // A fixed draw of the positions, so the pile is the same every run.
    RandomSeed(1);
    Rebuild();
    Step(600);
    int dynamic = 0;
    for (qxBody* b : Bodies())
    {
        dynamic += b->GetType() == dynamicBody ? 1 : 0;
    }
    EXPECT_GE(dynamic, 1);
    EXPECT_LT(dynamic, 6);
    EXPECT_TRUE(recorder.lines.empty());
}
