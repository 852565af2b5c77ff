#include "scenes/ApplyForce.h"

#include "engine/joints/qxFrictionJoint.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <cmath>

namespace
{

using ApplyForceFixture = SceneFixture<ApplyForce>;

} // namespace

TEST_F(ApplyForceFixture, ShipBoxesAndWallsWithoutGravity)
{
    EXPECT_EQ(scene->m_world->GetGravity(), qxVec2(0.0f, 0.0f));
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 11);
    EXPECT_EQ(scene->m_world->GetJointCount(), 10);

    qxBody* ship = scene->m_ship;
    EXPECT_EQ(ship->GetPosition(), qxVec2(0.0f, 2.0f));
    EXPECT_EQ(ship->GetAngle(), qx_pi);
    EXPECT_FALSE(ship->IsSleepingAllowed());
    EXPECT_EQ(ship->GetFixtureCount(), 2);
    EXPECT_EQ(ship->GetAngularDamping(), 5.0f);
    EXPECT_EQ(ship->GetLinearDamping(), 0.1f);

    qxBody* walls = FirstStaticBodyWithFixtures(scene->m_world);
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(walls->GetPosition(), qxVec2(0.0f, 20.0f));
    EXPECT_EQ(walls->GetFixtureCount(), 4);
    for (qxFixture* f = walls->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.4f);
    }

    // Each box drags on the floor: force mass * 10 and torque mass * radius of gyration * 10.
    for (qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        ASSERT_EQ(j->GetType(), frictionJoint);
        qxFrictionJoint* friction = static_cast<qxFrictionJoint*>(j);
        qxBody* box = j->GetBodyB();
        EXPECT_EQ(j->GetBodyA(), walls);
        EXPECT_TRUE(j->GetCollideConnected());
        EXPECT_FLOAT_EQ(box->GetMass(), 1.0f);
        EXPECT_FLOAT_EQ(friction->GetMaxForce(), 10.0f);
        EXPECT_FLOAT_EQ(friction->GetMaxTorque(), sqrtf(2.0f * (1.0f / 6.0f)) * 10.0f);
    }
    Step();
    EXPECT_TRUE(recorder.lines.empty());
}

// The ship points down (angle pi), so the thrust (0, -200) of its own frame pushes it up the room: one frame of
// it gives the 3 kg ship 200 / 3 / 60 units per second (less a little linear damping). Off its centre of mass,
// the thrust also turns it.
TEST_F(ApplyForceFixture, ThrustPushesTheShipAlongItsNose)
{
    EXPECT_FLOAT_EQ(scene->m_ship->GetMass(), 3.0f);
    scene->Keyboard('w');
    Step();
    const qxVec2 v = scene->m_ship->GetLinearVelocity();
    EXPECT_NEAR(v.y, 200.0f / 3.0f / 60.0f, 0.01f);
    EXPECT_NEAR(v.x, 0.0f, 1.0e-4f);
    EXPECT_NE(scene->m_ship->GetAngularVelocity(), 0.0f);
    for (int i = 0; i < 29; ++i)
    {
        scene->Keyboard('w');
        Step();
    }
    EXPECT_GT(scene->m_ship->GetPosition().y, 2.5f);
}

TEST_F(ApplyForceFixture, AAndDTurnTheShipBothWays)
{
    struct Case
    {
        unsigned char key;
        float sign;
    };
    for (const Case& c : {Case{'a', 1.0f}, Case{'d', -1.0f}})
    {
        Rebuild();
        scene->Keyboard(c.key);
        Step();
        EXPECT_GT(c.sign * scene->m_ship->GetAngularVelocity(), 0.0f) << c.key;
    }
}

TEST_F(ApplyForceFixture, OtherKeysDoNothing)
{
    scene->Keyboard('s');
    scene->Keyboard('W');
    Step();
    EXPECT_EQ(scene->m_ship->GetLinearVelocity(), qxVec2(0.0f, 0.0f));
    EXPECT_EQ(scene->m_ship->GetAngularVelocity(), 0.0f);
}

// Without gravity, only the friction joints stop a pushed box: it slides a short way and comes to rest.
TEST_F(ApplyForceFixture, PushedBoxComesToRestOnTheFloor)
{
    qxBody* box = scene->m_world->GetJointList()->GetBodyB();
    box->SetLinearVelocity(qxVec2(3.0f, 0.0f));
    box->SetAngularVelocity(2.0f);
    Step(120);
    EXPECT_LT(box->GetLinearVelocity().Length(), 1.0e-3f);
    EXPECT_LT(qxAbs(box->GetAngularVelocity()), 1.0e-3f);
    // Decelerating at 10 units per second squared from 3: about 0.45 units.
    EXPECT_NEAR(box->GetPosition().x, 0.45f, 0.05f);
}
