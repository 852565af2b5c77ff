#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxWheelJoint.h"
#include "tests/support/JointTestWorld.h"

namespace
{
const float kDt = 1.0f / 60.0f;

// A wheel (fixture-less body of mass 1 and inertia 0.5) on a static chassis at the origin.
class WheelJointTest : public WorldFixture
{
protected:
    WheelJointTest() : world(*World())
    {
        world.SetGravity(qxVec2(0.0f, 0.0f));
        chassis = qxtest::AddBareGround(&world);
        wheel = qxtest::AddMassBody(&world, qxVec2(0.0f, 0.0f), 1.0f, 0.5f, 0.0f, false);
    }

    qxWheelJoint* Make(qxWheelJointDef& def)
    {
        def.bodyA = chassis;
        def.bodyB = wheel;
        return static_cast<qxWheelJoint*>(world.CreateJoint(&def));
    }

    // The fixture's world.
    qxWorld& world;
    qxBody* chassis;
    qxBody* wheel;
};

TEST_F(WheelJointTest, DefinitionDefaults)
{
    qxWheelJointDef wd;
    EXPECT_EQ(wd.type, wheelJoint);
    EXPECT_FALSE(wd.collideConnected);
    EXPECT_EQ(wd.localAnchorA.x, 0.0f);
    EXPECT_EQ(wd.localAnchorA.y, 0.0f);
    EXPECT_EQ(wd.localAnchorB.x, 0.0f);
    EXPECT_EQ(wd.localAnchorB.y, 0.0f);
    EXPECT_EQ(wd.localAxisA.x, 1.0f);
    EXPECT_EQ(wd.localAxisA.y, 0.0f);
    EXPECT_FALSE(wd.enableMotor);
    EXPECT_EQ(wd.maxMotorTorque, 0.0f);
    EXPECT_EQ(wd.motorSpeed, 0.0f);
    EXPECT_EQ(wd.frequencyHz, 2.0f);
    EXPECT_EQ(wd.dampingRatio, 0.7f);
}

TEST_F(WheelJointTest, InitializeTakesTheAxisIntoBodyAFrame)
{
    chassis->SetTransform(qxVec2(1.0f, 2.0f), 0.5f * qx_pi);
    wheel->SetTransform(qxVec2(3.0f, 2.0f), 0.0f);
    qxWheelJointDef wd;
    wd.Initialize(chassis, wheel, qxVec2(3.0f, 2.0f), qxVec2(0.0f, 2.0f));
    EXPECT_EQ(wd.bodyA, chassis);
    EXPECT_EQ(wd.bodyB, wheel);
    EXPECT_NEAR(wd.localAnchorA.x, 0.0f, 1e-6f);
    EXPECT_NEAR(wd.localAnchorA.y, -2.0f, 1e-6f);
    EXPECT_EQ(wd.localAnchorB.x, 0.0f);
    EXPECT_EQ(wd.localAnchorB.y, 0.0f);
    // World (0, 2) seen from a chassis turned by 90 degrees, length kept.
    EXPECT_NEAR(wd.localAxisA.x, 2.0f, 1e-6f);
    EXPECT_NEAR(wd.localAxisA.y, 0.0f, 1e-6f);
}

// Unlike the prismatic joint the axis is used as given: its length scales the translation.
TEST_F(WheelJointTest, AxisIsStoredUnnormalized)
{
    qxWheelJointDef wd;
    wd.localAxisA.Set(0.0f, 2.0f);
    qxWheelJoint* joint = Make(wd);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetLocalAxisA().x, 0.0f);
    EXPECT_EQ(joint->GetLocalAxisA().y, 2.0f);

    wheel->SetTransform(qxVec2(0.0f, 0.5f), 0.0f);
    EXPECT_EQ(joint->GetJointTranslation(), 1.0f);
}

// However long the axis, the wheel hangs on its sprung axis as on a unit one: it stays on the line through the
// chassis anchor, comes to rest, and sags by the same amount.
TEST_F(WheelJointTest, LongAxisHoldsTheWheelAsAUnitOneDoes)
{
    world.SetGravity(qxVec2(3.0f, -10.0f));
    float sag[3] = {};
    const float lengths[] = {1.0f, 1.5f, 10.0f};
    for (int32 i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(lengths[i]);
        wheel->SetTransform(qxVec2(0.0f, 0.0f), 0.0f);
        wheel->SetLinearVelocity(qxVec2(0.0f, 0.0f));
        wheel->SetAngularVelocity(0.0f);
        qxWheelJointDef wd;
        wd.localAxisA.Set(0.0f, lengths[i]);
        wd.frequencyHz = 4.0f;
        wd.dampingRatio = 0.7f;
        qxWheelJoint* joint = Make(wd);
        ASSERT_NE(joint, nullptr);
        for (int32 k = 0; k < 600; ++k)
        {
            Step(1);
            ASSERT_EQ("", qxtest::FirstNonFinite(&world)) << "step " << k;
            ASSERT_LT(std::fabs(wheel->GetPosition().x), 0.01f) << "step " << k;
        }
        EXPECT_NEAR(0.0f, wheel->GetLinearVelocity().Length(), 1e-3f);
        sag[i] = wheel->GetPosition().y;
        world.DestroyJoint(joint);
    }
    EXPECT_LT(sag[0], 0.0f);
    EXPECT_NEAR(sag[0], sag[1], 0.1f * std::fabs(sag[0]));
    EXPECT_NEAR(sag[0], sag[2], 0.1f * std::fabs(sag[0]));
}

// With frequency 0 there is no suspension: the wheel slides freely along the axis, and only the
// perpendicular row acts.
TEST_F(WheelJointTest, FrequencyZeroHasNoSpring)
{
    qxWheelJointDef wd;
    wd.localAxisA.Set(0.0f, 1.0f);
    wd.frequencyHz = 0.0f;
    qxWheelJoint* joint = Make(wd);
    ASSERT_NE(joint, nullptr);
    wheel->SetLinearVelocity(qxVec2(1.0f, 1.0f));

    Step(60);

    EXPECT_NEAR(wheel->GetLinearVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(wheel->GetLinearVelocity().y, 1.0f, 1e-6f);
    EXPECT_NEAR(wheel->GetPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(joint->GetJointTranslation(), 1.0f, 1e-4f);
    // Once the sideways motion is gone nothing pushes any more.
    EXPECT_NEAR(joint->GetReactionForce(60.0f).x, 0.0f, 1e-4f);
    EXPECT_NEAR(joint->GetReactionForce(60.0f).y, 0.0f, 1e-4f);
}

// Hanging under gravity on a vertical axis, the spring sags by g / omega^2 whatever the mass.
TEST_F(WheelJointTest, SpringSagsByGravityOverOmegaSquared)
{
    world.SetGravity(qxVec2(0.0f, -10.0f));
    qxWheelJointDef wd;
    wd.localAxisA.Set(0.0f, 1.0f);
    wd.frequencyHz = 2.0f;
    wd.dampingRatio = 0.7f;
    qxWheelJoint* joint = Make(wd);
    ASSERT_NE(joint, nullptr);

    Step(240);

    float omega = 2.0f * qx_pi * 2.0f;
    EXPECT_NEAR(joint->GetJointTranslation(), -10.0f / (omega * omega), 1e-3f);
    EXPECT_NEAR(wheel->GetLinearVelocity().y, 0.0f, 1e-3f);
    // At rest the spring carries the weight, 10 N up the axis.
    EXPECT_NEAR(joint->GetReactionForce(1.0f / kDt).y, 10.0f, 0.01f);
}

// Undamped, a displaced wheel swings through the other side after half a period 1 / (2 f).
TEST_F(WheelJointTest, UndampedSpringOscillatesAtItsFrequency)
{
    qxWheelJointDef wd;
    wd.localAxisA.Set(1.0f, 0.0f);
    wd.frequencyHz = 1.0f;
    wd.dampingRatio = 0.0f;
    qxWheelJoint* joint = Make(wd);
    ASSERT_NE(joint, nullptr);
    wheel->SetTransform(qxVec2(0.1f, 0.0f), 0.0f);

    Step(30);
    EXPECT_LT(joint->GetJointTranslation(), -0.075f);
    Step(30);
    EXPECT_GT(joint->GetJointTranslation(), 0.06f);
    // Implicit spring: some energy is lost, none is gained.
    EXPECT_LT(joint->GetJointTranslation(), 0.1f);
}

// The motor drives the relative speed; its torque is limited to maxMotorTorque.
TEST_F(WheelJointTest, MotorDrivesTheWheel)
{
    qxWheelJointDef wd;
    wd.enableMotor = true;
    wd.motorSpeed = 4.0f;
    wd.maxMotorTorque = 1000.0f;
    qxWheelJoint* joint = Make(wd);
    ASSERT_NE(joint, nullptr);
    Step(1);
    EXPECT_NEAR(joint->GetJointSpeed(), 4.0f, 1e-5f);

    // A weak motor accelerates at maxTorque / I: 1 N m on 0.5 kg m^2 gives 2 rad/s^2.
    joint->SetMaxMotorTorque(1.0f);
    joint->SetMotorSpeed(-100.0f);
    Step(60);
    EXPECT_NEAR(wheel->GetAngularVelocity(), 4.0f - 2.0f, 1e-3f);
    EXPECT_NEAR(joint->GetMotorTorque(1.0f / kDt), -1.0f, 1e-4f);
    EXPECT_EQ(joint->GetReactionTorque(60.0f), joint->GetMotorTorque(60.0f));
}

// A disabled motor applies nothing although its row runs every iteration.
TEST_F(WheelJointTest, DisabledMotorAppliesNothing)
{
    qxWheelJointDef wd;
    wd.enableMotor = false;
    wd.motorSpeed = 10.0f;
    wd.maxMotorTorque = 1000.0f;
    qxWheelJoint* joint = Make(wd);
    ASSERT_NE(joint, nullptr);
    wheel->SetAngularVelocity(3.0f);
    Step(10);
    EXPECT_EQ(wheel->GetAngularVelocity(), 3.0f);
    EXPECT_EQ(joint->GetMotorTorque(60.0f), 0.0f);

    joint->EnableMotor(true);
    EXPECT_TRUE(joint->IsMotorEnabled());
    Step(1);
    EXPECT_NEAR(wheel->GetAngularVelocity(), 10.0f, 1e-5f);
}

TEST_F(WheelJointTest, MotorSettersWakeBothBodiesAndSpringSettersDoNot)
{
    qxWheelJointDef wd;
    qxWheelJoint* joint = Make(wd);
    ASSERT_NE(joint, nullptr);

    struct Setter
    {
        const char* name;
        void (*apply)(qxWheelJoint*);
        bool wakes;
    };
    const Setter setters[] = {
        {"EnableMotor", [](qxWheelJoint* j) { j->EnableMotor(true); }, true},
        {"SetMotorSpeed", [](qxWheelJoint* j) { j->SetMotorSpeed(2.0f); }, true},
        {"SetMaxMotorTorque", [](qxWheelJoint* j) { j->SetMaxMotorTorque(5.0f); }, true},
        {"SetSpringFrequencyHz", [](qxWheelJoint* j) { j->SetSpringFrequencyHz(3.0f); }, false},
        {"SetSpringDampingRatio", [](qxWheelJoint* j) { j->SetSpringDampingRatio(0.1f); }, false},
    };
    wheel->SetSleepingAllowed(true);
    for (const Setter& s : setters)
    {
        SCOPED_TRACE(s.name);
        wheel->SetAwake(false);
        s.apply(joint);
        EXPECT_EQ(wheel->IsAwake(), s.wakes);
    }
    EXPECT_TRUE(joint->IsMotorEnabled());
    EXPECT_EQ(joint->GetMotorSpeed(), 2.0f);
    EXPECT_EQ(joint->GetMaxMotorTorque(), 5.0f);
    EXPECT_EQ(joint->GetSpringFrequencyHz(), 3.0f);
    EXPECT_EQ(joint->GetSpringDampingRatio(), 0.1f);
}
} // namespace
