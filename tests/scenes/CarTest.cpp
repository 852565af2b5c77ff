#include "scenes/framework/Test.h"
#include "scenes/Car.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using CarFixture = SceneFixture<Car>;

const std::string k_keysLine = "Keys: left = a, brake = s, right = d, hz down = q, hz up = e";

qxBody* Track(qxWorld* world)
{
    return FirstStaticBodyWithFixtures(world);
}

// Fixtures in creation order (a body lists its newest first).
std::vector<const qxFixture*> FixturesInCreationOrder(const qxBody* body)
{
    std::vector<const qxFixture*> fixtures;
    for (const qxFixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        fixtures.insert(fixtures.begin(), f);
    }
    return fixtures;
}

qxBody* DynamicBodyAt(qxWorld* world, const qxVec2& p)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && b->GetPosition().x == p.x && b->GetPosition().y == p.y)
        {
            return b;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(CarFixture, BuildsTrackTeeterBridgeBoxesAndCar)
{
    qxWorld* world = scene->m_world;
    // Harness ground, track, teeter, 20 planks, 5 boxes, car and two wheels.
    EXPECT_EQ(world->GetBodyCount(), 1 + 1 + 1 + 20 + 5 + 3);
    // Teeter hinge, 21 bridge hinges, two wheel joints.
    EXPECT_EQ(world->GetJointCount(), 1 + 21 + 2);
    EXPECT_EQ(scene->m_hz, 4.0f);
    EXPECT_EQ(scene->m_zeta, 0.7f);
    EXPECT_EQ(scene->m_speed, 50.0f);

    qxBody* track = Track(world);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetPosition().x, 0.0f);
    EXPECT_EQ(track->GetPosition().y, 0.0f);

    std::vector<qxVec2> expected = {qxVec2(-20.0f, 0.0f), qxVec2(20.0f, 0.0f)};
    const float hs[10] = {0.25f, 1.0f, 4.0f, 0.0f, 0.0f, -1.0f, -2.0f, -2.0f, -1.25f, 0.0f};
    float x = 20.0f, y1 = 0.0f;
    for (int run = 0; run < 2; ++run)
    {
        for (float h : hs)
        {
            expected.push_back(qxVec2(x, y1));
            expected.push_back(qxVec2(x + 5.0f, h));
            y1 = h;
            x += 5.0f;
        }
    }
    EXPECT_EQ(x, 120.0f);
    for (const qxVec2& v : {qxVec2(120, 0), qxVec2(160, 0), qxVec2(200, 0), qxVec2(240, 0), qxVec2(240, 0),
                            qxVec2(250, 5), qxVec2(260, 0), qxVec2(300, 0), qxVec2(300, 0), qxVec2(300, 20)})
    {
        expected.push_back(v);
    }

    std::vector<const qxFixture*> edges = FixturesInCreationOrder(track);
    ASSERT_EQ(2 * edges.size(), expected.size());
    for (size_t i = 0; i < edges.size(); ++i)
    {
        ASSERT_EQ(edges[i]->GetShape()->GetType(), qxShape::edge);
        const qxEdgeShape* e = static_cast<const qxEdgeShape*>(edges[i]->GetShape());
        EXPECT_EQ(e->m_vertex1.x, expected[2 * i].x) << i;
        EXPECT_EQ(e->m_vertex1.y, expected[2 * i].y) << i;
        EXPECT_EQ(e->m_vertex2.x, expected[2 * i + 1].x) << i;
        EXPECT_EQ(e->m_vertex2.y, expected[2 * i + 1].y) << i;
        EXPECT_EQ(edges[i]->GetFriction(), 0.6f) << i;
        EXPECT_EQ(edges[i]->GetDensity(), 0.0f) << i;
    }

    // The car and its wheels.
    qxBody* car = scene->m_car;
    EXPECT_EQ(car->GetPosition().x, 0.0f);
    EXPECT_EQ(car->GetPosition().y, 1.0f);
    ASSERT_EQ(car->GetFixtureList()->GetShape()->GetType(), qxShape::polygon);
    const qxPolygonShape* chassis = static_cast<const qxPolygonShape*>(car->GetFixtureList()->GetShape());
    EXPECT_EQ(chassis->m_count, 6);
    EXPECT_EQ(car->GetFixtureList()->GetDensity(), 1.0f);
    struct WheelCase
    {
        qxBody* wheel;
        qxVec2 position;
    };
    for (const WheelCase& c :
         {WheelCase{scene->m_wheel1, qxVec2(-1.0f, 0.35f)}, WheelCase{scene->m_wheel2, qxVec2(1.0f, 0.4f)}})
    {
        EXPECT_EQ(c.wheel->GetPosition().x, c.position.x);
        EXPECT_EQ(c.wheel->GetPosition().y, c.position.y);
        const qxFixture* f = c.wheel->GetFixtureList();
        EXPECT_EQ(f->GetShape()->m_radius, 0.4f);
        EXPECT_EQ(f->GetDensity(), 1.0f);
        EXPECT_EQ(f->GetFriction(), 0.9f);
    }

    // Five boxes stacked at x = 230.
    for (int i = 0; i < 5; ++i)
    {
        qxBody* box = DynamicBodyAt(world, qxVec2(230.0f, 0.5f + i));
        ASSERT_NE(box, nullptr) << i;
        EXPECT_FLOAT_EQ(box->GetMass(), 0.5f) << i;
    }
}

TEST_F(CarFixture, SuspensionJointsDriveOnlyTheRearWheel)
{
    struct Case
    {
        qxWheelJoint* joint;
        qxBody* wheel;
        bool motor;
        float maxTorque;
    };
    for (const Case& c :
         {Case{scene->m_spring1, scene->m_wheel1, true, 20.0f}, Case{scene->m_spring2, scene->m_wheel2, false, 10.0f}})
    {
        EXPECT_EQ(c.joint->GetType(), wheelJoint);
        EXPECT_EQ(c.joint->GetBodyA(), scene->m_car);
        EXPECT_EQ(c.joint->GetBodyB(), c.wheel);
        EXPECT_EQ(c.joint->GetLocalAxisA().x, 0.0f);
        EXPECT_EQ(c.joint->GetLocalAxisA().y, 1.0f);
        EXPECT_EQ(c.joint->GetAnchorB().x, c.wheel->GetPosition().x);
        EXPECT_EQ(c.joint->GetAnchorB().y, c.wheel->GetPosition().y);
        EXPECT_EQ(c.joint->IsMotorEnabled(), c.motor);
        EXPECT_EQ(c.joint->GetMotorSpeed(), 0.0f);
        EXPECT_EQ(c.joint->GetMaxMotorTorque(), c.maxTorque);
        EXPECT_EQ(c.joint->GetSpringFrequencyHz(), 4.0f);
        EXPECT_EQ(c.joint->GetSpringDampingRatio(), 0.7f);
    }

    // Driving: only the rear joint's motor works, the front wheel is carried along.
    scene->Keyboard('d');
    Step(120);
    EXPECT_FALSE(scene->m_spring2->IsMotorEnabled());
    EXPECT_EQ(scene->m_spring2->GetMotorSpeed(), 0.0f);
    EXPECT_EQ(scene->m_spring2->GetMotorTorque(60.0f), 0.0f);
    EXPECT_NE(scene->m_spring1->GetMotorTorque(60.0f), 0.0f);
    EXPECT_GT(scene->m_car->GetPosition().x, 2.0f);
}

TEST_F(CarFixture, TeeterIsHingedWithinEightDegreesAndStartsRocking)
{
    qxBody* teeter = DynamicBodyAt(scene->m_world, qxVec2(140.0f, 1.0f));
    ASSERT_NE(teeter, nullptr);
    EXPECT_FLOAT_EQ(teeter->GetMass(), 20.0f * 0.5f);
    // The angular impulse of 100 over the box's moment of inertia.
    EXPECT_FLOAT_EQ(teeter->GetAngularVelocity(), 100.0f / teeter->GetInertia());
    EXPECT_TRUE(teeter->IsAwake());

    const qxRevoluteJoint* hinge = nullptr;
    for (const qxJointLink* je = teeter->GetJointList(); je != nullptr; je = je->next)
    {
        hinge = static_cast<const qxRevoluteJoint*>(je->joint);
    }
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->GetType(), revoluteJoint);
    EXPECT_EQ(hinge->GetBodyA(), Track(scene->m_world));
    EXPECT_TRUE(hinge->IsLimitEnabled());
    EXPECT_EQ(hinge->GetLowerLimit(), -0.13962634f);
    EXPECT_EQ(hinge->GetUpperLimit(), 0.13962634f);

    // It rocks but stays within its limits (less the position solver's slop).
    float lowest = 0.0f, highest = 0.0f;
    for (int i = 0; i < 600; ++i)
    {
        Step();
        lowest = std::fmin(lowest, teeter->GetAngle());
        highest = std::fmax(highest, teeter->GetAngle());
    }
    EXPECT_GT(highest, 0.1f);
    EXPECT_GE(lowest, -0.13962634f - 0.02f);
    EXPECT_LE(highest, 0.13962634f + 0.02f);
}

TEST_F(CarFixture, BridgeIsAChainOfTwentyPlanksPinnedAtBothEnds)
{
    qxBody* track = Track(scene->m_world);
    qxBody* previous = track;
    for (int i = 0; i < 20; ++i)
    {
        qxBody* plank = DynamicBodyAt(scene->m_world, qxVec2(161.0f + 2.0f * i, -0.125f));
        ASSERT_NE(plank, nullptr) << i;
        EXPECT_FLOAT_EQ(plank->GetMass(), 2.0f * 0.25f) << i;
        EXPECT_EQ(plank->GetFixtureList()->GetFriction(), 0.6f) << i;

        // The hinge on the plank's left end joins it to what came before.
        bool found = false;
        for (const qxJointLink* je = plank->GetJointList(); je != nullptr; je = je->next)
        {
            if (je->joint->GetBodyB() == plank)
            {
                found = true;
                EXPECT_EQ(je->joint->GetBodyA(), previous) << i;
                EXPECT_EQ(je->joint->GetAnchorA().x, 160.0f + 2.0f * i) << i;
                EXPECT_EQ(je->joint->GetAnchorA().y, -0.125f) << i;
            }
        }
        EXPECT_TRUE(found) << i;
        previous = plank;
    }
    bool lastFound = false;
    for (const qxJointLink* je = previous->GetJointList(); je != nullptr; je = je->next)
    {
        if (je->joint->GetBodyA() == previous && je->joint->GetBodyB() == track)
        {
            lastFound = true;
            EXPECT_EQ(je->joint->GetAnchorA().x, 200.0f);
        }
    }
    EXPECT_TRUE(lastFound);

    // The bridge holds under its own weight: it sags a little and every hinge keeps its two anchors together.
    Step(300);
    int hinges = 0;
    for (const qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        const float x = j->GetAnchorA().x;
        if (j->GetType() == revoluteJoint && x >= 160.0f && x <= 200.0f)
        {
            ++hinges;
            EXPECT_LT((j->GetAnchorA() - j->GetAnchorB()).Length(), 0.05f) << x;
            EXPECT_GT(j->GetAnchorA().y, -2.0f) << x;
        }
    }
    EXPECT_EQ(hinges, 21);
}

TEST_F(CarFixture, OverlayShowsKeysAndTheSuspensionValues)
{
    Step();
    ExpectOverlay({k_keysLine, "frequency = 4 hz, damping ratio = 0.7"});

    // The scene's lines come before the harness's.
    settings.paused = 1;
    Step();
    ExpectOverlay({k_keysLine, "frequency = 4 hz, damping ratio = 0.7", "****PAUSED****"});
}

TEST_F(CarFixture, FrequencyKeysStopAtZeroAndHaveNoUpperBound)
{
    struct Case
    {
        const char* keys;
        float hz;
        const char* line;
    };
    const Case cases[] = {
        {"q", 3.0f, "frequency = 3 hz, damping ratio = 0.7"},
        {"qqqq", 0.0f, "frequency = 0 hz, damping ratio = 0.7"},
        {"qqqqqq", 0.0f, "frequency = 0 hz, damping ratio = 0.7"},
        {"qqqqqqe", 1.0f, "frequency = 1 hz, damping ratio = 0.7"},
        {"e", 5.0f, "frequency = 5 hz, damping ratio = 0.7"},
        {"eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee", 104.0f,
         "frequency = 104 hz, damping ratio = 0.7"},
        {"eq", 4.0f, "frequency = 4 hz, damping ratio = 0.7"},
        {"x", 4.0f, "frequency = 4 hz, damping ratio = 0.7"},
    };
    for (const Case& c : cases)
    {
        Rebuild();
        Press(c.keys);
        EXPECT_EQ(scene->m_hz, c.hz) << c.keys;
        EXPECT_EQ(scene->m_spring1->GetSpringFrequencyHz(), c.hz) << c.keys;
        EXPECT_EQ(scene->m_spring2->GetSpringFrequencyHz(), c.hz) << c.keys;
        EXPECT_EQ(scene->m_zeta, 0.7f) << c.keys;
        Step();
        ASSERT_GE(recorder.lines.size(), 2u);
        EXPECT_EQ(recorder.lines[1].text, c.line) << c.keys;
    }
}

TEST_F(CarFixture, DriveKeysSetTheRearMotorSpeed)
{
    struct Case
    {
        const char* keys;
        float speed;
    };
    const Case cases[] = {
        {"a", 50.0f}, {"d", -50.0f}, {"as", 0.0f}, {"da", 50.0f}, {"ds", 0.0f}, {"aq", 50.0f}, {"z", 0.0f},
    };
    for (const Case& c : cases)
    {
        Rebuild();
        Press(c.keys);
        EXPECT_EQ(scene->m_spring1->GetMotorSpeed(), c.speed) << c.keys;
        // Braking keeps the motor on; the front wheel is never driven.
        EXPECT_TRUE(scene->m_spring1->IsMotorEnabled()) << c.keys;
        EXPECT_FALSE(scene->m_spring2->IsMotorEnabled()) << c.keys;
        EXPECT_EQ(scene->m_spring2->GetMotorSpeed(), 0.0f) << c.keys;
    }
}

TEST_F(CarFixture, CameraFollowsTheCarAlongX)
{
    settings.cameraCenter.Set(-7.0f, 13.0f);
    scene->Keyboard('d');
    for (int i = 0; i < 200; ++i)
    {
        // The camera takes the car's position before the step.
        const float x = scene->m_car->GetPosition().x;
        Step();
        ASSERT_EQ(settings.cameraCenter.x, x) << i;
        ASSERT_EQ(settings.cameraCenter.y, 13.0f) << i;
    }
    EXPECT_GT(settings.cameraCenter.x, 5.0f);
}

TEST_F(CarFixture, DrivesBothWaysAndBrakesToAStop)
{
    struct Case
    {
        char key;
        float direction;
    };
    for (const Case& c : {Case{'d', 1.0f}, Case{'a', -1.0f}})
    {
        Rebuild();
        scene->Keyboard(c.key);
        Step(60);
        const float x = scene->m_car->GetPosition().x;
        EXPECT_GT(c.direction * x, 1.0f) << c.key;
        EXPECT_GT(c.direction * scene->m_car->GetLinearVelocity().x, 2.0f) << c.key;
        // Upright on its wheels on the flat.
        EXPECT_LT(std::fabs(scene->m_car->GetAngle()), 0.2f) << c.key;

        scene->Keyboard('s');
        Step(240);
        EXPECT_LT(std::fabs(scene->m_car->GetLinearVelocity().x), 0.05f) << c.key;
        EXPECT_LT(std::fabs(scene->m_wheel1->GetAngularVelocity()), 0.1f) << c.key;
        // Stopped on the flat, short of the first bump.
        EXPECT_LT(std::fabs(scene->m_car->GetPosition().x), 20.0f) << c.key;
        EXPECT_GT(c.direction * scene->m_car->GetPosition().x, c.direction * x) << c.key;
    }
}

TEST_F(CarFixture, WithoutSpringTheChassisSinksOntoTheTrack)
{
    // At rest on its springs, then the springs are taken away.
    Step(120);
    const float sprung = scene->m_car->GetPosition().y;
    for (int i = 0; i < 4; ++i)
    {
        scene->Keyboard('q');
    }
    ASSERT_EQ(scene->m_hz, 0.0f);
    // The key changes the joints only; the resting car has to be woken to feel it.
    EXPECT_FALSE(scene->m_car->IsAwake());
    scene->m_car->SetAwake(true);
    Step(180);
    const float unsprung = scene->m_car->GetPosition().y;
    EXPECT_LT(unsprung, sprung - 0.2f);
    // The wheels slide up their axes until the chassis' bottom (0.5 below its origin) reaches the track.
    EXPECT_NEAR(unsprung, 0.5f, 0.05f);
}

TEST_F(CarFixture, DrivesTheWholeTrackToTheEndWall)
{
    // Over the bumps, the teeter, the bridge, the boxes and the jump, without falling through anything.
    scene->Keyboard('d');
    float farthest = 0.0f, lowest = 1.0f;
    for (int i = 0; i < 1500; ++i)
    {
        Step();
        farthest = std::fmax(farthest, scene->m_car->GetPosition().x);
        lowest = std::fmin(lowest, scene->m_car->GetPosition().y);
    }
    EXPECT_GT(farthest, 290.0f);
    EXPECT_LT(farthest, 300.0f);
    // The deepest point of the ride is the loaded bridge's sag.
    EXPECT_GT(lowest, -3.0f);
}
