/*
 * Pulls a dynamic body towards a movable target and checks the spring, the force cap, the loss of
 * spin, waking and the dump text. The fixture removes gravity and collision shapes, so motion
 * comes from the joint or from a velocity the test sets. Drag creates the joint with the target at
 * the grab point and moves the target afterwards; this order matters because the target at
 * creation decides which point of body B is held. Stepping the world then yields the velocities
 * and reaction forces that the tests compare with hand-computed values.
 */
#include "engine/collision/shapes/qxShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxMouseJoint.h"

#include "tests/support/JointTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include "tests/support/WebAssemblyLimits.h"

namespace
{

// Must equal the step the fixture takes: expected speeds are built from it, and reaction forces
// are asked for with 1 / kDt to turn an impulse into a force.
const float kDt = qxtest::kTimeStep;

// Zero gravity, a static ground as body A and one fixture-less dynamic body B with set mass properties.
class MouseJointTest : public WorldFixture
{
protected:
    MouseJointTest()
    {
        World()->SetGravity(qxVec2(0.0f, 0.0f));
        m_ground = qxtest::AddBareGround(World());
        // Mass 2 kg and inertia 0.5. Several tests grab at this same point (1, 2), the centre of
        // mass, where the pull has no lever arm.
        m_body = qxtest::AddMassBody(World(), qxVec2(1.0f, 2.0f), 2.0f, 0.5f);
    }

    // Grabs body B at `grab`, then moves the target to `target`.
    qxMouseJoint* Drag(const qxVec2& grab, const qxVec2& target, float maxForce)
    {
        qxMouseJointDef jd;
        jd.bodyA = m_ground;
        jd.bodyB = m_body;
        jd.target = grab;
        jd.maxForce = maxForce;
        qxMouseJoint* joint = static_cast<qxMouseJoint*>(World()->CreateJoint(&jd));
        // Besides moving the target this wakes body B, so the drag takes effect on the next step.
        joint->SetTarget(target);
        return joint;
    }

    qxBody* m_ground;
    qxBody* m_body;
};

TEST_F(MouseJointTest, DefinitionDefaults)
{
    qxMouseJointDef jd;
    EXPECT_EQ(jd.type, mouseJoint);
    EXPECT_FALSE(jd.collideConnected);
    EXPECT_EQ(jd.target.x, 0.0f);
    EXPECT_EQ(jd.target.y, 0.0f);
    // With no force allowed by default, a joint does nothing until the caller sets a limit.
    EXPECT_EQ(jd.maxForce, 0.0f);
    EXPECT_EQ(jd.frequencyHz, 5.0f);
    EXPECT_EQ(jd.dampingRatio, 0.7f);
}

TEST_F(MouseJointTest, GrabsBodyBWhereTheTargetStarts)
{
    qxMouseJointDef jd;
    jd.bodyA = m_ground;
    jd.bodyB = m_body;
    jd.target.Set(1.5f, 2.25f);
    jd.maxForce = 10.0f;
    qxMouseJoint* joint = static_cast<qxMouseJoint*>(World()->CreateJoint(&jd));

    // Anchor A is the target itself and compares exactly. Anchor B is a point carried by the body,
    // so its comparison allows for rounding.
    EXPECT_EQ(joint->GetAnchorA().x, 1.5f);
    EXPECT_EQ(joint->GetAnchorA().y, 2.25f);
    EXPECT_FLOAT_EQ(joint->GetAnchorB().x, 1.5f);
    EXPECT_FLOAT_EQ(joint->GetAnchorB().y, 2.25f);
    EXPECT_EQ(joint->GetMaxForce(), 10.0f);
    EXPECT_EQ(joint->GetFrequency(), 5.0f);
    EXPECT_EQ(joint->GetDampingRatio(), 0.7f);

    // The target moves; the grab point stays on the body.
    joint->SetTarget(qxVec2(4.0f, 0.0f));
    EXPECT_EQ(joint->GetTarget().x, 4.0f);
    EXPECT_EQ(joint->GetAnchorA().x, 4.0f);
    EXPECT_FLOAT_EQ(joint->GetAnchorB().x, 1.5f);
}

TEST_F(MouseJointTest, ZeroMaxForceAppliesNothing)
{
    qxMouseJoint* joint = Drag(qxVec2(1.0f, 2.0f), qxVec2(10.0f, -5.0f), 0.0f);
    Step(30);
    // The target is metres away, yet a cap of zero leaves no impulse at all, so position and
    // velocity must be exactly unchanged.
    EXPECT_EQ(m_body->GetPosition().x, 1.0f);
    EXPECT_EQ(m_body->GetPosition().y, 2.0f);
    EXPECT_EQ(m_body->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(m_body->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(joint->GetReactionForce(1.0f / kDt).x, 0.0f);
    EXPECT_EQ(joint->GetReactionForce(1.0f / kDt).y, 0.0f);
}

TEST_F(MouseJointTest, FarTargetSaturatesAtMaxForce)
{
    // 100 N on 2 kg: the body gains at most dt x 50 m/s per step, straight towards the target.
    qxMouseJoint* joint = Drag(qxVec2(1.0f, 2.0f), qxVec2(1000.0f, 2.0f), 100.0f);
    for (int i = 1; i <= 30; ++i)
    {
        Step();
        EXPECT_NEAR(joint->GetReactionForce(1.0f / kDt).Length(), 100.0f, 1e-3f);
        // After step i the speed is i x dt x 50. The tolerance grows with i because each step adds
        // its own rounding error.
        EXPECT_NEAR(m_body->GetLinearVelocity().x, float(i) * kDt * 50.0f, 1e-4f * float(i));
        EXPECT_NEAR(m_body->GetLinearVelocity().y, 0.0f, 1e-6f);
    }
    EXPECT_EQ(joint->GetReactionTorque(1.0f / kDt), 0.0f);
}

TEST_F(MouseJointTest, SpringBringsTheGrabPointToTheTarget)
{
    qxMouseJoint* joint = Drag(qxVec2(1.0f, 2.0f), qxVec2(3.0f, 0.5f), 1000.0f);
    // The target is 2.5 m from the grab point. The default spring, 5 Hz at damping ratio 0.7,
    // overshoots slightly, and the long run lets that die out.
    Step(180);
    qxVec2 error = joint->GetAnchorB() - joint->GetTarget();
    EXPECT_LT(error.Length(), 1e-3f);
    EXPECT_LT(m_body->GetLinearVelocity().Length(), 1e-2f);
}

TEST_F(MouseJointTest, AngularVelocityLosesTwoPercentPerStep)
{
    // Grabbed at the centre of mass, so the joint's impulses exert no torque.
    m_body->SetAngularVelocity(3.0f);
    Drag(qxVec2(1.0f, 2.0f), qxVec2(1.0f, 2.0f), 100.0f);

    // Multiplied step by step (3, 2.94, 2.8812, ...) rather than taken as a power, so it rounds as
    // the solver does and can be compared exactly.
    float expected = 3.0f;
    for (int i = 0; i < 10; ++i)
    {
        Step();
        expected *= 0.98f;
        EXPECT_EQ(m_body->GetAngularVelocity(), expected);
    }
}

TEST_F(MouseJointTest, OnlySetTargetWakesTheBody)
{
    struct WakeCase
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(qxMouseJoint*);
        bool wakes;
    };
    const WakeCase cases[] = {
        {"SetTarget", [](qxMouseJoint* j) { j->SetTarget(qxVec2(5.0f, 5.0f)); }, true},
        {"SetMaxForce", [](qxMouseJoint* j) { j->SetMaxForce(7.0f); }, false},
        {"SetFrequency", [](qxMouseJoint* j) { j->SetFrequency(2.0f); }, false},
        {"SetDampingRatio", [](qxMouseJoint* j) { j->SetDampingRatio(0.1f); }, false},
    };
    qxMouseJoint* joint = Drag(qxVec2(1.0f, 2.0f), qxVec2(1.0f, 2.0f), 10.0f);
    for (const WakeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All rows share one joint and body; putting the body to sleep again erases the effect of
        // the row before.
        m_body->SetAwake(false);
        c.change(joint);
        EXPECT_EQ(m_body->IsAwake(), c.wakes);
    }
    // The setters that left the body asleep must still have stored their values.
    EXPECT_EQ(joint->GetMaxForce(), 7.0f);
    EXPECT_EQ(joint->GetFrequency(), 2.0f);
    EXPECT_EQ(joint->GetDampingRatio(), 0.1f);
}

TEST_F(MouseJointTest, DumpIsASingleUnsupportedLine)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxMouseJoint* joint = Drag(qxVec2(1.0f, 2.0f), qxVec2(3.0f, 2.0f), 10.0f);

    testing::internal::CaptureStdout();
    joint->Dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mouse joint dumping is not supported.\n");

    testing::internal::CaptureStdout();
    World()->Dump();
    std::string world = testing::internal::GetCapturedStdout();
    // The world wraps the joint's output in its own braces, so the single line must be all there
    // is between them.
    EXPECT_NE(world.find("{\nMouse joint dumping is not supported.\n}\n"), std::string::npos);
}

TEST_F(MouseJointTest, DestroyingTheJointWakesItsBodiesAndFreesItsRecord)
{
    qxBody* b = m_body;
    qxMouseJointDef jd;
    jd.bodyA = m_ground;
    jd.bodyB = b;
    // The target lies on the body's centre, so the joint starts without any pull.
    jd.target = b->GetPosition();
    jd.maxForce = 10.0f;
    qxtest::ExpectDestroyWakesAndFreesRecord(World(), jd, b);
}

} // namespace
