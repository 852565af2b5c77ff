#include "scenes/DistanceTest.h"

#include "PoseKeyChecks.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

class DistanceTestFixture : public SceneFixture<DistanceTest>
{
protected:
    // The distance the last frame showed, read back from its text.
    float ShownDistance()
    {
        EXPECT_GE(recorder.lines.size(), 2u);
        float d = -1.0f;
        EXPECT_EQ(sscanf(recorder.lines[recorder.lines.size() - 2].text.c_str(), "distance = %f", &d), 1);
        return d;
    }

    // Puts box B at a pose and lets the scene rebuild its transform through a key it does not handle.
    void PlaceB(const qxVec2& position, float angle)
    {
        scene->m_positionB = position;
        scene->m_angleB = angle;
        scene->Keyboard('x');
    }
};

} // namespace

TEST_F(DistanceTestFixture, StartsJustApartAndShowsDistanceAndIterations)
{
    EXPECT_EQ(scene->m_transformA.position.y, -0.2f);
    EXPECT_EQ(scene->m_transformA.rotation.cosine, 1.0f);
    EXPECT_EQ(scene->m_polygonA.m_vertices[2].x, 10.0f);
    EXPECT_EQ(scene->m_polygonA.m_vertices[2].y, 0.2f);
    EXPECT_EQ(scene->m_polygonB.m_vertices[2].x, 2.0f);
    EXPECT_EQ(scene->m_polygonB.m_vertices[2].y, 0.1f);

    Step();
    ASSERT_EQ(recorder.lines.size(), 2u);
    const float d = ShownDistance();
    EXPECT_GT(d, 0.0f);
    EXPECT_LT(d, 0.2f);

    qxDistanceInput input;
    input.proxyA.Set(&scene->m_polygonA, 0);
    input.proxyB.Set(&scene->m_polygonB, 0);
    input.transformA = scene->m_transformA;
    input.transformB = scene->m_transformB;
    input.useRadii = true;
    qxSimplexCache cache;
    cache.count = 0;
    qxDistanceOutput output;
    qxDistance(&output, &cache, &input);
    char text[64];
    snprintf(text, sizeof(text), "distance = %g", output.distance);
    EXPECT_EQ(recorder.lines[0].text, text);
    snprintf(text, sizeof(text), "iterations = %d", output.iterations);
    EXPECT_EQ(recorder.lines[1].text, text);
    EXPECT_EQ(recorder.lines[0].y, 30);
    EXPECT_EQ(recorder.lines[1].y, 45);
}

TEST_F(DistanceTestFixture, MovingLeftBringsTheDistanceToZero)
{
    Step();
    float previous = ShownDistance();
    int presses = 0;
    while (previous > 0.0f && presses < 60)
    {
        scene->Keyboard('a');
        ++presses;
        Step();
        const float d = ShownDistance();
        EXPECT_LE(d, previous) << presses;
        previous = d;
    }
    EXPECT_EQ(recorder.lines[0].text, "distance = 0");
    // B tilts down to the right: its lower right corner, 0.015 above A's top and so within the skins, must pass
    // over A's end at x = 10, four units left of where it starts.
    EXPECT_GE(presses, 35);
    EXPECT_LE(presses, 41);
    // Further left B lies over A and the two still touch.
    for (int i = 0; i < 20; ++i)
    {
        scene->Keyboard('a');
    }
    Step();
    EXPECT_EQ(recorder.lines[0].text, "distance = 0");
}

TEST_F(DistanceTestFixture, DistancesMatchTheGeometry)
{
    // A spans x in [-10, 10], y in [-0.4, 0]; B is 4 by 0.2. Each polygon carries a skin of 0.01.
    struct Case
    {
        qxVec2 position;
        float angle;
        float distance;
    };
    const Case cases[] = {
        {qxVec2(0.0f, 5.0f), 0.0f, 5.0f - 0.1f - 0.02f},            // straight above
        {qxVec2(0.0f, -3.0f), 0.0f, 3.0f - 0.4f - 0.1f - 0.02f},    // straight below
        {qxVec2(15.0f, -0.2f), 0.0f, 15.0f - 10.0f - 2.0f - 0.02f}, // beside, end to end
        {qxVec2(0.0f, 5.0f), 0.5f * qx_pi, 5.0f - 2.0f - 0.02f},    // standing upright above
        {qxVec2(15.0f, 4.1f), 0.0f, 5.0f - 0.02f},                  // corner to corner: a 3-4-5 triangle
        {qxVec2(0.0f, 0.0f), 0.0f, 0.0f},                           // overlapping
    };
    for (const Case& c : cases)
    {
        PlaceB(c.position, c.angle);
        Step();
        EXPECT_NEAR(ShownDistance(), c.distance, 2e-5f) << c.position.x << ", " << c.position.y;
    }
}

TEST_F(DistanceTestFixture, KeysMoveAndTurnTheSecondBoxAndEveryKeyRebuildsItsTransform)
{
    ExpectPoseKeysSteerB<DistanceTest>();
}

TEST_F(DistanceTestFixture, TheHarnessTextComesFirst)
{
    settings.paused = 1;
    settings.showStatistics = 1;
    Step();
    ASSERT_EQ(recorder.lines.size(), 5u);
    EXPECT_EQ(recorder.lines[0].text, "****PAUSED****");
    EXPECT_EQ(recorder.lines[1].text.rfind("bodies/contacts/joints = ", 0), 0u);
    EXPECT_EQ(recorder.lines[3].text.rfind("distance = ", 0), 0u);
    EXPECT_EQ(recorder.lines[4].text.rfind("iterations = ", 0), 0u);
    EXPECT_EQ(recorder.lines[4].y, 30 + 4 * 15);
}
