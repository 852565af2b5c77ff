#include <gtest/gtest.h>

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxFrictionJoint.h"
#include "tests/support/JointTestWorld.h"

namespace
{
const float kDt = 1.0f / 60.0f;

// Top-down: no gravity, a static ground and a puck of mass 2 and inertia 0.5 about its centre.
class FrictionJointTest : public WorldFixture
{
protected:
    FrictionJointTest() : world(*World())
    {
        world.SetGravity(qxVec2(0.0f, 0.0f));
        ground = qxtest::AddBareGround(&world);
        puck = qxtest::AddMassBody(&world, qxVec2(1.0f, 2.0f), 2.0f, 0.5f, 0.0f, false);
    }

    qxFrictionJoint* Make(float maxForce, float maxTorque, const qxVec2& anchor)
    {
        qxFrictionJointDef fd;
        fd.Initialize(ground, puck, anchor);
        fd.maxForce = maxForce;
        fd.maxTorque = maxTorque;
        return static_cast<qxFrictionJoint*>(world.CreateJoint(&fd));
    }

    void Step(int count, int velocityIterations = 8)
    {
        for (int i = 0; i < count; ++i)
        {
            world.Step(kDt, velocityIterations, 3);
        }
    }

    // The fixture's world.
    qxWorld& world;
    qxBody* ground;
    qxBody* puck;
};

TEST_F(FrictionJointTest, DefinitionDefaultsAndInitialize)
{
    qxFrictionJointDef fd;
    EXPECT_EQ(fd.type, frictionJoint);
    EXPECT_FALSE(fd.collideConnected);
    EXPECT_EQ(fd.localAnchorA.x, 0.0f);
    EXPECT_EQ(fd.localAnchorA.y, 0.0f);
    EXPECT_EQ(fd.localAnchorB.x, 0.0f);
    EXPECT_EQ(fd.localAnchorB.y, 0.0f);
    EXPECT_EQ(fd.maxForce, 0.0f);
    EXPECT_EQ(fd.maxTorque, 0.0f);

    fd.Initialize(ground, puck, qxVec2(1.5f, 2.0f));
    EXPECT_EQ(fd.bodyA, ground);
    EXPECT_EQ(fd.bodyB, puck);
    EXPECT_EQ(fd.localAnchorA.x, 1.5f);
    EXPECT_EQ(fd.localAnchorA.y, 2.0f);
    EXPECT_EQ(fd.localAnchorB.x, 0.5f);
    EXPECT_EQ(fd.localAnchorB.y, 0.0f);
}

// Zero limits clamp every impulse to zero: the puck slides and spins on untouched.
TEST_F(FrictionJointTest, ZeroLimitsDoNothing)
{
    qxFrictionJoint* joint = Make(0.0f, 0.0f, qxVec2(1.5f, 2.0f));
    ASSERT_NE(joint, nullptr);
    puck->SetLinearVelocity(qxVec2(2.0f, -1.0f));
    puck->SetAngularVelocity(3.0f);

    Step(30);

    EXPECT_EQ(puck->GetLinearVelocity().x, 2.0f);
    EXPECT_EQ(puck->GetLinearVelocity().y, -1.0f);
    EXPECT_EQ(puck->GetAngularVelocity(), 3.0f);
    EXPECT_NEAR(puck->GetPosition().x, 1.0f + 2.0f * 0.5f, 1e-5f);
    EXPECT_EQ(joint->GetReactionForce(60.0f).x, 0.0f);
    EXPECT_EQ(joint->GetReactionTorque(60.0f), 0.0f);
}

// Large limits stop the anchors' relative motion within one velocity iteration.
TEST_F(FrictionJointTest, LargeLimitsStopRelativeMotion)
{
    struct Case
    {
        const char* name;
        qxVec2 anchor;
    };
    const Case cases[] = {{"anchor at the centre", qxVec2(1.0f, 2.0f)}, {"anchor off the centre", qxVec2(1.5f, 2.5f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxFrictionJoint* joint = Make(1.0e6f, 1.0e6f, c.anchor);
        ASSERT_NE(joint, nullptr);
        puck->SetLinearVelocity(qxVec2(2.0f, -1.0f));
        puck->SetAngularVelocity(3.0f);

        // The solver works at the positions the step starts from.
        qxVec2 lever = joint->GetAnchorB() - puck->GetWorldCenter();

        Step(1, 1);

        // The linear row runs last, so the puck's anchor point stands still after one iteration.
        qxVec2 anchorVelocity = puck->GetLinearVelocity() + qxCross(puck->GetAngularVelocity(), lever);
        EXPECT_NEAR(anchorVelocity.x, 0.0f, 1e-5f);
        EXPECT_NEAR(anchorVelocity.y, 0.0f, 1e-5f);
        // Over a few more steps the spin goes too.
        Step(10);
        EXPECT_NEAR(puck->GetAngularVelocity(), 0.0f, 1e-4f);
        EXPECT_NEAR(puck->GetLinearVelocity().x, 0.0f, 1e-4f);
        world.DestroyJoint(joint);
    }
}

// A limited force decelerates at maxForce / m and stops without reversing; the torque likewise at
// maxTorque / I.
TEST_F(FrictionJointTest, LimitedForceAndTorqueDecelerateAtTheirLimits)
{
    qxFrictionJoint* joint = Make(4.0f, 1.0f, qxVec2(1.0f, 2.0f));
    ASSERT_NE(joint, nullptr);
    // 3-4-5: speed 5 m/s, deceleration 4 N / 2 kg = 2 m/s^2 against the motion.
    puck->SetLinearVelocity(qxVec2(3.0f, 4.0f));
    puck->SetAngularVelocity(4.0f);

    Step(60);

    qxVec2 v = puck->GetLinearVelocity();
    EXPECT_NEAR(v.x, 3.0f * 3.0f / 5.0f, 1e-4f);
    EXPECT_NEAR(v.y, 4.0f * 3.0f / 5.0f, 1e-4f);
    // 1 N m on 0.5 kg m^2: 2 rad/s^2.
    EXPECT_NEAR(puck->GetAngularVelocity(), 2.0f, 1e-4f);
    // The reported force is the limit, against the motion.
    qxVec2 force = joint->GetReactionForce(1.0f / kDt);
    EXPECT_NEAR(force.x, -4.0f * 3.0f / 5.0f, 1e-3f);
    EXPECT_NEAR(force.y, -4.0f * 4.0f / 5.0f, 1e-3f);
    EXPECT_NEAR(joint->GetReactionTorque(1.0f / kDt), -1.0f, 1e-3f);

    // 5 m/s at 2 m/s^2 stops after 2.5 s; the spin after 2 s.
    Step(120);
    EXPECT_NEAR(puck->GetLinearVelocity().Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(puck->GetAngularVelocity(), 0.0f, 1e-4f);
}

// No position correction: a puck moved away by hand stays where it was put.
TEST_F(FrictionJointTest, NeverCorrectsPositions)
{
    qxFrictionJoint* joint = Make(1.0e6f, 1.0e6f, qxVec2(1.0f, 2.0f));
    ASSERT_NE(joint, nullptr);
    puck->SetTransform(qxVec2(4.0f, -1.0f), 0.7f);
    Step(10);
    EXPECT_EQ(puck->GetPosition().x, 4.0f);
    EXPECT_EQ(puck->GetPosition().y, -1.0f);
    EXPECT_EQ(puck->GetAngle(), 0.7f);
}

TEST_F(FrictionJointTest, LimitSettersAreStoredWithoutWaking)
{
    qxFrictionJoint* joint = Make(1.0f, 2.0f, qxVec2(1.0f, 2.0f));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetMaxForce(), 1.0f);
    EXPECT_EQ(joint->GetMaxTorque(), 2.0f);
    puck->SetSleepingAllowed(true);
    puck->SetAwake(false);
    joint->SetMaxForce(7.0f);
    joint->SetMaxTorque(9.0f);
    EXPECT_EQ(joint->GetMaxForce(), 7.0f);
    EXPECT_EQ(joint->GetMaxTorque(), 9.0f);
    EXPECT_FALSE(puck->IsAwake());
}
} // namespace
