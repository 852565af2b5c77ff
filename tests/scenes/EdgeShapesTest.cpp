#include "scenes/EdgeShapes.h"

#include "DropChecks.h"
#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

class EdgeShapesFixture : public SceneFixture<EdgeShapes>
{
protected:
    void Drop(const char* keys)
    {
        for (const char* k = keys; *k != '\0'; ++k)
        {
            scene->Keyboard(static_cast<unsigned char>(*k));
        }
    }
};

// Height of the wavy ground at x.
float GroundHeight(float x)
{
    return 2.0f * qxCos(x / 10.0f * qx_pi);
}

} // namespace

TEST_F(EdgeShapesFixture, GroundIsEightyEdgesAlongACosine)
{
    qxBody* ground = FirstStaticBodyWithFixtures(scene->m_world);
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->GetFixtureCount(), 80);

    // Newest first: walk the list back to front to see the edges in the order they were made.
    std::vector<const qxEdgeShape*> edges;
    for (const qxFixture* f = ground->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        ASSERT_EQ(f->GetType(), qxShape::edge);
        EXPECT_EQ(f->GetDensity(), 0.0f);
        edges.insert(edges.begin(), static_cast<const qxEdgeShape*>(f->GetShape()));
    }
    EXPECT_EQ(edges.front()->m_vertex1.x, -20.0f);
    EXPECT_EQ(edges.front()->m_vertex1.y, 2.0f);
    EXPECT_EQ(edges.back()->m_vertex2.x, 20.0f);
    EXPECT_NEAR(edges.back()->m_vertex2.y, 2.0f, 1e-6f);
    float x = -20.0f;
    for (size_t i = 0; i < edges.size(); ++i)
    {
        EXPECT_EQ(edges[i]->m_vertex1.x, x) << i;
        EXPECT_EQ(edges[i]->m_vertex1.y, GroundHeight(x)) << i;
        x += 0.5f;
        EXPECT_EQ(edges[i]->m_vertex2.x, x) << i;
        EXPECT_EQ(edges[i]->m_vertex2.y, GroundHeight(x)) << i;
    }
    // Troughs at x = -10 and 10, a crest at 0.
    EXPECT_EQ(edges[40]->m_vertex1.y, 2.0f);
    EXPECT_EQ(edges[20]->m_vertex1.y, -2.0f);
}

TEST_F(EdgeShapesFixture, OverlayTellsTheKeys)
{
    Step();
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"Press 1-5 to drop stuff"});
    EXPECT_EQ(recorder.lines[0].y, 30);
    settings.paused = 1;
    Step();
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"****PAUSED****", "Press 1-5 to drop stuff"}));
    EXPECT_EQ(recorder.lines[1].y, 45);
}

TEST_F(EdgeShapesFixture, EachKeyDropsItsShapeAsAHeavyDynamicBody)
{
    int slot = 0;
    for (const DropCase& c : k_dropCases)
    {
        qxBody* body = ExpectDroppedFromThreeDraws(scene.get(), c, 4242 + slot, slot, 10.0f, 20.0f, dynamicBody, 20.0f);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetUserData(), nullptr);
        ++slot;
    }
    // A disc of radius 0.5 and density 20.
    EXPECT_FLOAT_EQ(scene->m_bodies[4]->GetMass(), 20.0f * qx_pi * 0.25f);

    scene->Keyboard('d');
    EXPECT_EQ(scene->m_bodies[0], nullptr);
    EXPECT_NE(scene->m_bodies[1], nullptr);
    EXPECT_EQ(scene->m_world->GetBodyCount(), 2 + 4);
}

TEST_F(EdgeShapesFixture, DroppedShapesFallOntoTheWavyGroundAndSettle)
{
    RandomSeed(99);
    for (int i = 0; i < 4; ++i)
    {
        Drop("12345");
    }
    Step(900);

    for (int i = 0; i < 20; ++i)
    {
        const qxBody* body = scene->m_bodies[i];
        const qxVec2 p = body->GetWorldCenter();
        // On the ground, never through it: no point of the body lies more than the skins below the surface.
        EXPECT_LT(p.y, GroundHeight(p.x) + 4.0f) << i;
        const qxFixture* f = body->GetFixtureList();
        if (f->GetType() == qxShape::polygon)
        {
            const qxPolygonShape* polygon = static_cast<const qxPolygonShape*>(f->GetShape());
            for (int v = 0; v < polygon->m_count; ++v)
            {
                const qxVec2 w = body->GetWorldPoint(polygon->m_vertices[v]);
                EXPECT_GT(w.y, GroundHeight(w.x) - 0.05f) << i << " vertex " << v;
            }
        }
        else
        {
            EXPECT_GT(p.y - 0.5f, GroundHeight(p.x) - 0.05f) << i;
        }
        // At rest, or rolling slowly down a slope.
        EXPECT_LT(body->GetLinearVelocity().Length(), 1.0f) << i;
    }
}

TEST_F(EdgeShapesFixture, TheRayPointsDownAndStopsAtTheGround)
{
    // The scene's ray for angle a: 25 units from (0, 10), never upward.
    const qxVec2 start(0.0f, 10.0f);
    for (float angle : {0.5f * qx_pi, -0.5f * qx_pi, 1.5f * qx_pi})
    {
        EdgeShapesCallback callback;
        const qxVec2 end = start + qxVec2(25.0f * qxCos(angle), -25.0f * qxAbs(qxSin(angle)));
        scene->m_world->RayCast(&callback, start, end);
        ASSERT_NE(callback.m_fixture, nullptr);
        // Straight down onto the crest at x = 0, y = 2.
        EXPECT_NEAR(callback.m_point.x, 0.0f, 1e-5f);
        EXPECT_NEAR(callback.m_point.y, 2.0f, 1e-5f);
        // The crest is a vertex between two edges rising to it at a slope of about 0.05.
        EXPECT_GT(callback.m_normal.y, 0.998f);
        EXPECT_NEAR(callback.m_normal.Length(), 1.0f, 1e-5f);
    }

    // Over a full turn the ray ends at or below its start and, wherever the ground lies within reach, the callback
    // keeps the hit closest to the start.
    for (int i = 0; i < 720; ++i)
    {
        const float angle = 2.0f * qx_pi * static_cast<float>(i) / 720.0f;
        const qxVec2 end = start + qxVec2(25.0f * qxCos(angle), -25.0f * qxAbs(qxSin(angle)));
        EXPECT_LE(end.y, start.y);
        EdgeShapesCallback callback;
        scene->m_world->RayCast(&callback, start, end);
        const std::vector<RayHitRecord> hits = AllRayHits(scene->m_world, start, end);
        const RayHitRecord* nearest = ClosestRayHit(hits, [](const RayHitRecord&) { return true; });
        ASSERT_EQ(callback.m_fixture != nullptr, nearest != nullptr) << i;
        if (nearest != nullptr)
        {
            EXPECT_EQ(callback.m_fixture, nearest->fixture) << i;
            EXPECT_EQ(callback.m_point.x, nearest->point.x) << i;
            EXPECT_NEAR(callback.m_point.y, GroundHeight(callback.m_point.x), 0.02f) << i;
        }
    }
}

TEST_F(EdgeShapesFixture, TheRayStopsTurningWhilePaused)
{
    Step(2);
    const float twoSteps = 0.004363323f + 0.004363323f;
    EXPECT_EQ(scene->m_angle, twoSteps);
    settings.paused = 1;
    Step(30);
    EXPECT_EQ(scene->m_angle, twoSteps);
    settings.singleStep = 1;
    Step(3);
    EXPECT_EQ(scene->m_angle, twoSteps + 0.004363323f);
}
