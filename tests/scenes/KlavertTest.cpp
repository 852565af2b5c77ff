#include "scenes/framework/Test.h"
#include "scenes/Klavert.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace
{

using KlavertFixture = SceneFixture<Klavert>;

const std::string k_keysLine = "Keys: left = a, brake = s, right = d, toggle motor = m";

// What a body of the scene is, by the shape it carries.
enum class Part
{
    ground,
    pebble,
    chassis,
    wheel,
    leg,
};

Part PartOf(const Klavert& scene, const qxBody* body)
{
    if (body == scene.m_chassis)
    {
        return Part::chassis;
    }
    if (body == scene.m_wheel)
    {
        return Part::wheel;
    }
    if (body->GetType() == staticBody)
    {
        return Part::ground;
    }
    const qxShape* shape = body->GetFixtureList()->GetShape();
    return shape->GetType() == qxShape::circle ? Part::pebble : Part::leg;
}

bool IsWalker(Part part)
{
    return part == Part::chassis || part == Part::wheel || part == Part::leg;
}

} // namespace

TEST_F(KlavertFixture, BuildsGroundPebblesChassisWheelAndSixLegs)
{
    qxWorld* world = scene->m_world;
    // Harness ground, the walled floor, 40 pebbles, chassis, wheel and two bodies per leg.
    EXPECT_EQ(world->GetBodyCount(), 1 + 1 + 40 + 2 + 12);
    // The motor, and per leg four bars and a hinge.
    EXPECT_EQ(world->GetJointCount(), 1 + 6 * 5);

    EXPECT_EQ(scene->m_offset.x, 0.0f);
    EXPECT_EQ(scene->m_offset.y, 8.0f);
    EXPECT_TRUE(scene->m_motorOn);
    EXPECT_EQ(scene->m_motorSpeed, 2.0f);

    qxBody* ground = FirstStaticBodyWithFixtures(world);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetFixtureCount(), 3);

    int pebbles = 0;
    std::set<float> pebbleXs;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && PartOf(*scene, b) == Part::pebble)
        {
            ++pebbles;
            pebbleXs.insert(b->GetPosition().x);
            EXPECT_EQ(b->GetPosition().y, 0.5f);
            EXPECT_EQ(b->GetFixtureList()->GetShape()->m_radius, 0.25f);
            EXPECT_EQ(b->GetFixtureList()->GetFilterData().groupIndex, 0);
        }
    }
    EXPECT_EQ(pebbles, 40);
    EXPECT_EQ(*pebbleXs.begin(), -40.0f);
    EXPECT_EQ(*pebbleXs.rbegin(), 38.0f);

    EXPECT_EQ(scene->m_chassis->GetPosition().x, 0.0f);
    EXPECT_EQ(scene->m_chassis->GetPosition().y, 8.8f);
    EXPECT_FLOAT_EQ(scene->m_chassis->GetMass(), 5.0f * 2.0f);
    EXPECT_EQ(scene->m_wheel->GetPosition().y, 8.8f);
    EXPECT_EQ(scene->m_wheel->GetFixtureList()->GetShape()->m_radius, 1.6f);
    // The wheel keeps the last of the three angles the legs were attached at.
    EXPECT_EQ(scene->m_wheel->GetAngle(), -2.0943951f);

    const qxRevoluteJoint* motor = scene->m_motorJoint;
    EXPECT_EQ(motor->GetBodyA(), scene->m_wheel);
    EXPECT_EQ(motor->GetBodyB(), scene->m_chassis);
    EXPECT_FALSE(motor->GetCollideConnected());
    EXPECT_TRUE(motor->IsMotorEnabled());
    EXPECT_EQ(motor->GetMotorSpeed(), 2.0f);
    EXPECT_EQ(motor->GetMaxMotorTorque(), 400.0f);
    EXPECT_EQ(motor->GetAnchorA().y, 8.8f);
}

TEST_F(KlavertFixture, LegsAreSoftBarLinkagesHingedOnTheChassis)
{
    int legs = 0, wheelBars = 0, bars = 0, hinges = 0;
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() != dynamicBody || PartOf(*scene, b) != Part::leg)
        {
            continue;
        }
        ++legs;
        EXPECT_EQ(b->GetAngularDamping(), 10.0f);
        const qxFixture* f = b->GetFixtureList();
        EXPECT_EQ(static_cast<const qxPolygonShape*>(f->GetShape())->m_count, 3);
        EXPECT_GT(b->GetMass(), 0.0f) << "a triangle wound clockwise would give no mass";
        EXPECT_EQ(f->GetDensity(), 1.0f);
        EXPECT_EQ(f->GetFriction(), 0.2f);
        EXPECT_EQ(f->GetRestitution(), 0.0f);
    }
    EXPECT_EQ(legs, 12);

    for (const qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        if (j->GetType() == distanceJoint)
        {
            ++bars;
            const qxDistanceJoint* d = static_cast<const qxDistanceJoint*>(j);
            EXPECT_EQ(d->GetFrequency(), 10.0f);
            EXPECT_EQ(d->GetDampingRatio(), 0.5f);
            if (j->GetBodyB() == scene->m_wheel)
            {
                ++wheelBars;
            }
            else
            {
                // Built at their rest lengths; the wheel's bars were too, before the wheel was turned.
                EXPECT_NEAR((d->GetAnchorA() - d->GetAnchorB()).Length(), d->GetLength(), 1e-5f);
            }
        }
        else if (j != scene->m_motorJoint)
        {
            ++hinges;
            EXPECT_EQ(j->GetType(), revoluteJoint);
            EXPECT_EQ(j->GetBodyB(), scene->m_chassis);
            EXPECT_NEAR(std::fabs(j->GetAnchorA().x), 3.1f, 1e-6f);
            EXPECT_NEAR(j->GetAnchorA().y, 8.8f, 1e-6f);
        }
    }
    EXPECT_EQ(bars, 24);
    EXPECT_EQ(wheelBars, 12);
    EXPECT_EQ(hinges, 6);

    // The three pairs of legs hang from points of the wheel a third of a turn apart.
    std::set<std::pair<float, float>> wheelPoints;
    for (const qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        if (j->GetType() == distanceJoint && j->GetBodyB() == scene->m_wheel)
        {
            const qxVec2 local = static_cast<const qxDistanceJoint*>(j)->GetLocalAnchorB();
            EXPECT_NEAR(local.Length(), 0.8f, 1e-5f);
            wheelPoints.insert({std::round(local.x * 1000.0f), std::round(local.y * 1000.0f)});
        }
    }
    EXPECT_EQ(wheelPoints.size(), 3u);
}

TEST_F(KlavertFixture, WalkerPartsPassThroughEachOtherButStandOnPebblesAndGround)
{
    for (qxBody* b = scene->m_world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetFixtureList() != nullptr && IsWalker(PartOf(*scene, b)))
        {
            EXPECT_EQ(b->GetFixtureList()->GetFilterData().groupIndex, -1);
        }
    }

    int overlappingPairs = 0;
    for (qxBody* a = scene->m_world->GetBodyList(); a != nullptr; a = a->GetNext())
    {
        for (qxBody* b = a->GetNext(); b != nullptr; b = b->GetNext())
        {
            if (a->GetFixtureList() != nullptr && b->GetFixtureList() != nullptr && IsWalker(PartOf(*scene, a)) &&
                IsWalker(PartOf(*scene, b)) &&
                qxTestOverlap(a->GetFixtureList()->GetAABB(0), b->GetFixtureList()->GetAABB(0)))
            {
                ++overlappingPairs;
            }
        }
    }
    EXPECT_GT(overlappingPairs, 12);

    // Walk over the pebbles for a while, watching every contact.
    std::set<std::pair<Part, Part>> touched;
    for (int i = 0; i < 900; ++i)
    {
        Step();
        // Walker parts are never even given a contact, though many of their boxes overlap.
        for (const qxContact* c = scene->m_world->GetContactList(); c != nullptr; c = c->GetNext())
        {
            Part a = PartOf(*scene, c->GetFixtureA()->GetBody());
            Part b = PartOf(*scene, c->GetFixtureB()->GetBody());
            ASSERT_FALSE(IsWalker(a) && IsWalker(b)) << "step " << i;
            if (c->IsTouching())
            {
                touched.insert({std::min(a, b), std::max(a, b)});
            }
        }
    }
    EXPECT_EQ(touched.count({Part::ground, Part::leg}), 1u);
    EXPECT_EQ(touched.count({Part::pebble, Part::leg}), 1u);
    EXPECT_EQ(touched.count({Part::ground, Part::pebble}), 1u);
}

TEST_F(KlavertFixture, OverlayLineComesBeforeTheHarnessLines)
{
    settings.paused = 1;
    Step();
    ExpectOverlay({k_keysLine, "****PAUSED****"});
    EXPECT_EQ(scene->m_textY, 60);
}

TEST_F(KlavertFixture, KeysSetTheCrankSpeedAndToggleTheMotor)
{
    struct Case
    {
        const char* keys;
        float speed;
        bool motor;
    };
    const Case cases[] = {
        {"", 2.0f, true},   {"a", -2.0f, true},  {"s", 0.0f, true},    {"ad", 2.0f, true}, {"m", 2.0f, false},
        {"mm", 2.0f, true}, {"ms", 0.0f, false}, {"ma", -2.0f, false}, {"x", 2.0f, true},
    };
    for (const Case& c : cases)
    {
        Rebuild();
        Press(c.keys);
        EXPECT_EQ(scene->m_motorJoint->GetMotorSpeed(), c.speed) << c.keys;
        EXPECT_EQ(scene->m_motorJoint->IsMotorEnabled(), c.motor) << c.keys;
        // The toggle acts on the joint; the construction flag stays.
        EXPECT_TRUE(scene->m_motorOn) << c.keys;
        EXPECT_EQ(scene->m_motorSpeed, 2.0f) << c.keys;
    }
}

TEST_F(KlavertFixture, WalksWhichEverWayTheCrankTurnsAndStandsWithoutIt)
{
    struct Case
    {
        const char* keys;
        float direction;
    };
    for (const Case& c : {Case{"", 1.0f}, Case{"d", 1.0f}, Case{"a", -1.0f}, Case{"m", 0.0f}, Case{"s", 0.0f}})
    {
        Rebuild();
        Press(c.keys);
        // Settle onto the ground first.
        Step(120);
        const float x0 = scene->m_chassis->GetPosition().x;
        Step(600);
        const float dx = scene->m_chassis->GetPosition().x - x0;
        if (c.direction == 0.0f)
        {
            // Braked it stands; with the crank free the linkage folds a little under its weight and creeps.
            EXPECT_LT(std::fabs(dx), 2.5f) << c.keys;
            EXPECT_LT(std::fabs(scene->m_wheel->GetAngularVelocity()), 0.2f) << c.keys;
        }
        else
        {
            // About 2.5 m/s at a crank speed of 2 rad/s.
            EXPECT_GT(c.direction * dx, 20.0f) << c.keys;
            EXPECT_NEAR(scene->m_wheel->GetAngularVelocity(), -c.direction * 2.0f, 0.2f) << c.keys;
        }
        // Upright, standing on its legs above the ground.
        EXPECT_LT(std::fabs(scene->m_chassis->GetAngle()), 0.5f) << c.keys;
        EXPECT_GT(scene->m_chassis->GetPosition().y, 4.0f) << c.keys;
    }
}
