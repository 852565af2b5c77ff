#include "scenes/RayCast.h"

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

const qxVec2 k_rayStart(0.0f, 10.0f);

class RayCastFixture : public SceneFixture<RayCast>
{
protected:
    // Drops with every key of the string, in order.
    void Drop(const char* keys)
    {
        for (const char* k = keys; *k != '\0'; ++k)
        {
            scene->Keyboard(static_cast<unsigned char>(*k));
        }
    }

    // Drops `count` bodies of each key of the string, interleaved, from a fixed seed.
    void DropMany(const char* keys, int count)
    {
        RandomSeed(12345);
        for (int i = 0; i < count; ++i)
        {
            Drop(keys);
        }
    }

    // The scene's ray end for an angle.
    static qxVec2 RayEnd(float angle) { return k_rayStart + 11.0f * qxVec2(qxCos(angle), qxSin(angle)); }

    // Whether a fixture belongs to a body dropped with key '1'.
    static bool DroppedWithOne(const qxFixture* fixture)
    {
        const void* data = fixture->GetBody()->GetUserData();
        return data != nullptr && *static_cast<const int32*>(data) == 0;
    }

    int DroppedCount() const
    {
        int n = 0;
        for (const qxBody* body : scene->m_bodies)
        {
            n += body != nullptr ? 1 : 0;
        }
        return n;
    }
};

const int k_angleSamples = 720;

float SampleAngle(int i)
{
    return 2.0f * qx_pi * static_cast<float>(i) / static_cast<float>(k_angleSamples);
}

} // namespace

TEST_F(RayCastFixture, OverlayNamesTheModeAndMCyclesIt)
{
    const char* modes[] = {
        "Ray-cast mode: closest - find closest fixture along the ray",
        "Ray-cast mode: any - check for obstruction",
        "Ray-cast mode: multiple - gather multiple fixtures",
        "Ray-cast mode: closest - find closest fixture along the ray",
    };
    for (int i = 0; i < 4; ++i)
    {
        Step();
        EXPECT_EQ(recorder.Texts(),
                  (std::vector<std::string>{"Press 1-5 to drop stuff, m to change the mode", modes[i]}));
        EXPECT_EQ(recorder.lines[1].y, 45);
        EXPECT_EQ(scene->m_mode, static_cast<RayCast::Mode>(i % 3));
        scene->Keyboard('m');
    }

    settings.paused = 1;
    Step();
    ASSERT_EQ(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines[0].text, "****PAUSED****");
    EXPECT_EQ(recorder.lines[1].text, "Press 1-5 to drop stuff, m to change the mode");
    EXPECT_EQ(recorder.lines[2].y, 60);
}

TEST_F(RayCastFixture, BuildsTheGroundAndTheDropShapes)
{
    qxBody* ground = FirstStaticBodyWithFixtures(scene->m_world);
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->GetFixtureCount(), 1);
    const qxEdgeShape* edge = static_cast<const qxEdgeShape*>(ground->GetFixtureList()->GetShape());
    EXPECT_EQ(edge->m_vertex1.x, -40.0f);
    EXPECT_EQ(edge->m_vertex2.x, 40.0f);
    EXPECT_EQ(edge->m_vertex1.y, 0.0f);
    EXPECT_EQ(ground->GetFixtureList()->GetDensity(), 0.0f);

    const int counts[] = {3, 3, 8, 4};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(scene->m_polygons[k].m_count, counts[k]) << k;
    }
    // The triangles stand 1.5 tall on bases of 1 and 0.2; the octagon and the box are one unit across.
    EXPECT_NEAR(scene->m_polygons[0].m_centroid.y, 0.5f, 1e-6f);
    EXPECT_NEAR(scene->m_polygons[1].m_centroid.y, 0.5f, 1e-6f);
    EXPECT_NEAR(scene->m_polygons[2].m_centroid.x, 0.0f, 1e-6f);
    EXPECT_NEAR(scene->m_polygons[2].m_centroid.y, 0.5f, 1e-6f);
    qxMassData md;
    scene->m_polygons[2].ComputeMass(&md, 1.0f);
    // A regular octagon of side s has the area 2(1 + sqrt 2) s^2; here s = 2 * 0.20710677.
    const float side = 2.0f * 0.20710677f;
    EXPECT_NEAR(md.mass, 2.0f * (1.0f + std::sqrt(2.0f)) * side * side, 1e-5f);
    EXPECT_EQ(scene->m_polygons[3].m_vertices[2].x, 0.5f);
    EXPECT_EQ(scene->m_circle.m_radius, 0.5f);
    EXPECT_EQ(scene->m_mode, RayCast::closestMode);
    EXPECT_EQ(scene->m_angle, 0.0f);
    EXPECT_EQ(scene->m_bodyIndex, 0);
    EXPECT_EQ(DroppedCount(), 0);
}

TEST_F(RayCastFixture, EachKeyDropsItsShapeAsAStaticBodyFromThreeDraws)
{
    int slot = 0;
    for (const DropCase& c : k_dropCases)
    {
        qxBody* body = ExpectDroppedFromThreeDraws(scene.get(), c, 777 + slot, slot, 0.0f, 20.0f, staticBody, 0.0f);
        ASSERT_NE(body, nullptr);
        // The user data records the shape index, in the scene's own array.
        EXPECT_EQ(body->GetUserData(), scene->m_userData + slot);
        EXPECT_EQ(scene->m_userData[slot], c.key - '1');
        ++slot;
    }
}

TEST_F(RayCastFixture, DeleteRemovesTheLowestSlotAndTheRingReplacesTheOldest)
{
    RandomSeed(1);
    Drop("1234");
    scene->Keyboard('d');
    EXPECT_EQ(scene->m_bodies[0], nullptr);
    EXPECT_EQ(DroppedCount(), 3);
    scene->Keyboard('d');
    EXPECT_EQ(scene->m_bodies[1], nullptr);
    EXPECT_NE(scene->m_bodies[2], nullptr);
    EXPECT_EQ(scene->m_bodyIndex, 4);
    scene->Keyboard('d');
    scene->Keyboard('d');
    scene->Keyboard('d'); // nothing left: no effect
    EXPECT_EQ(DroppedCount(), 0);
    EXPECT_EQ(scene->m_world->GetBodyCount(), 2);

    Rebuild();
    RandomSeed(2);
    for (int i = 0; i < RayCast::k_maxBodies; ++i)
    {
        Drop("4");
    }
    EXPECT_EQ(scene->m_bodyIndex, 0);
    qxBody* second = scene->m_bodies[1];
    Drop("5");
    EXPECT_EQ(scene->m_bodyIndex, 1);
    EXPECT_EQ(scene->m_bodies[1], second);
    EXPECT_EQ(scene->m_world->GetBodyCount(), 2 + RayCast::k_maxBodies);
    EXPECT_EQ(scene->m_bodies[0]->GetFixtureList()->GetType(), qxShape::circle);
    EXPECT_EQ(scene->m_userData[0], 4);
    // The box first dropped is gone from the world: 255 boxes and the circle are left.
    int boxes = 0;
    int circles = 0;
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetUserData() != nullptr)
        {
            boxes += b->GetFixtureList()->GetType() == qxShape::polygon ? 1 : 0;
            circles += b->GetFixtureList()->GetType() == qxShape::circle ? 1 : 0;
        }
    }
    EXPECT_EQ(boxes, RayCast::k_maxBodies - 1);
    EXPECT_EQ(circles, 1);
}

TEST_F(RayCastFixture, BodiesDroppedWithOneAreNeverHitInAnyMode)
{
    DropMany("1", 120);

    // Unfiltered, the rays meet those triangles at many angles.
    int blocked = 0;
    for (int i = 0; i < k_angleSamples; ++i)
    {
        const std::vector<RayHitRecord> hits = AllRayHits(scene->m_world, k_rayStart, RayEnd(SampleAngle(i)));
        const RayHitRecord* closest = ClosestRayHit(hits, [](const RayHitRecord&) { return true; });
        blocked += closest != nullptr && DroppedWithOne(closest->fixture) ? 1 : 0;
    }
    ASSERT_GT(blocked, k_angleSamples / 4);

    // The scene's callbacks pass over them: whatever they report lies on the ground edge at y = 0.
    for (int i = 0; i < k_angleSamples; ++i)
    {
        const qxVec2 end = RayEnd(SampleAngle(i));
        RayCastClosestCallback closest;
        scene->m_world->RayCast(&closest, k_rayStart, end);
        RayCastAnyCallback any;
        scene->m_world->RayCast(&any, k_rayStart, end);
        RayCastMultipleCallback multiple;
        scene->m_world->RayCast(&multiple, k_rayStart, end);

        const bool reachesGround = end.y < 0.0f;
        EXPECT_EQ(closest.m_hit, reachesGround) << i;
        EXPECT_EQ(any.m_hit, reachesGround) << i;
        EXPECT_EQ(multiple.m_count, reachesGround ? 1 : 0) << i;
        if (reachesGround)
        {
            EXPECT_NEAR(closest.m_point.y, 0.0f, 1e-5f);
            EXPECT_NEAR(any.m_point.y, 0.0f, 1e-5f);
            EXPECT_NEAR(multiple.m_points[0].y, 0.0f, 1e-5f);
            EXPECT_EQ(closest.m_normal.y, 1.0f);
        }
    }
}

TEST_F(RayCastFixture, ClosestFindsTheNearestAndAnyFindsAHitOnTheRay)
{
    DropMany("12345", 12);

    int hitAngles = 0;
    for (int i = 0; i < k_angleSamples; ++i)
    {
        const qxVec2 end = RayEnd(SampleAngle(i));
        const std::vector<RayHitRecord> hits = AllRayHits(scene->m_world, k_rayStart, end);
        const auto accepted = [](const RayHitRecord& hit) { return !DroppedWithOne(hit.fixture); };
        const RayHitRecord* nearest = ClosestRayHit(hits, accepted);

        RayCastClosestCallback closest;
        scene->m_world->RayCast(&closest, k_rayStart, end);
        RayCastAnyCallback any;
        scene->m_world->RayCast(&any, k_rayStart, end);

        ASSERT_EQ(closest.m_hit, nearest != nullptr) << i;
        ASSERT_EQ(any.m_hit, nearest != nullptr) << i;
        if (nearest == nullptr)
        {
            continue;
        }
        ++hitAngles;
        EXPECT_EQ(closest.m_point.x, nearest->point.x) << i;
        EXPECT_EQ(closest.m_point.y, nearest->point.y) << i;
        EXPECT_EQ(closest.m_normal.x, nearest->normal.x) << i;
        EXPECT_NEAR(closest.m_normal.Length(), 1.0f, 1e-5f);

        // Any hit is one of the accepted hits on the ray, no nearer than the nearest.
        bool onRay = false;
        for (const RayHitRecord& hit : hits)
        {
            onRay = onRay || (accepted(hit) && hit.point.x == any.m_point.x && hit.point.y == any.m_point.y);
        }
        EXPECT_TRUE(onRay) << i;
        EXPECT_GE((any.m_point - k_rayStart).Length(), (nearest->point - k_rayStart).Length() - 1e-5f);
    }
    EXPECT_GT(hitAngles, k_angleSamples / 2);
}

TEST_F(RayCastFixture, MultipleModeGathersAtMostThreeHits)
{
    DropMany("1234", 40);

    int full = 0;
    for (int i = 0; i < k_angleSamples; ++i)
    {
        const qxVec2 end = RayEnd(SampleAngle(i));
        int accepted = 0;
        for (const RayHitRecord& hit : AllRayHits(scene->m_world, k_rayStart, end))
        {
            accepted += DroppedWithOne(hit.fixture) ? 0 : 1;
        }

        RayCastMultipleCallback multiple;
        scene->m_world->RayCast(&multiple, k_rayStart, end);
        EXPECT_EQ(multiple.m_count, std::min(accepted, RayCastMultipleCallback::k_maxCount)) << i;
        full += multiple.m_count == 3 ? 1 : 0;
    }
    // The test has teeth only where more than three fixtures lie along the ray.
    EXPECT_GT(full, 20);

    // The scene's own frames in this mode run without trouble over a full turn.
    scene->Keyboard('m');
    scene->Keyboard('m');
    ASSERT_EQ(scene->m_mode, RayCast::multipleMode);
    Step(1440);
    EXPECT_EQ(recorder.lines.back().text, "Ray-cast mode: multiple - gather multiple fixtures");
}

TEST_F(RayCastFixture, TheRayTurnsAQuarterDegreePerStepAndStopsWhilePaused)
{
    Step(3);
    float expected = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        expected += 0.004363323f;
    }
    EXPECT_EQ(scene->m_angle, expected);

    settings.paused = 1;
    Step(10);
    EXPECT_EQ(scene->m_angle, expected);

    settings.singleStep = 1;
    Step();
    expected += 0.004363323f;
    EXPECT_EQ(scene->m_angle, expected);
    EXPECT_EQ(settings.singleStep, 0);
    Step(5);
    EXPECT_EQ(scene->m_angle, expected);
}

TEST_F(RayCastFixture, DroppedBodiesStayWherePlaced)
{
    DropMany("2345", 5);
    qxVec2 positions[RayCast::k_maxBodies];
    float angles[RayCast::k_maxBodies];
    for (int i = 0; i < 20; ++i)
    {
        positions[i] = scene->m_bodies[i]->GetPosition();
        angles[i] = scene->m_bodies[i]->GetAngle();
    }
    Step(120);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(scene->m_bodies[i]->GetPosition().x, positions[i].x);
        EXPECT_EQ(scene->m_bodies[i]->GetPosition().y, positions[i].y);
        EXPECT_EQ(scene->m_bodies[i]->GetAngle(), angles[i]);
    }
}

TEST_F(RayCastFixture, CallbacksAnswerAsTheWorldExpects)
{
    RandomSeed(3);
    Drop("12");
    qxFixture* ignored = scene->m_bodies[0]->GetFixtureList();
    qxFixture* thin = scene->m_bodies[1]->GetFixtureList();
    qxFixture* ground = FirstStaticBodyWithFixtures(scene->m_world)->GetFixtureList();
    const qxVec2 p(1.0f, 2.0f);
    const qxVec2 n(0.0f, 1.0f);

    struct Case
    {
        qxFixture* fixture;
        float closest, any;
    };
    // A '1' body is passed over (-1); the ground has no user data and counts like any other body.
    const Case cases[] = {{ignored, -1.0f, -1.0f}, {thin, 0.25f, 0.0f}, {ground, 0.25f, 0.0f}};
    for (const Case& c : cases)
    {
        RayCastClosestCallback closest;
        EXPECT_EQ(closest.ReportFixture(c.fixture, p, n, 0.25f), c.closest);
        EXPECT_EQ(closest.m_hit, c.closest >= 0.0f);
        RayCastAnyCallback any;
        EXPECT_EQ(any.ReportFixture(c.fixture, p, n, 0.25f), c.any);
        EXPECT_EQ(any.m_hit, c.any >= 0.0f);
    }

    // Multiple: go on with the whole ray until the third hit, then stop; a '1' body never takes a place.
    RayCastMultipleCallback multiple;
    const float answers[] = {1.0f, -1.0f, 1.0f, 0.0f, 0.0f};
    qxFixture* fixtures[] = {thin, ignored, ground, thin, ground};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(multiple.ReportFixture(fixtures[i], qxVec2(static_cast<float>(i), 0.0f), n, 0.5f), answers[i]) << i;
    }
    EXPECT_EQ(multiple.m_count, 3);
    EXPECT_EQ(multiple.m_points[0].x, 0.0f);
    EXPECT_EQ(multiple.m_points[1].x, 2.0f);
    EXPECT_EQ(multiple.m_points[2].x, 3.0f);
}
