#include "scenes/framework/Test.h"
#include "scenes/HovercarSuspension.h"

#include "SceneQueries.h"
#include "TextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

const float k_dt = 1.0f / 60.0f;

std::string Distance(float d)
{
    char text[64];
    snprintf(text, sizeof(text), "Distance above ground: %.3f", d);
    return text;
}

qxBody* TerrainBody(qxWorld* world)
{
    return FirstStaticBodyWithFixtures(world);
}

class HovercarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.reset(new kestro_HovercarSuspension);
        scene->m_renderer.SetTextSink(&recorder);
        car = scene->m_car;
    }

    // Height of the terrain straight below x, found by a ray from high above.
    float TerrainHeight(float x)
    {
        HovercarRayCastClosestCallback callback;
        scene->m_world->RayCast(&callback, qxVec2(x, 50.0f), qxVec2(x, -5.0f));
        EXPECT_TRUE(callback.m_hit);
        return callback.m_point.y;
    }

    // Puts the car at x, with the ray's start `clearance` above the terrain, away from the loose boxes.
    void PlaceCar(float clearance, const qxVec2& velocity)
    {
        // Between two terrain vertices, so the vertical ray meets one edge inside it.
        const float x = 40.5f;
        car->SetTransform(qxVec2(x, TerrainHeight(x) + clearance + 0.5f), 0.0f);
        car->SetLinearVelocity(velocity);
    }

    // The distance the scene measures: from the ray's start to the closest hit.
    float MeasuredDistance()
    {
        qxVec2 start = car->GetWorldPoint(qxVec2(0.0f, -0.5f));
        HovercarRayCastClosestCallback callback;
        scene->m_world->RayCast(&callback, start, car->GetWorldPoint(qxVec2(0.0f, -5.0f)));
        EXPECT_TRUE(callback.m_hit);
        return (callback.m_point - start).Length();
    }

    void Step()
    {
        recorder.Clear();
        scene->m_textY = 30;
        scene->Step(&settings);
    }

    std::unique_ptr<kestro_HovercarSuspension> scene;
    qxBody* car = nullptr;
    Settings settings;
    TextRecorder recorder;
};

} // namespace

TEST_F(HovercarFixture, BuildsTerrainCarAndLooseBoxes)
{
    EXPECT_EQ(scene->m_world->GetBodyCount(), 1 + 1 + 1 + 10);
    EXPECT_EQ(scene->m_controlState, 0);

    qxBody* terrain = TerrainBody(scene->m_world);
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->GetFixtureCount(), 121);
    // Fixtures are listed newest first: the last edge ends at x = 59, the first starts at -60 and runs to -61.
    const qxFixture* f = terrain->GetFixtureList();
    const qxEdgeShape* last = static_cast<const qxEdgeShape*>(f->GetShape());
    EXPECT_EQ(last->m_vertex2.x, 59.0f);
    const qxEdgeShape* previous = nullptr;
    for (; f != nullptr; f = f->GetNext())
    {
        ASSERT_EQ(f->GetShape()->GetType(), qxShape::edge);
        const qxEdgeShape* edge = static_cast<const qxEdgeShape*>(f->GetShape());
        for (const qxVec2& v : {edge->m_vertex1, edge->m_vertex2})
        {
            EXPECT_GE(v.y, 0.0f);
            EXPECT_LE(v.y, 2.0f);
        }
        if (previous != nullptr)
        {
            // Consecutive edges share their vertex.
            EXPECT_EQ(edge->m_vertex2.x, previous->m_vertex1.x);
            EXPECT_EQ(edge->m_vertex2.y, previous->m_vertex1.y);
        }
        previous = edge;
    }
    EXPECT_EQ(previous->m_vertex1.x, -60.0f);
    EXPECT_EQ(previous->m_vertex2.x, -61.0f);

    EXPECT_TRUE(car->IsFixedRotation());
    EXPECT_EQ(car->GetType(), dynamicBody);
    EXPECT_EQ(car->GetPosition().x, 0.0f);
    EXPECT_EQ(car->GetPosition().y, 10.0f);
    EXPECT_FLOAT_EQ(car->GetMass(), 4.0f);
    EXPECT_FLOAT_EQ(car->GetFixtureList()->GetFriction(), 0.8f);

    int boxes = 0;
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b != car && b->GetType() == dynamicBody)
        {
            ++boxes;
            EXPECT_EQ(b->GetPosition().y, 15.0f);
            EXPECT_FLOAT_EQ(b->GetMass(), 1.0f);
        }
    }
    EXPECT_EQ(boxes, 10);
}

TEST_F(HovercarFixture, OutOfRangeLeavesOnlyGravity)
{
    Step();
    ASSERT_GE(recorder.lines.size(), 2u);
    const size_t n = recorder.lines.size();
    EXPECT_EQ(recorder.lines[n - 2].text, "Press a/d to move left/right, w to fly upwards");
    EXPECT_EQ(recorder.lines[n - 1].text, "Distance above ground: (out of range)");
    EXPECT_EQ(recorder.lines[n - 1].y, recorder.lines[n - 2].y + 15);
    EXPECT_FLOAT_EQ(car->GetLinearVelocity().y, -10.0f * k_dt);
    EXPECT_EQ(car->GetLinearVelocity().x, 0.0f);
}

TEST_F(HovercarFixture, WithinRangeTheSpringLiftsAndGravityIsCancelled)
{
    PlaceCar(1.5f, qxVec2(0.0f, 0.0f));
    const float d = MeasuredDistance();
    ASSERT_LT(d, 3.0f);
    Step();
    EXPECT_EQ(recorder.lines.back().text, Distance(d));
    const float expectedDv = k_dt * (3.0f - d) * 50.0f / car->GetMass();
    EXPECT_NEAR(car->GetLinearVelocity().y, expectedDv, 1e-5f);
}

TEST_F(HovercarFixture, AtThreeOrMoreNoSpringActs)
{
    PlaceCar(3.7f, qxVec2(0.0f, 0.0f));
    const float d = MeasuredDistance();
    ASSERT_GE(d, 3.0f);
    Step();
    EXPECT_EQ(recorder.lines.back().text, Distance(d));
    EXPECT_FLOAT_EQ(car->GetLinearVelocity().y, -10.0f * k_dt);
}

TEST_F(HovercarFixture, FallingFastTheLookAheadGivesAStrongerSpring)
{
    PlaceCar(2.0f, qxVec2(0.0f, -20.0f));
    const float d = MeasuredDistance() + 0.25f * -20.0f;
    ASSERT_LT(d, 0.0f);
    Step();
    EXPECT_EQ(recorder.lines.back().text, Distance(d));
    const float springForce = (3.0f - d) * 50.0f;
    EXPECT_GT(springForce, 150.0f);
    EXPECT_NEAR(car->GetLinearVelocity().y, -20.0f + k_dt * springForce / car->GetMass(), 1e-4f);
}

TEST_F(HovercarFixture, ControlKeysPushWithinTheSpeedLimits)
{
    struct Case
    {
        const char* keys;
        qxVec2 velocity;
        float fx, fy;
    };
    const Case cases[] = {
        {"", qxVec2(0.0f, 0.0f), 0.0f, 0.0f},      {"a", qxVec2(0.0f, 0.0f), -50.0f, 0.0f},
        {"d", qxVec2(0.0f, 0.0f), 50.0f, 0.0f},    {"ad", qxVec2(0.0f, 0.0f), 0.0f, 0.0f},
        {"a", qxVec2(-11.0f, 0.0f), 0.0f, 0.0f},   {"d", qxVec2(11.0f, 0.0f), 0.0f, 0.0f},
        {"d", qxVec2(-11.0f, 0.0f), 50.0f, 0.0f},  {"w", qxVec2(0.0f, 0.0f), 0.0f, 100.0f},
        {"w", qxVec2(0.0f, 11.0f), 0.0f, 0.0f},    {"aw", qxVec2(0.0f, 0.0f), -50.0f, 100.0f},
        {"adw", qxVec2(0.0f, 0.0f), 0.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SetUp();
        // High above the terrain, out of the ray's range.
        car->SetTransform(qxVec2(40.5f, 30.0f), 0.0f);
        car->SetLinearVelocity(c.velocity);
        for (const char* k = c.keys; *k != '\0'; ++k)
        {
            scene->Keyboard(static_cast<unsigned char>(*k));
        }
        Step();
        EXPECT_EQ(recorder.lines.back().text, "Distance above ground: (out of range)");
        const qxVec2 v = car->GetLinearVelocity();
        EXPECT_NEAR(v.x, c.velocity.x + k_dt * c.fx / 4.0f, 1e-5f) << c.keys;
        EXPECT_NEAR(v.y, c.velocity.y + k_dt * (c.fy / 4.0f - 10.0f), 1e-5f) << c.keys;
    }
}

TEST_F(HovercarFixture, KeyReleaseClearsOnlyItsBit)
{
    scene->Keyboard('a');
    scene->Keyboard('d');
    scene->Keyboard('w');
    EXPECT_EQ(scene->m_controlState, 7);
    scene->KeyboardUp('d');
    EXPECT_EQ(scene->m_controlState, 5);
    scene->KeyboardUp('x');
    scene->Keyboard('x');
    EXPECT_EQ(scene->m_controlState, 5);
    scene->KeyboardUp('a');
    scene->KeyboardUp('w');
    EXPECT_EQ(scene->m_controlState, 0);
}

TEST_F(HovercarFixture, HoversNearTheTargetHeight)
{
    car->SetTransform(qxVec2(40.5f, TerrainHeight(40.5f) + 3.0f), 0.0f);
    for (int i = 0; i < 600; ++i)
    {
        Step();
    }
    // The spring settles where it balances gravity's share that the anti-gravity does not cancel: none.
    const float d = MeasuredDistance();
    EXPECT_NEAR(d, 3.0f, 0.3f);
    EXPECT_LT(std::fabs(car->GetLinearVelocity().y), 0.5f);
    EXPECT_TRUE(car->IsAwake());
}

TEST(HovercarTerrain, HeightsAreDrawnInVertexOrderFromTheSharedGenerator)
{
    const unsigned seed = 888;
    RandomSeed(seed);
    float heights[122];
    for (float& h : heights)
    {
        h = 2.0f * rnd_1();
    }
    RandomSeed(seed);
    kestro_HovercarSuspension scene;

    // Fixtures are listed newest first, so edge k (in creation order) is 120 - k down the list.
    const qxFixture* edges[121];
    int n = 0;
    for (const qxFixture* f = TerrainBody(scene.m_world)->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        ASSERT_LT(n, 121);
        edges[120 - n++] = f;
    }
    ASSERT_EQ(n, 121);
    for (int k = 0; k < 121; ++k)
    {
        const qxEdgeShape* e = static_cast<const qxEdgeShape*>(edges[k]->GetShape());
        EXPECT_EQ(e->m_vertex1.x, k == 0 ? -60.0f : static_cast<float>(k - 62)) << k;
        EXPECT_EQ(e->m_vertex1.y, heights[k]) << k;
        EXPECT_EQ(e->m_vertex2.x, static_cast<float>(k - 61)) << k;
        EXPECT_EQ(e->m_vertex2.y, heights[k + 1]) << k;
        EXPECT_EQ(edges[k]->GetDensity(), 0.0f);
    }
}
