#include "scenes/ConvexHull.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <algorithm>
#include <cstdlib>

namespace
{

using ConvexHullFixture = SceneFixture<ConvexHull>;

} // namespace

TEST_F(ConvexHullFixture, NoBodiesButTheHarnessGround)
{
    EXPECT_EQ(scene->m_world->GetBodyCount(), 1);
    EXPECT_FALSE(scene->m_autoRegenerate);
}

TEST_F(ConvexHullFixture, WritesItsLineAndNumbersEveryPoint)
{
    Step();
    ASSERT_EQ(recorder.lines.size(), 9u);
    EXPECT_FALSE(recorder.lines[0].world);
    EXPECT_EQ(recorder.lines[0].text, "Press g to generate a new random convex hull");
    EXPECT_EQ(recorder.lines[0].y, 30);
    for (int i = 0; i < 8; ++i)
    {
        const TextRecorder::Line& line = recorder.lines[1 + i];
        EXPECT_TRUE(line.world);
        EXPECT_EQ(line.text, std::to_string(i));
        EXPECT_EQ(line.pw, scene->m_hullPoints[i] + qxVec2(0.05f, 0.05f));
    }
}

// x first, then y, each ten times a signed draw, clamped to the square of side 16.
TEST_F(ConvexHullFixture, GenerateDrawsXThenYAndClampsToTheSquare)
{
    RandomSeed(3);
    qxVec2 expected[8];
    for (qxVec2& p : expected)
    {
        const float x = 10.0f * RandomSigned();
        const float y = 10.0f * RandomSigned();
        p.Set(qxClamp(x, -8.0f, 8.0f), qxClamp(y, -8.0f, 8.0f));
    }
    RandomSeed(3);
    scene->Keyboard('g');
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(scene->m_hullPoints[i], expected[i]) << i;
    }
}

// Over many sets, every point lies in the square and some on its border; the hull always has 3 to 8 vertices
// and every point lies inside it or on it.
TEST_F(ConvexHullFixture, HullHasThreeToEightVerticesAndHoldsEveryPoint)
{
    int onBorder = 0;
    for (int n = 0; n < 500; ++n)
    {
        scene->Keyboard('g');
        qxPolygonShape hull;
        hull.Set(scene->m_hullPoints, 8);
        EXPECT_GE(hull.m_count, 3);
        EXPECT_LE(hull.m_count, 8);
        qxTransform identity;
        identity.SetIdentity();
        for (const qxVec2& p : scene->m_hullPoints)
        {
            EXPECT_LE(qxAbs(p.x), 8.0f);
            EXPECT_LE(qxAbs(p.y), 8.0f);
            onBorder += (qxAbs(p.x) == 8.0f || qxAbs(p.y) == 8.0f) ? 1 : 0;
            // Inside or within rounding of an edge.
            for (int i = 0; i < hull.m_count; ++i)
            {
                EXPECT_LE(qxDot(hull.m_normals[i], p - hull.m_vertices[i]), 1.0e-4f);
            }
        }
    }
    // A fifth of the draws fall beyond 8 in each coordinate.
    EXPECT_GT(onBorder, 500);
}

// With 'a' the points change every frame, also while paused; 'a' again stops it.
TEST_F(ConvexHullFixture, AutoRegenerationRunsEveryFrameEvenPaused)
{
    qxVec2 before[8];
    std::copy(scene->m_hullPoints, scene->m_hullPoints + 8, before);
    Step();
    EXPECT_TRUE(std::equal(before, before + 8, scene->m_hullPoints));

    scene->Keyboard('a');
    settings.paused = 1;
    for (int frame = 0; frame < 3; ++frame)
    {
        std::copy(scene->m_hullPoints, scene->m_hullPoints + 8, before);
        Step();
        EXPECT_FALSE(std::equal(before, before + 8, scene->m_hullPoints)) << frame;
    }
    // The frame drew the points it started with, then made new ones.
    EXPECT_EQ(recorder.lines.back().pw, before[7] + qxVec2(0.05f, 0.05f));

    scene->Keyboard('a');
    std::copy(scene->m_hullPoints, scene->m_hullPoints + 8, before);
    Step();
    EXPECT_TRUE(std::equal(before, before + 8, scene->m_hullPoints));
}
