#include "scenes/TimeOfImpact.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

using TimeOfImpactFixture = SceneFixture<TimeOfImpact>;

// The scene's two sweeps, as it gives them.
void SceneSweeps(qxSweep* a, qxSweep* b)
{
    a->localCenter.SetZero();
    a->center0.Set(24.0f, -60.0f);
    a->center = a->center0;
    a->angle0 = 2.95f;
    a->angle = 2.95f;
    a->alpha0 = 0.0f;
    b->localCenter.SetZero();
    b->center0.Set(53.474274f, -50.252514f);
    b->angle0 = 513.36676f;
    b->center.Set(54.595478f, -51.083473f);
    b->angle = 513.6278f;
    b->alpha0 = 0.0f;
}

// Gap between the two boxes' cores (skins left out) with both sweeps at fraction t.
float CoreGapAt(const TimeOfImpact& scene, float t)
{
    qxSweep a, b;
    SceneSweeps(&a, &b);
    qxDistanceInput input;
    input.proxyA.Set(&scene.m_shapeA, 0);
    input.proxyB.Set(&scene.m_shapeB, 0);
    a.GetTransform(&input.transformA, t);
    b.GetTransform(&input.transformB, t);
    input.useRadii = false;
    qxSimplexCache cache;
    cache.count = 0;
    qxDistanceOutput output;
    qxDistance(&output, &cache, &input);
    return output.distance;
}

} // namespace

TEST_F(TimeOfImpactFixture, HoldsTheTwoBoxesAndNoBodies)
{
    EXPECT_EQ(scene->m_world->GetBodyCount(), 1);
    struct Case
    {
        const qxPolygonShape* shape;
        float hx, hy;
    };
    for (const Case& c : {Case{&scene->m_shapeA, 25.0f, 5.0f}, Case{&scene->m_shapeB, 2.5f, 2.5f}})
    {
        ASSERT_EQ(c.shape->m_count, 4);
        EXPECT_EQ(c.shape->m_vertices[0].x, -c.hx);
        EXPECT_EQ(c.shape->m_vertices[0].y, -c.hy);
        EXPECT_EQ(c.shape->m_vertices[2].x, c.hx);
        EXPECT_EQ(c.shape->m_vertices[2].y, c.hy);
    }
}

TEST_F(TimeOfImpactFixture, ShowsTheImpactTimeAndTheLargestIterationCounts)
{
    Step();
    ASSERT_EQ(recorder.lines.size(), 2u);

    float t = -1.0f;
    ASSERT_EQ(sscanf(recorder.lines[0].text.c_str(), "toi = %f", &t), 1) << recorder.lines[0].text;
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
    EXPECT_EQ(recorder.lines[0].x, 5);
    EXPECT_EQ(recorder.lines[0].y, 30);

    // The same call made here gives the same value, written with %g.
    qxTOIInput input;
    input.proxyA.Set(&scene->m_shapeA, 0);
    input.proxyB.Set(&scene->m_shapeB, 0);
    SceneSweeps(&input.sweepA, &input.sweepB);
    input.tMax = 1.0f;
    qxTOIOutput output;
    qxTimeOfImpact(&output, &input);
    EXPECT_EQ(output.state, qxTOIOutput::toiSeparated);
    char text[64];
    snprintf(text, sizeof(text), "toi = %g", output.t);
    EXPECT_EQ(recorder.lines[0].text, text);

    // The engine's counters only grow, and this call already ran, so the frame shows them as they are now.
    EXPECT_GE(qx_toiMaxIters, 1);
    snprintf(text, sizeof(text), "max toi iters = %d, max root iters = %d", qx_toiMaxIters, qx_toiMaxRootIters);
    EXPECT_EQ(recorder.lines[1].text, text);
    EXPECT_EQ(recorder.lines[1].y, 45);
}

TEST_F(TimeOfImpactFixture, TheBoxesStayApartOverTheWholeSweepSoTheTimeIsTheEnd)
{
    Step();
    EXPECT_EQ(recorder.lines[0].text, "toi = 1");

    // Two polygon skins of 0.01 make a target separation of 0.005; the small box passes the long one's corner
    // several units away at every fraction of the sweep, so no impact time exists before its end.
    const float target = 0.005f;
    const float tolerance = 0.00125f;
    float closest = qx_maxFloat;
    for (int i = 0; i <= 1000; ++i)
    {
        closest = qxMin(closest, CoreGapAt(*scene, static_cast<float>(i) / 1000.0f));
    }
    EXPECT_GT(closest, target + tolerance);
    EXPECT_GT(closest, 6.0f);
    EXPECT_LT(closest, 8.0f);
}

TEST_F(TimeOfImpactFixture, PausedTheNoticeComesFirstAndTheValueStays)
{
    Step();
    const std::string running = recorder.lines[0].text;

    settings.paused = 1;
    Step(3);
    ASSERT_EQ(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines[0].text, "****PAUSED****");
    EXPECT_EQ(recorder.lines[1].text, running);
    EXPECT_EQ(recorder.lines[1].y, 45);
    EXPECT_EQ(recorder.lines[2].y, 60);
}
