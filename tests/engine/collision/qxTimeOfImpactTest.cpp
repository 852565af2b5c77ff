#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

qxSweep MakeSweep(qxVec2 c0, float a0, qxVec2 c, float a)
{
    qxSweep sweep;
    sweep.localCenter.SetZero();
    sweep.center0 = c0;
    sweep.center = c;
    sweep.angle0 = a0;
    sweep.angle = a;
    sweep.alpha0 = 0.0f;
    return sweep;
}

qxSweep Still(qxVec2 c, float a = 0.0f)
{
    return MakeSweep(c, a, c, a);
}

qxTOIOutput RunTOI(const qxShape& a, const qxSweep& sweepA, const qxShape& b, const qxSweep& sweepB, float tMax = 1.0f)
{
    qxTOIInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    input.sweepA = sweepA;
    input.sweepB = sweepB;
    input.tMax = tMax;
    qxTOIOutput output;
    qxTimeOfImpact(&output, &input);
    return output;
}

// Distance between the cores (radii not included) at fraction t of the two sweeps.
float CoreDistanceAt(const qxShape& a, const qxSweep& sweepA, const qxShape& b, const qxSweep& sweepB, float t)
{
    qxDistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    sweepA.GetTransform(&input.transformA, t);
    sweepB.GetTransform(&input.transformB, t);
    input.useRadii = false;
    qxSimplexCache cache;
    cache.count = 0;
    qxDistanceOutput output;
    qxDistance(&output, &cache, &input);
    return output.distance;
}

qxPolygonShape MakeBox(float hx, float hy)
{
    qxPolygonShape box;
    box.SetAsBox(hx, hy);
    return box;
}

qxCircleShape MakeCircle(float radius)
{
    qxCircleShape circle;
    circle.m_radius = radius;
    return circle;
}

const float kTolerance = 0.25f * qx_linearTolerance;

} // namespace

TEST(TimeOfImpact, OverlappedSeparatedAndTouchingOutcomes)
{
    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    qxSweep fixed = Still(qxVec2(0.0f, 0.0f));

    struct Case
    {
        const char* name;
        qxSweep sweepB;
        float tMax;
        qxTOIOutput::State state;
        float t; // exact expectation, or negative when only the touching check applies
    };
    const Case cases[] = {
        {"overlapping at the start", MakeSweep(qxVec2(0.5f, 0.2f), 0.0f, qxVec2(5.0f, 0.0f), 0.0f), 1.0f,
         qxTOIOutput::toiOverlapped, 0.0f},
        {"moving apart", MakeSweep(qxVec2(2.0f, 0.0f), 0.0f, qxVec2(5.0f, 1.0f), 0.3f), 1.0f, qxTOIOutput::toiSeparated,
         1.0f},
        {"passing by", MakeSweep(qxVec2(-3.0f, 2.0f), 0.0f, qxVec2(3.0f, 2.0f), 0.0f), 1.0f, qxTOIOutput::toiSeparated,
         1.0f},
        {"stopping short of tMax", MakeSweep(qxVec2(3.0f, 0.0f), 0.0f, qxVec2(-1.0f, 0.0f), 0.0f), 0.2f,
         qxTOIOutput::toiSeparated, 0.2f},
        {"already within the target", MakeSweep(qxVec2(1.005f, 0.0f), 0.0f, qxVec2(3.0f, 0.0f), 0.0f), 1.0f,
         qxTOIOutput::toiTouching, 0.0f},
        {"head on", MakeSweep(qxVec2(3.0f, 0.0f), 0.0f, qxVec2(-1.0f, 0.0f), 0.0f), 1.0f, qxTOIOutput::toiTouching,
         -1.0f},
        {"spinning in", MakeSweep(qxVec2(3.0f, 0.5f), 0.0f, qxVec2(0.5f, 0.1f), 2.0f), 1.0f, qxTOIOutput::toiTouching,
         -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxTOIOutput out = RunTOI(box, fixed, box, c.sweepB, c.tMax);
        EXPECT_EQ(out.state, c.state);
        if (c.t >= 0.0f)
        {
            EXPECT_EQ(out.t, c.t);
        }
        if (out.state == qxTOIOutput::toiTouching)
        {
            // Two polygon skins: target = max(0.005, 0.02 - 0.015) = 0.005.
            float d = CoreDistanceAt(box, fixed, box, c.sweepB, out.t);
            EXPECT_NEAR(d, 0.005f, kTolerance);
        }
    }
}

TEST(TimeOfImpact, HeadOnBoxesMatchTheClosedForm)
{
    // B's left face starts 2 from A's right face and closes at 4 per unit of t, stopping at the target gap.
    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    qxSweep sweepB = MakeSweep(qxVec2(3.0f, 0.0f), 0.0f, qxVec2(-1.0f, 0.0f), 0.0f);
    qxTOIOutput out = RunTOI(box, Still(qxVec2(0.0f, 0.0f)), box, sweepB);
    ASSERT_EQ(out.state, qxTOIOutput::toiTouching);
    EXPECT_NEAR(out.t, (2.0f - 0.005f) / 4.0f, kTolerance / 4.0f);
}

TEST(TimeOfImpact, CirclesAimForTheirRadiiLessTheSlop)
{
    // Target = max(0.005, 1 - 0.015) = 0.985 between the centres of two circles of radius 0.5.
    qxCircleShape circle = MakeCircle(0.5f);
    qxSweep sweepB = MakeSweep(qxVec2(4.0f, 0.0f), 0.0f, qxVec2(0.0f, 0.0f), 0.0f);
    qxTOIOutput out = RunTOI(circle, Still(qxVec2(0.0f, 0.0f)), circle, sweepB);
    ASSERT_EQ(out.state, qxTOIOutput::toiTouching);
    float d = CoreDistanceAt(circle, Still(qxVec2(0.0f, 0.0f)), circle, sweepB, out.t);
    EXPECT_NEAR(d, 0.985f, kTolerance);
    EXPECT_NEAR(out.t, (4.0f - 0.985f) / 4.0f, kTolerance / 4.0f);
}

TEST(TimeOfImpact, FastSmallBoxIsCaughtBeforeTheWall)
{
    // A 0.1 box crossing a 0.2 thick wall in one step would tunnel without time of impact.
    qxPolygonShape wall = MakeBox(0.1f, 5.0f);
    qxPolygonShape bullet = MakeBox(0.05f, 0.05f);
    qxSweep wallSweep = Still(qxVec2(0.0f, 0.0f));
    qxSweep bulletSweep = MakeSweep(qxVec2(-20.0f, 0.3f), 0.0f, qxVec2(20.0f, -0.2f), 1.0f);

    qxTOIOutput out = RunTOI(wall, wallSweep, bullet, bulletSweep);
    ASSERT_EQ(out.state, qxTOIOutput::toiTouching);
    EXPECT_GT(out.t, 0.0f);
    EXPECT_LT(out.t, 0.5f);

    qxTransform xf;
    bulletSweep.GetTransform(&xf, out.t);
    EXPECT_LT(xf.position.x, -0.1f); // still on the near side of the wall
    EXPECT_NEAR(CoreDistanceAt(wall, wallSweep, bullet, bulletSweep, out.t), 0.005f, kTolerance);

    // Just before that time the two are still clearly apart.
    EXPECT_GT(CoreDistanceAt(wall, wallSweep, bullet, bulletSweep, 0.99f * out.t), 0.005f);
}

TEST(TimeOfImpact, FullTurnsGiveTheSameTimeAsReducedAngles)
{
    const float twoPi = 6.2831855f;
    qxPolygonShape stick = MakeBox(1.5f, 0.05f);
    qxPolygonShape box = MakeBox(0.3f, 0.3f);

    qxSweep boxSweep = Still(qxVec2(1.5f, 0.0f));
    // The stick turns by -1.5 about its centre at the origin, sweeping down onto the box.
    qxSweep reduced = MakeSweep(qxVec2(0.0f, 0.0f), 1.5f, qxVec2(0.0f, 0.0f), 0.0f);
    qxTOIOutput base = RunTOI(stick, reduced, box, boxSweep);
    ASSERT_EQ(base.state, qxTOIOutput::toiTouching);

    // 1.5 and 0 plus up to two turns are exact floats, and removing the turns again is exact, so the
    // answer must be bit for bit the one of the reduced angles.
    const int32 exactTurns[] = {1, -1, 2, -2};
    for (int32 k : exactTurns)
    {
        SCOPED_TRACE(k);
        float shift = static_cast<float>(k) * twoPi;
        qxSweep wound = MakeSweep(qxVec2(0.0f, 0.0f), 1.5f + shift, qxVec2(0.0f, 0.0f), 0.0f + shift);
        qxTOIOutput out = RunTOI(stick, wound, box, boxSweep);
        EXPECT_EQ(out.state, qxTOIOutput::toiTouching);
        EXPECT_EQ(out.t, base.t);
    }

    // Many turns: the wound angles carry the rounding of their larger magnitude, nothing more.
    const int32 manyTurns[] = {7, -30, 160};
    for (int32 k : manyTurns)
    {
        SCOPED_TRACE(k);
        float shift = static_cast<float>(k) * twoPi;
        qxSweep wound = MakeSweep(qxVec2(0.0f, 0.0f), 1.5f + shift, qxVec2(0.0f, 0.0f), 0.0f + shift);
        qxTOIOutput out = RunTOI(stick, wound, box, boxSweep);
        EXPECT_EQ(out.state, qxTOIOutput::toiTouching);
        EXPECT_NEAR(out.t, base.t, 2.0e-4f);
    }

    // B's sweep is normalized as well: a bar spins into the resting stick.
    qxPolygonShape bar = MakeBox(0.6f, 0.1f);
    qxSweep stickStill = Still(qxVec2(0.0f, 0.0f), 0.3f);
    qxSweep spinB = MakeSweep(qxVec2(1.5f, 0.0f), 0.0f, qxVec2(1.5f, 0.0f), 1.5f);
    qxTOIOutput spun = RunTOI(stick, stickStill, bar, spinB);
    ASSERT_EQ(spun.state, qxTOIOutput::toiTouching);
    qxSweep spinBWound = MakeSweep(qxVec2(1.5f, 0.0f), -twoPi, qxVec2(1.5f, 0.0f), -twoPi + 1.5f);
    qxTOIOutput spunWound = RunTOI(stick, stickStill, bar, spinBWound);
    EXPECT_EQ(spunWound.state, qxTOIOutput::toiTouching);
    EXPECT_EQ(spunWound.t, spun.t);
}

TEST(TimeOfImpact, TouchingResultsSitOnTheTarget)
{
    // A spread of rotating approaches: every touching answer leaves the cores at the target distance.
    qxPolygonShape a = MakeBox(0.5f, 0.25f);
    qxVec2 triangle[3] = {qxVec2(-0.4f, -0.3f), qxVec2(0.5f, -0.2f), qxVec2(0.0f, 0.6f)};
    qxPolygonShape b;
    b.Set(triangle, 3);
    int32 touching = 0;
    for (int32 i = 0; i < 24; ++i)
    {
        SCOPED_TRACE(i);
        float phase = 0.2617994f * static_cast<float>(i);
        qxSweep sweepA = MakeSweep(qxVec2(0.0f, 0.0f), phase, qxVec2(0.3f, -0.2f), phase + 0.7f);
        qxSweep sweepB = MakeSweep(qxVec2(3.0f * qxCos(phase), 3.0f * qxSin(phase)), -phase,
                                   qxVec2(-0.5f * qxCos(phase), 0.2f), -phase + 2.5f);
        qxTOIOutput out = RunTOI(a, sweepA, b, sweepB);
        ASSERT_NE(out.state, qxTOIOutput::toiNone);
        EXPECT_GE(out.t, 0.0f);
        EXPECT_LE(out.t, 1.0f);
        if (out.state == qxTOIOutput::toiTouching)
        {
            ++touching;
            EXPECT_NEAR(CoreDistanceAt(a, sweepA, b, sweepB, out.t), 0.005f, kTolerance);
        }
    }
    EXPECT_GT(touching, 12);
}

TEST(TimeOfImpact, CountersRecordEveryCall)
{
    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    int32 calls = qx_toiCalls;
    int32 iters = qx_toiIters;
    int32 rootIters = qx_toiRootIters;

    RunTOI(box, Still(qxVec2(0.0f, 0.0f)), box, Still(qxVec2(0.2f, 0.0f)));
    EXPECT_EQ(qx_toiCalls, calls + 1);
    EXPECT_EQ(qx_toiIters, iters); // an overlap at the start counts no iteration

    RunTOI(box, Still(qxVec2(0.0f, 0.0f)), box, MakeSweep(qxVec2(3.0f, 0.0f), 0.0f, qxVec2(-1.0f, 0.0f), 0.0f));
    EXPECT_EQ(qx_toiCalls, calls + 2);
    EXPECT_GT(qx_toiIters, iters);
    EXPECT_GT(qx_toiRootIters, rootIters);
    EXPECT_GE(qx_toiMaxIters, 1);
    EXPECT_LE(qx_toiMaxIters, 20);
    EXPECT_GE(qx_toiMaxRootIters, 1);
    EXPECT_LE(qx_toiMaxRootIters, 50);
}

// A long run must not overflow the work counters: they stop at the largest int32 and never turn negative.
TEST(TimeOfImpact, CountersStopAtTheLargestInt32)
{
    int32* counters[] = {&qx_toiCalls, &qx_toiIters, &qx_toiRootIters, &qx_gjkCalls, &qx_gjkIters};
    const int32 counterCount = static_cast<int32>(sizeof(counters) / sizeof(counters[0]));
    int32 saved[counterCount];
    for (int32 i = 0; i < counterCount; ++i)
    {
        saved[i] = *counters[i];
        *counters[i] = INT32_MAX;
    }

    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    qxTOIOutput out =
        RunTOI(box, Still(qxVec2(0.0f, 0.0f)), box, MakeSweep(qxVec2(3.0f, 0.0f), 0.0f, qxVec2(-1.0f, 0.0f), 0.0f));
    EXPECT_EQ(out.state, qxTOIOutput::toiTouching);
    for (int32 i = 0; i < counterCount; ++i)
    {
        EXPECT_EQ(*counters[i], INT32_MAX) << "counter " << i;
        *counters[i] = saved[i];
    }
}

TEST(SeparationFunction, AxisKindFollowsTheCache)
{
    qxPolygonShape box = MakeBox(0.5f, 0.5f);
    qxDistanceProxy proxyA, proxyB;
    proxyA.Set(&box, 0);
    proxyB.Set(&box, 0);
    qxSweep sweepA = Still(qxVec2(0.0f, 0.0f));
    qxSweep sweepB = Still(qxVec2(3.0f, 0.0f));

    struct Case
    {
        const char* name;
        uint16 count;
        uint8 indexA[2];
        uint8 indexB[2];
        qxSeparationFunction::Type type;
        float separation;
    };
    const Case cases[] = {
        // A's vertex 1 (0.5,-0.5) to B's vertex 0 (2.5,-0.5).
        {"one point each", 1, {1, 0}, {0, 0}, qxSeparationFunction::points, 2.0f},
        // B's left face (vertices 3 and 0) against A's vertex 1.
        {"face on B", 2, {1, 1}, {3, 0}, qxSeparationFunction::faceB, 2.0f},
        // A's right face (vertices 1 and 2) against B's vertex 0.
        {"face on A", 2, {1, 2}, {0, 0}, qxSeparationFunction::faceA, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxSimplexCache cache;
        cache.metric = 0.0f;
        cache.count = c.count;
        cache.indexA[0] = c.indexA[0];
        cache.indexA[1] = c.indexA[1];
        cache.indexB[0] = c.indexB[0];
        cache.indexB[1] = c.indexB[1];
        qxSeparationFunction fcn;
        float s = fcn.Initialize(&cache, &proxyA, sweepA, &proxyB, sweepB, 0.0f);
        EXPECT_EQ(fcn.m_type, c.type);
        EXPECT_FLOAT_EQ(s, c.separation);

        int32 indexA, indexB;
        float minSeparation = fcn.FindMinSeparation(&indexA, &indexB, 0.0f);
        EXPECT_FLOAT_EQ(minSeparation, 2.0f);
        EXPECT_EQ(indexA == -1, c.type == qxSeparationFunction::faceA);
        EXPECT_EQ(indexB == -1, c.type == qxSeparationFunction::faceB);
        EXPECT_FLOAT_EQ(fcn.Evaluate(indexA, indexB, 0.0f), minSeparation);
    }
}
