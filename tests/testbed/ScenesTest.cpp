/*
 * Checks two testbed scenes, a car hovering over rough terrain and a room with conveyor belts, by
 * building them, stepping them and comparing bodies, contacts and overlay text with values worked
 * out beforehand. The fixtures make a new scene for each test and send its text to a recorder, so
 * what a frame printed can be read back as lines. A typical test places a body, presses keys
 * through the scene's own handlers, takes any measurement it needs and only then steps, because
 * the step moves what was measured. Bodies, fixtures and contacts are looked up in the scene's
 * world and belong to it, so these pointers are good only as long as that scene lives.
 */
#include "testbed/framework/Test.h"
#include "testbed/scenes/Conveyors.h"
#include "testbed/scenes/HovercarSuspension.h"

#include "TextRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

// The expected velocity changes are force / mass times this, so it has to equal the time step that
// one scene step simulates.
const float k_dt = 1.0f / 60.0f;

// Builds the overlay line the hovercar scene should print. Both sides are rounded to three
// decimals, so a measured distance has to agree with the scene's only to that precision.
std::string Distance(float d)
{
    char text[64];
    snprintf(text, sizeof(text), "Distance above ground: %.3f", d);
    return text;
}

// Serves both scenes: it finds the hovercar's terrain and the conveyors' room. The fixture count
// is tested because the harness's ground is static too but carries no fixtures.
qxBody* TerrainBody(qxWorld* world)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == staticBody && b->GetFixtureCount() > 0)
        {
            return b;
        }
    }
    return nullptr;
}

class HovercarFixture : public ::testing::Test
{
protected:
    // Runs before each test, and ControlKeysPushWithinTheSpeedLimits also calls it to start over
    // in mid-test. The car belongs to the scene's world, so it has to be fetched again whenever
    // the scene is replaced; the old pointer dangles after the reset.
    void SetUp() override
    {
        scene.reset(new kestro_HovercarSuspension);
        scene->m_renderer.SetTextSink(&recorder);
        car = scene->m_car;
    }

    // Height of the terrain straight below x, found by a ray from high above.
    float TerrainHeight(float x)
    {
        // The ray runs from y = 50 down to y = -5, which spans the terrain's heights of 0 to 2. It
        // takes the closest hit, so a body standing over x could be met before the terrain;
        // callers therefore measure while the car is still elsewhere.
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
        // The scene's ray starts 0.5 below the car's origin, hence the extra 0.5. Over terrain 1.2
        // high, a clearance of 1.5 puts the origin at 3.2 and the ray's start at 2.7. The height
        // is found before SetTransform moves the car, so the car is not in the way of that ray.
        car->SetTransform(qxVec2(x, TerrainHeight(x) + clearance + 0.5f), 0.0f);
        car->SetLinearVelocity(velocity);
    }

    // The distance the scene measures: from the ray's start to the closest hit.
    float MeasuredDistance()
    {
        // The ray goes from 0.5 to 5 below the origin in the car's own frame, so it is 4.5 long
        // and a larger clearance fails the hit check. Call this before Step to get the distance
        // the spring is computed from, since the step moves the car.
        qxVec2 start = car->GetWorldPoint(qxVec2(0.0f, -0.5f));
        HovercarRayCastClosestCallback callback;
        scene->m_world->RayCast(&callback, start, car->GetWorldPoint(qxVec2(0.0f, -5.0f)));
        EXPECT_TRUE(callback.m_hit);
        return (callback.m_point - start).Length();
    }

    void Step()
    {
        // Dropping the previous frame's lines makes recorder.lines.back() the last line of this
        // frame, and resetting the text height puts the lines of every frame at the same places.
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
    // The harness's ground, the terrain, the car and the ten loose boxes.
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
    // Walks from the newest edge to the oldest, so previous is the edge created just after the
    // current one, and the current edge must end where previous begins. After the loop previous
    // holds the first edge created.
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
    // The lines are counted from the end, so anything printed earlier in the frame does not
    // matter.
    ASSERT_GE(recorder.lines.size(), 2u);
    const size_t n = recorder.lines.size();
    EXPECT_EQ(recorder.lines[n - 2].text, "Press a/d to move left/right, w to fly upwards");
    EXPECT_EQ(recorder.lines[n - 1].text, "Distance above ground: (out of range)");
    EXPECT_EQ(recorder.lines[n - 1].y, recorder.lines[n - 2].y + 15);
    // The car starts at y = 10 and its ray reaches down to y = 5, above the highest possible
    // terrain at 2. With no hit there is neither spring nor cancelled gravity, and one step gives
    // -10 / 60, about -0.167.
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
    // No gravity term appears, because the scene cancels it while the spring acts. With d = 1.5
    // the force is 1.5 * 50 = 75, which on a mass of 4 adds 18.75 / 60 = 0.3125 in one step. The
    // car starts at rest, so the look-ahead leaves d unchanged.
    const float expectedDv = k_dt * (3.0f - d) * 50.0f / car->GetMass();
    EXPECT_NEAR(car->GetLinearVelocity().y, expectedDv, 1e-5f);
}

TEST_F(HovercarFixture, AtThreeOrMoreNoSpringActs)
{
    // 3.7 lies between the spring's limit of 3 and the ray's length of 4.5, so the distance is
    // still printed although only gravity acts.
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
    // The scene looks a quarter of a second ahead along the vertical velocity: 2 - 0.25 * 20 = -3.
    // The overlay shows this predicted distance, not the measured one, and it may be negative.
    const float d = MeasuredDistance() + 0.25f * -20.0f;
    ASSERT_LT(d, 0.0f);
    Step();
    EXPECT_EQ(recorder.lines.back().text, Distance(d));
    const float springForce = (3.0f - d) * 50.0f;
    // 150 is the most the spring could give without the look-ahead, at distance 0. Here it is (3 +
    // 3) * 50 = 300, which slows the fall by 300 / 4 / 60 = 1.25 in the step.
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
    // Each row gives the keys held, the starting velocity and the force expected. A speed of 11 is
    // past the limit, so a key pushing further that way adds nothing, while "d" at -11 still
    // pushes because it works against the motion. "a" and "d" together cancel out.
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
        // A new scene for each row, since keys are not released and their bits would otherwise
        // carry over into the next row. This also refreshes car.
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
        // Gravity acts in every row because the car is out of range. For "w" that makes 100 / 4 -
        // 10 = 15, or 0.25 upwards after one step.
        EXPECT_NEAR(v.y, c.velocity.y + k_dt * (c.fy / 4.0f - 10.0f), 1e-5f) << c.keys;
    }
}

TEST_F(HovercarFixture, KeyReleaseClearsOnlyItsBit)
{
    scene->Keyboard('a');
    scene->Keyboard('d');
    scene->Keyboard('w');
    // All three keys are held. Releasing "d" turns 7 into 5, so its bit is 2, and "a" and "w" hold
    // 1 and 4 between them. A key the scene does not use changes nothing, pressed or released.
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
    // The origin is 3 above the terrain, so the ray starts 2.5 above it, already within the
    // spring's range. The 600 steps that follow are ten seconds.
    car->SetTransform(qxVec2(40.5f, TerrainHeight(40.5f) + 3.0f), 0.0f);
    for (int i = 0; i < 600; ++i)
    {
        Step();
    }
    // The spring settles where it balances gravity's share that the anti-gravity does not cancel: none.
    const float d = MeasuredDistance();
    // At 3 or more only gravity pulls, and just below 3 gravity is cancelled and the spring lifts,
    // so the car hovers about that height rather than stopping exactly there. The tolerances on
    // distance and speed leave room for this.
    EXPECT_NEAR(d, 3.0f, 0.3f);
    EXPECT_LT(std::fabs(car->GetLinearVelocity().y), 0.5f);
    EXPECT_TRUE(car->IsAwake());
}

namespace
{

class ConveyorsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.reset(new kestro_Conveyors);
        scene->m_renderer.SetTextSink(&recorder);
    }

    // Recognises the polygon by its first fixture's user data, which holds the address of the
    // scene's polygon conveyor. Bodies without fixtures, such as the harness's ground, have to be
    // skipped before that fixture is read.
    qxBody* Polygon()
    {
        for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
        {
            if (b->GetFixtureList() != nullptr && b->GetFixtureList()->GetUserData() == &scene->m_polygonConveyor)
            {
                return b;
            }
        }
        return nullptr;
    }

    qxBody* Room() { return TerrainBody(scene->m_world); }

    // Finds a touching contact between the body and a fixture carrying the given user data. Both
    // orders are tried, because either side may be fixture A. Passing null matches fixtures
    // without user data, such as the room's floor. Contacts that do not touch are skipped, since
    // the world also lists pairs whose bounding boxes merely overlap.
    const qxContact* ContactOf(const qxBody* body, const void* otherUserData)
    {
        for (const qxContact* c = scene->m_world->GetContactList(); c != nullptr; c = c->GetNext())
        {
            const qxFixture* a = c->GetFixtureA();
            const qxFixture* b = c->GetFixtureB();
            if (!c->IsTouching())
            {
                continue;
            }
            if ((a->GetBody() == body && b->GetUserData() == otherUserData) ||
                (b->GetBody() == body && a->GetUserData() == otherUserData))
            {
                return c;
            }
        }
        return nullptr;
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            recorder.Clear();
            scene->m_textY = 30;
            scene->Step(&settings);
        }
    }

    std::unique_ptr<kestro_Conveyors> scene;
    Settings settings;
    TextRecorder recorder;
};

} // namespace

TEST_F(ConveyorsFixture, BuildsRoomBeltsBodiesAndBoxes)
{
    // The harness's ground, the circle and the polygon, the room, and 25 boxes.
    EXPECT_EQ(scene->m_world->GetBodyCount(), 1 + 2 + 1 + 25);
    qxBody* room = Room();
    ASSERT_NE(room, nullptr);
    // Four wall boxes and two belt chains, all on one body.
    EXPECT_EQ(room->GetFixtureCount(), 6);

    int chains = 0;
    for (const qxFixture* f = room->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        if (f->GetShape()->GetType() == qxShape::chain)
        {
            ++chains;
            EXPECT_FLOAT_EQ(f->GetFriction(), 0.9f);
            const qxChainShape* chain = static_cast<const qxChainShape*>(f->GetShape());
            ASSERT_EQ(chain->m_count, 30);
            const bool upper = f->GetUserData() == &scene->m_upperChainConveyor;
            EXPECT_TRUE(upper || f->GetUserData() == &scene->m_lowerChainConveyor);
            // Each belt has 30 vertices one unit apart: the upper runs from x = -19 to 10, the
            // lower from -9 to 20.
            const float x0 = upper ? -19.0f : -9.0f;
            EXPECT_EQ(chain->m_vertices[0].x, x0);
            EXPECT_EQ(chain->m_vertices[29].x, x0 + 29.0f);
            // Both belts start their wave at sin(-19), although the lower one starts at x = -9:
            // the lower belt is the same curve moved, not a sine of its own x. The first vertices
            // lie at about 29.925 and 19.925.
            EXPECT_NEAR(chain->m_vertices[0].y, (upper ? 30.0f : 20.0f) + 0.5f * sinf(-19.0f), 1e-5f);
        }
        else
        {
            EXPECT_EQ(f->GetUserData(), nullptr);
        }
    }
    EXPECT_EQ(chains, 2);

    qxBody* circle = scene->m_circleBody;
    EXPECT_TRUE(circle->IsFixedRotation());
    EXPECT_FALSE(circle->IsSleepingAllowed());
    EXPECT_EQ(circle->GetPosition().x, -5.0f);
    EXPECT_EQ(circle->GetFixtureList()->GetUserData(), &scene->m_circleConveyor);
    qxBody* polygon = Polygon();
    ASSERT_NE(polygon, nullptr);
    EXPECT_FALSE(polygon->IsFixedRotation());
    EXPECT_FALSE(polygon->IsSleepingAllowed());
    EXPECT_EQ(polygon->GetPosition().x, 5.0f);

    EXPECT_EQ(scene->m_upperChainConveyor.surfaceSpeed, 6.0f);
    EXPECT_EQ(scene->m_lowerChainConveyor.surfaceSpeed, -4.0f);
    EXPECT_EQ(scene->m_circleConveyor.surfaceSpeed, 0.0f);
    // These bounds are -135 and -45 degrees, so only the circle's underside drives.
    EXPECT_FLOAT_EQ(scene->m_circleConveyor.minAngle, -0.75f * qx_pi);
    EXPECT_FLOAT_EQ(scene->m_circleConveyor.maxAngle, -0.25f * qx_pi);
}

TEST(ConveyorSurface, DirectionsStrictlyInsideTheBoundsGetTheSpeed)
{
    const ConveyorSegment belt = {-qx_pi, qx_pi, 6.0f};
    const ConveyorSegment down = {-3.0f * qx_pi / 4.0f, -qx_pi / 4.0f, 5.0f};
    struct Case
    {
        const ConveyorSegment* segment;
        qxVec2 direction;
        float speed;
    };
    // Both bounds are excluded. The direction (-1, 0) has the angle pi, and -pi when its y is
    // negative zero, so even the belt's full range gives it no speed, while a slight rise of 1e-3
    // brings it back inside. For the lower quarter, (1, -1) lies exactly on -pi / 4 and gets
    // nothing, but (0.3, -1), at about -73 degrees, does.
    const Case cases[] = {
        {&belt, qxVec2(1.0f, 0.0f), 6.0f},   {&belt, qxVec2(0.0f, 1.0f), 6.0f},  {&belt, qxVec2(0.0f, -1.0f), 6.0f},
        {&belt, qxVec2(-1.0f, 1e-3f), 6.0f}, {&belt, qxVec2(-1.0f, 0.0f), 0.0f}, {&belt, qxVec2(-1.0f, -0.0f), 0.0f},
        {&down, qxVec2(0.0f, -1.0f), 5.0f},  {&down, qxVec2(0.3f, -1.0f), 5.0f}, {&down, qxVec2(1.0f, -1.0f), 0.0f},
        {&down, qxVec2(0.0f, 1.0f), 0.0f},   {&down, qxVec2(1.0f, 0.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(kestro_Conveyors::SurfaceSpeed(*c.segment, c.direction), c.speed)
            << c.direction.x << ", " << c.direction.y;
    }
}

TEST_F(ConveyorsFixture, KeysSetAndClearTheSurfaceSpeeds)
{
    struct Case
    {
        unsigned char key;
        bool down;
        float polygon, circle;
    };
    // The rows run on one scene, and each starts from the speeds the row before left, so their
    // order matters. A press replaces the speed without a release in between. Releasing "d" stops
    // the polygon even though "a" was pressed last, and the circle and the polygon do not affect
    // each other.
    const Case cases[] = {
        {'a', true, -5.0f, 0.0f}, {'d', true, 5.0f, 0.0f},  {'q', true, 5.0f, -5.0f}, {'e', true, 5.0f, 5.0f},
        {'a', true, -5.0f, 5.0f}, {'d', false, 0.0f, 5.0f}, {'q', false, 0.0f, 0.0f}, {'z', true, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        if (c.down)
        {
            scene->Keyboard(c.key);
        }
        else
        {
            scene->KeyboardUp(c.key);
        }
        EXPECT_EQ(scene->m_polygonConveyor.surfaceSpeed, c.polygon) << c.key;
        EXPECT_EQ(scene->m_circleConveyor.surfaceSpeed, c.circle) << c.key;
    }
}

TEST_F(ConveyorsFixture, CircleOnABeltGetsBothSpeedsSummed)
{
    qxBody* circle = scene->m_circleBody;
    const float x = -10.0f;
    // The upper belt's height at x is 30 + 0.5 sin(x). The circle has radius 2, so a centre 1.99
    // above the belt overlaps it by 0.01 and the contact already touches in the first step.
    circle->SetTransform(qxVec2(x, 30.0f + 0.5f * sinf(x) + 1.99f), 0.0f);

    struct Case
    {
        unsigned char key;
        float expected;
    };
    // The belt's 6 alone, then 6 + 5 with "e", then 6 - 5 with "q", which replaces "e" without a
    // release. The contact is looked up again after each step, as the world may have dropped the
    // earlier one.
    for (const Case& c : {Case{0, 6.0f}, Case{'e', 11.0f}, Case{'q', 1.0f}})
    {
        if (c.key != 0)
        {
            scene->Keyboard(c.key);
        }
        Step();
        const qxContact* contact = ContactOf(circle, &scene->m_upperChainConveyor);
        ASSERT_NE(contact, nullptr);
        EXPECT_FLOAT_EQ(contact->GetTangentSpeed(), c.expected) << c.key;
    }
}

TEST_F(ConveyorsFixture, PolygonOnTheFloorMovesOnlyByItsOwnSurface)
{
    qxBody* polygon = Polygon();
    // The floor's top is at y = 1 and the trapezoid reaches 2 below its origin; the 0.005 sinks it
    // slightly so that the two touch at once. The floor has no user data and adds no speed of its
    // own.
    polygon->SetTransform(qxVec2(5.0f, 1.0f + 2.0f - 0.005f), 0.0f);
    scene->Keyboard('a');
    Step();
    const qxContact* contact = ContactOf(polygon, nullptr);
    ASSERT_NE(contact, nullptr);
    EXPECT_FLOAT_EQ(contact->GetTangentSpeed(), -5.0f);

    scene->KeyboardUp('d');
    Step();
    EXPECT_FLOAT_EQ(ContactOf(polygon, nullptr)->GetTangentSpeed(), 0.0f);
}

TEST_F(ConveyorsFixture, JumpKeyAddsTheSameImpulseEveryPress)
{
    qxBody* circle = scene->m_circleBody;
    const float mass = circle->GetMass();
    EXPECT_FLOAT_EQ(mass, qx_pi * 4.0f);
    const float vy0 = circle->GetLinearVelocity().y;
    scene->Keyboard('w');
    // The mass is density 1 times pi * 2 * 2, about 12.57, so each press adds about 11.94. The
    // velocity changes at once, without a step, and the circle is still in the air at y = 10, so
    // the jump does not depend on standing on anything.
    EXPECT_FLOAT_EQ(circle->GetLinearVelocity().y, vy0 + 150.0f / mass);
    scene->Keyboard('w');
    EXPECT_FLOAT_EQ(circle->GetLinearVelocity().y, vy0 + 2.0f * (150.0f / mass));
    EXPECT_EQ(circle->GetAngularVelocity(), 0.0f);
}

TEST_F(ConveyorsFixture, TextComesFirstAndNoPointsAreRecorded)
{
    settings.paused = 1;
    Step();
    ASSERT_GE(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].text, "Use q/w/e to control circle, a/d to control polygon");
    EXPECT_EQ(recorder.lines[0].y, 30);
    EXPECT_EQ(recorder.lines[1].text, "****PAUSED****");
    EXPECT_EQ(recorder.lines[1].y, 45);

    settings.paused = 0;
    Step(90);
    // Shows that contacts do exist by now, so the zero below means that the scene records no
    // points, not that nothing touches.
    EXPECT_GT(scene->m_world->GetContactCount(), 0);
    EXPECT_EQ(scene->m_contactPointCount, 0);
}

TEST_F(ConveyorsFixture, BeltsCarryBoxesAndTheCircleDrivesItself)
{
    // The circle lands on the floor within 1.5 s; then "e" drives it right for a second, short of the trapezoid.
    Step(90);
    scene->Keyboard('e');
    Step(60);

    // The upper belt runs right at 6: the boxes riding it go right.
    float sum = 0.0f;
    int riding = 0;
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        // Leaving out the circle and the polygon leaves the loose boxes, of which only those now
        // touching the upper belt count.
        if (b->GetType() == dynamicBody && b != scene->m_circleBody && b != Polygon() &&
            ContactOf(b, &scene->m_upperChainConveyor) != nullptr)
        {
            sum += b->GetLinearVelocity().x;
            ++riding;
        }
    }
    // Ends the test before the division below when no box rides the belt. The bounds on the mean
    // are wide, because boxes that bump into each other do not all move at the belt's 6.
    ASSERT_GT(riding, 0);
    EXPECT_GT(sum / riding, 3.0f);
    EXPECT_LT(sum / riding, 7.0f);

    // "e" drives the circle, resting on the floor, to the right.
    EXPECT_GT(scene->m_circleBody->GetLinearVelocity().x, 1.0f);
    scene->KeyboardUp('e');
    scene->Keyboard('q');
    Step(60);
    EXPECT_LT(scene->m_circleBody->GetLinearVelocity().x, -1.0f);
}

TEST(HovercarTerrain, HeightsAreDrawnInVertexOrderFromTheSharedGenerator)
{
    const unsigned seed = 888;
    // Draws the 122 vertex heights for the 121 edges first, then seeds again so that the scene's
    // constructor gets the same sequence. The exact comparison below holds only if the terrain
    // takes the first draws after seeding and takes one per vertex.
    srand(seed);
    float heights[122];
    for (float& h : heights)
    {
        h = 2.0f * rnd_1();
    }
    srand(seed);
    kestro_HovercarSuspension scene;

    // Fixtures are listed newest first, so edge k (in creation order) is 120 - k down the list.
    const qxFixture* edges[121];
    int n = 0;
    for (const qxFixture* f = TerrainBody(scene.m_world)->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        ASSERT_LT(n, 121);
        // The first fixture visited goes to slot 120 and the last to slot 0; the assertion before
        // it keeps the index from going below zero.
        edges[120 - n++] = f;
    }
    ASSERT_EQ(n, 121);
    for (int k = 0; k < 121; ++k)
    {
        const qxEdgeShape* e = static_cast<const qxEdgeShape*>(edges[k]->GetShape());
        // Edge 0 runs backwards from -60 to -61, edge 1 from -61 to -60, and edge 120 from 58 to
        // 59. The formula would give -62 for edge 0, hence the special case.
        EXPECT_EQ(e->m_vertex1.x, k == 0 ? -60.0f : static_cast<float>(k - 62)) << k;
        EXPECT_EQ(e->m_vertex1.y, heights[k]) << k;
        EXPECT_EQ(e->m_vertex2.x, static_cast<float>(k - 61)) << k;
        EXPECT_EQ(e->m_vertex2.y, heights[k + 1]) << k;
        EXPECT_EQ(edges[k]->GetDensity(), 0.0f);
    }
}

TEST_F(ConveyorsFixture, RoomBodiesAndBoxesHaveTheirShapesAndPlaces)
{
    // The room's four boxes: (half-width, half-height, centre), all axis-aligned.
    struct Box
    {
        float hx, hy, cx, cy;
    };
    const Box walls[] = {{20.0f, 1.0f, 0.0f, 0.0f},
                         {20.0f, 1.0f, 0.0f, 40.0f},
                         {1.0f, 20.0f, -20.0f, 20.0f},
                         {1.0f, 20.0f, 20.0f, 20.0f}};
    int found = 0;
    for (const qxFixture* f = Room()->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        if (f->GetShape()->GetType() != qxShape::polygon)
        {
            continue;
        }
        const qxPolygonShape* p = static_cast<const qxPolygonShape*>(f->GetShape());
        for (const Box& w : walls)
        {
            // Walls are matched by their exact centre. One that is out of place matches no row and
            // skips the checks inside, so it shows only in the count of four after the loop.
            if (p->m_centroid.x == w.cx && p->m_centroid.y == w.cy)
            {
                ++found;
                EXPECT_EQ(p->m_vertices[0].x, w.cx - w.hx);
                EXPECT_EQ(p->m_vertices[0].y, w.cy - w.hy);
                EXPECT_EQ(p->m_vertices[2].x, w.cx + w.hx);
                EXPECT_EQ(p->m_vertices[2].y, w.cy + w.hy);
                EXPECT_FLOAT_EQ(f->GetFriction(), 0.8f);
            }
        }
    }
    EXPECT_EQ(found, 4);

    // The trapezoid and the circle share one fixture definition.
    const qxFixture* trapezoid = Polygon()->GetFixtureList();
    const qxPolygonShape* t = static_cast<const qxPolygonShape*>(trapezoid->GetShape());
    ASSERT_EQ(t->m_count, 4);
    const qxVec2 corners[4] = {qxVec2(-2.4f, -2.0f), qxVec2(2.4f, -2.0f), qxVec2(2.0f, 2.0f), qxVec2(-2.0f, 2.0f)};
    // Each corner is searched for among all the vertices, so the test does not depend on which
    // corner the shape lists first.
    for (const qxVec2& c : corners)
    {
        bool has = false;
        for (int i = 0; i < t->m_count; ++i)
        {
            has = has || (t->m_vertices[i].x == c.x && t->m_vertices[i].y == c.y);
        }
        EXPECT_TRUE(has) << c.x << ", " << c.y;
    }
    const qxFixture* circle = scene->m_circleBody->GetFixtureList();
    EXPECT_EQ(circle->GetShape()->m_radius, 2.0f);
    for (const qxFixture* f : {trapezoid, circle})
    {
        EXPECT_EQ(f->GetDensity(), 1.0f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.8f);
        EXPECT_EQ(f->GetRestitution(), 0.0f);
    }
    EXPECT_EQ(scene->m_circleBody->GetPosition().y, 10.0f);
    EXPECT_EQ(Polygon()->GetPosition().y, 10.0f);

    // Twenty-five boxes in five columns, rising by a sixth of a unit per box.
    int boxes = 0;
    bool placed[25] = {};
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() != dynamicBody || b == scene->m_circleBody || b == Polygon())
        {
            continue;
        }
        ++boxes;
        const qxFixture* f = b->GetFixtureList();
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.9f);
        EXPECT_EQ(f->GetDensity(), 3.0f);
        EXPECT_FLOAT_EQ(b->GetMass(), 3.0f * 0.8f * 1.0f);
        for (int i = 0; i < 25; ++i)
        {
            // Box 7 stands in column 2, at x = 2 - 18.5 = -16.5 and y = 7 / 6 + 32.5, about 33.67.
            // The height grows with every box, so a row is not level and no two boxes share a
            // place. The comparison is exact, so these expressions must round just as the scene's
            // do.
            const float x = fmodf(static_cast<float>(i), 5.0f) - 18.5f;
            const float y = static_cast<float>(i) / 6.0f + 32.5f;
            if (b->GetPosition().x == x && b->GetPosition().y == y)
            {
                placed[i] = true;
            }
        }
    }
    EXPECT_EQ(boxes, 25);
    for (int i = 0; i < 25; ++i)
    {
        // Together with the count of 25, this means that each place holds exactly one box.
        EXPECT_TRUE(placed[i]) << "box " << i;
    }
}
