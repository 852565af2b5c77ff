#include "scenes/framework/Test.h"
#include "scenes/ContinuousTest.h"

#include "CounterLines.h"
#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{

using ContinuousFixture = SceneFixture<ContinuousTest>;

// The lowest point of the bar's box in world coordinates.
float LowestPoint(const qxBody* body)
{
    const qxPolygonShape* box = static_cast<const qxPolygonShape*>(body->GetFixtureList()->GetShape());
    float lowest = qx_maxFloat;
    for (int i = 0; i < box->m_count; ++i)
    {
        lowest = std::fmin(lowest, body->GetWorldPoint(box->m_vertices[i]).y);
    }
    return lowest;
}

// Whether the whole bar is within the edge's span, so that it has the edge below it.
bool OverTheEdge(const qxBody* body)
{
    const qxPolygonShape* box = static_cast<const qxPolygonShape*>(body->GetFixtureList()->GetShape());
    for (int i = 0; i < box->m_count; ++i)
    {
        if (std::fabs(body->GetWorldPoint(box->m_vertices[i]).x) >= 10.0f)
        {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(ContinuousFixture, BuildsEdgePostAndAFastSpinningBar)
{
    qxBody* ground = FirstStaticBodyWithFixtures(scene->m_world);
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->GetFixtureCount(), 2);
    // Newest first: the post, then the edge.
    const qxFixture* post = ground->GetFixtureList();
    ASSERT_EQ(post->GetShape()->GetType(), qxShape::polygon);
    const qxPolygonShape* box = static_cast<const qxPolygonShape*>(post->GetShape());
    EXPECT_EQ(box->m_centroid.x, 0.5f);
    EXPECT_EQ(box->m_centroid.y, 1.0f);
    EXPECT_EQ(box->m_vertices[0].x, 0.3f);
    EXPECT_EQ(box->m_vertices[0].y, 0.0f);
    EXPECT_EQ(box->m_vertices[2].x, 0.7f);
    EXPECT_EQ(box->m_vertices[2].y, 2.0f);
    const qxEdgeShape* edge = static_cast<const qxEdgeShape*>(post->GetNext()->GetShape());
    EXPECT_EQ(edge->m_vertex1.x, -10.0f);
    EXPECT_EQ(edge->m_vertex2.x, 10.0f);

    qxBody* bar = scene->m_body;
    EXPECT_EQ(bar->GetType(), dynamicBody);
    EXPECT_FALSE(bar->IsBullet());
    EXPECT_EQ(bar->GetPosition().x, 0.0f);
    EXPECT_EQ(bar->GetPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(bar->GetMass(), 4.0f * 0.2f);
    EXPECT_EQ(bar->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(bar->GetLinearVelocity().y, -100.0f);
    EXPECT_EQ(bar->GetAngularVelocity(), scene->m_angularVelocity);
}

TEST(ContinuousTestSpin, IsOneDrawFromTheSharedGenerator)
{
    RandomSeed(4242);
    const float r = static_cast<float>(RandomNext() & 0x7FFF) / 32767.0f;
    RandomSeed(4242);
    ContinuousTest scene;
    EXPECT_EQ(scene.m_angularVelocity, 100.0f * r + -50.0f);
    EXPECT_GE(scene.m_angularVelocity, -50.0f);
    EXPECT_LE(scene.m_angularVelocity, 50.0f);
}

TEST_F(ContinuousFixture, CounterLinesFollowTheCountersAndAccumulate)
{
    ResetCollisionCounters();
    int lastToiCalls = 0;
    bool sawNone = false, sawBoth = false;
    for (int i = 0; i < 120; ++i)
    {
        Step();
        const std::vector<std::string> expected = ExpectedCounterLines();
        // Nothing at all is written while the bar is still falling free.
        ExpectOverlay(expected);
        sawNone = sawNone || expected.empty();
        sawBoth = sawBoth || expected.size() == 3;
        // Never reset by this scene.
        EXPECT_GE(qx_toiCalls, lastToiCalls) << i;
        lastToiCalls = qx_toiCalls;
    }
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(sawBoth);
    EXPECT_GT(qx_gjkCalls, 0);
    EXPECT_GT(qx_toiCalls, 0);
}

TEST_F(ContinuousFixture, BarThrownAtAHundredNeverPassesThroughTheEdge)
{
    // Several spins, each from its own draw of the generator. Most throws glance off the post or the edge and
    // slide off the edge's end, which is fair; passing through the edge is not.
    int resting = 0;
    for (unsigned seed : {1u, 7u, 99u, 1234u, 31337u, 424242u, 5u, 6u, 8u, 9u, 10u, 11u})
    {
        RandomSeed(seed);
        Rebuild();
        for (int i = 0; i < 600; ++i)
        {
            Step();
            const qxBody* bar = scene->m_body;
            if (OverTheEdge(bar))
            {
                // Never more than the contact tolerance below the bare edge, let alone through it.
                ASSERT_GT(LowestPoint(bar), -qx_linearTolerance) << seed << " step " << i;
            }
        }
        const qxBody* bar = scene->m_body;
        if (OverTheEdge(bar))
        {
            // Come to rest on the edge, or propped against the post.
            ++resting;
            EXPECT_LT(bar->GetLinearVelocity().Length(), 0.05f) << seed;
            EXPECT_LT(std::fabs(bar->GetAngularVelocity()), 0.05f) << seed;
            EXPECT_LT(bar->GetPosition().y, 2.2f) << seed;
        }
    }
    EXPECT_GE(resting, 2);
}

TEST_F(ContinuousFixture, WithoutTimeOfImpactTheSameThrowGoesThrough)
{
    // The check above would see it: a step of 1/60 s carries the bar 1.7 m, far more than its thickness.
    settings.continuousCollision = 0;
    bool through = false;
    for (unsigned seed : {7u, 99u})
    {
        RandomSeed(seed);
        Rebuild();
        for (int i = 0; i < 60; ++i)
        {
            Step();
            through = through || (OverTheEdge(scene->m_body) && LowestPoint(scene->m_body) < -qx_linearTolerance);
        }
    }
    EXPECT_TRUE(through);
}
