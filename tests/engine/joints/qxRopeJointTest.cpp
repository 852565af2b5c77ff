#include "engine/collision/shapes/qxShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxRopeJoint.h"

#include "tests/support/JointTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include "tests/support/WebAssemblyLimits.h"

namespace
{

const float kDt = qxtest::kTimeStep;

// A static ground at the origin and fixture-less dynamic bodies with set mass properties: only the joint acts.
class RopeJointTest : public JointTestWorld
{
protected:
    // Rope from the ground's origin to body B's centre.
    qxRopeJoint* Rope(qxBody* b, float maxLength)
    {
        qxRopeJointDef jd;
        jd.bodyA = m_ground;
        jd.bodyB = b;
        jd.localAnchorA.SetZero();
        jd.localAnchorB.SetZero();
        jd.maxLength = maxLength;
        return static_cast<qxRopeJoint*>(World()->CreateJoint(&jd));
    }
};

TEST_F(RopeJointTest, DefinitionDefaults)
{
    qxRopeJointDef jd;
    EXPECT_EQ(jd.type, ropeJoint);
    EXPECT_FALSE(jd.collideConnected);
    EXPECT_EQ(jd.localAnchorA.x, -1.0f);
    EXPECT_EQ(jd.localAnchorA.y, 0.0f);
    EXPECT_EQ(jd.localAnchorB.x, 1.0f);
    EXPECT_EQ(jd.localAnchorB.y, 0.0f);
    EXPECT_EQ(jd.maxLength, 0.0f);

    qxBody* b = AddBody(qxVec2(0.0f, -1.0f), 1.0f, 0.1f);
    qxRopeJoint* joint = Rope(b, 2.0f);
    EXPECT_EQ(joint->GetType(), ropeJoint);
    EXPECT_EQ(joint->GetMaxLength(), 2.0f);
    EXPECT_EQ(joint->GetLimitState(), inactiveLimit);
}

TEST_F(RopeJointTest, FallingBodyIsCaughtAtMaxLengthAndNeverStretchesBeyondIt)
{
    // Dropped from beside the anchor with 2 m of slack, swinging and bouncing on the taut rope.
    qxBody* b = AddBody(qxVec2(1.0f, 0.5f), 1.0f, 0.1f);
    qxRopeJoint* joint = Rope(b, 3.0f);

    float longest = 0.0f;
    bool wasSlack = false;
    for (int i = 0; i < 240; ++i)
    {
        Step();
        longest = std::fmax(longest, qxtest::AnchorSeparation(joint));
        wasSlack = wasSlack || qxtest::AnchorSeparation(joint) < 2.0f;
    }
    EXPECT_TRUE(wasSlack);
    EXPECT_LE(longest, 3.0f + qx_linearTolerance);
    // It ends up swinging on the taut rope, which pulls it towards the anchor.
    EXPECT_NEAR(qxtest::AnchorSeparation(joint), 3.0f, qx_linearTolerance);
    qxVec2 f = joint->GetReactionForce(1.0f / kDt);
    EXPECT_GT(f.Length(), 5.0f);
    EXPECT_GT(qxDot(f, joint->GetAnchorA() - joint->GetAnchorB()), 0.0f);
}

TEST_F(RopeJointTest, SlackRopeAppliesNothing)
{
    // Zero gravity, body B drifting away well inside the rope's reach: its motion is untouched.
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 1.0f, 0.1f);
    b->SetLinearVelocity(qxVec2(1.0f, 0.5f));
    qxRopeJoint* joint = Rope(b, 5.0f);

    for (int i = 0; i < 30; ++i)
    {
        Step();
        EXPECT_EQ(b->GetLinearVelocity().x, 1.0f);
        EXPECT_EQ(b->GetLinearVelocity().y, 0.5f);
        EXPECT_EQ(b->GetAngularVelocity(), 0.0f);
        EXPECT_EQ(joint->GetLimitState(), inactiveLimit);
        EXPECT_EQ(joint->GetReactionForce(1.0f / kDt).x, 0.0f);
        EXPECT_EQ(joint->GetReactionForce(1.0f / kDt).y, 0.0f);
    }
}

TEST_F(RopeJointTest, SlackRopeStopsTheAnchorsAtMaxLengthWithinTheStep)
{
    // 0.1 m of slack and 60 m/s outward: free motion would carry the body 1 m in one step.
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* b = AddBody(qxVec2(1.9f, 0.0f), 1.0f, 0.1f);
    b->SetLinearVelocity(qxVec2(60.0f, 0.0f));
    qxRopeJoint* joint = Rope(b, 2.0f);

    Step();

    EXPECT_EQ(joint->GetLimitState(), inactiveLimit);
    EXPECT_NEAR(b->GetPosition().x, 2.0f, 1e-4f);
    // Only the speed that closes the slack is left.
    EXPECT_NEAR(b->GetLinearVelocity().x, 0.1f / kDt, 1e-3f);
}

TEST_F(RopeJointTest, ReportsUpperLimitOnlyWhenStretchedAtTheStartOfAStep)
{
    struct StateCase
    {
        float startX;
        float maxLength;
        qxLimitState expected;
    };
    const StateCase cases[] = {
        {2.5f, 2.0f, atUpperLimit},
        {1.5f, 2.0f, inactiveLimit},
        {2.0f, 2.0f, inactiveLimit}, // exactly at its length is not beyond it
    };

    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.startX);
        qxWorld world(qxVec2(0.0f, 0.0f));
        qxBody* ground = qxtest::AddBareGround(&world);
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(c.startX, 0.0f);
        qxBody* b = world.CreateBody(&bd);

        qxRopeJointDef jd;
        jd.bodyA = ground;
        jd.bodyB = b;
        jd.localAnchorA.SetZero();
        jd.localAnchorB.SetZero();
        jd.maxLength = c.maxLength;
        qxRopeJoint* joint = static_cast<qxRopeJoint*>(world.CreateJoint(&jd));

        qxtest::StepWorld(&world);
        EXPECT_EQ(joint->GetLimitState(), c.expected);
        // A stretched rope is pulled back towards its length, by at most the correction limit per iteration.
        qxVec2 d = joint->GetAnchorB() - joint->GetAnchorA();
        EXPECT_LE(d.Length(), std::fmax(c.startX, c.maxLength) + 1e-6f);
        EXPECT_GE(d.Length(), c.startX - 3.0f * qx_linearCorrectionLimit - 1e-6f);
    }
}

TEST_F(RopeJointTest, CoincidentAnchorsAreSkipped)
{
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    qxRopeJoint* joint = Rope(b, 1.0f);

    Step();

    // Free fall for one step: gravity alone, no impulse, no NaN.
    EXPECT_FLOAT_EQ(b->GetLinearVelocity().y, -10.0f * kDt);
    EXPECT_EQ(b->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(joint->GetReactionForce(1.0f / kDt).x, 0.0f);
    EXPECT_EQ(joint->GetReactionForce(1.0f / kDt).y, 0.0f);
    EXPECT_EQ(joint->GetReactionTorque(1.0f / kDt), 0.0f);
}

TEST_F(RopeJointTest, DumpWritesTheDefinitionLines)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    qxRopeJointDef jd;
    jd.bodyA = m_ground;
    jd.bodyB = b;
    jd.collideConnected = true;
    jd.maxLength = 2.25f;
    qxJoint* joint = World()->CreateJoint(&jd);

    std::string text = qxtest::JointDumpLines(World(), joint);

    EXPECT_EQ(text, "  qxRopeJointDef jd;\n"
                    "  jd.bodyA = bodies[1];\n"
                    "  jd.bodyB = bodies[0];\n"
                    "  jd.collideConnected = bool(1);\n"
                    "  jd.localAnchorA.Set(-1.000000000000000e+00f, 0.000000000000000e+00f);\n"
                    "  jd.localAnchorB.Set(1.000000000000000e+00f, 0.000000000000000e+00f);\n"
                    "  jd.maxLength = 2.250000000000000e+00f;\n"
                    "  joints[0] = m_world->CreateJoint(&jd);\n");
}

TEST_F(RopeJointTest, DumpCompilesBackIntoTheSameJoints)
{
    QX_SKIP_WITHOUT_PROCESSES();
    qxBody* a = AddBody(qxVec2(-1.0f, 0.5f), 1.5f, 0.2f);
    qxBody* b = AddBody(qxVec2(1.25f, 2.0f), 0.5f, 0.05f);
    qxRopeJointDef jd;
    jd.bodyA = a;
    jd.bodyB = b;
    jd.localAnchorA.Set(0.3f, -0.1f);
    jd.localAnchorB.Set(-0.2f, 0.6f);
    jd.maxLength = 3.3f;
    World()->CreateJoint(&jd);
    Rope(a, 1.7f);

    QX_EXPECT_DUMP_REBUILDS_JOINTS(World(), "rope_joint_dump", qxRopeJoint, "%a %a %a %a %a", j->GetLocalAnchorA().x,
                                   j->GetLocalAnchorA().y, j->GetLocalAnchorB().x, j->GetLocalAnchorB().y,
                                   j->GetMaxLength());
}

TEST_F(RopeJointTest, DestroyingTheJointWakesItsBodiesAndFreesItsRecord)
{
    qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 1.0f, 0.1f);
    qxRopeJointDef jd;
    jd.bodyA = m_ground;
    jd.bodyB = b;
    jd.maxLength = 2.0f;
    qxtest::ExpectDestroyWakesAndFreesRecord(World(), jd, b);
}

// A stretched rope whose anchors are at most the linear tolerance apart is skipped for the step; one float
// further and it stops body B from moving away in the velocity solve.
TEST_F(RopeJointTest, DirectionNeedsMoreThanTheLinearToleranceBetweenTheAnchors)
{
    struct GapCase
    {
        float gap;
        bool acts;
    };
    const GapCase cases[] = {
        {qx_linearTolerance, false},
        {std::nextafter(qx_linearTolerance, 1.0f), true},
    };

    for (const GapCase& c : cases)
    {
        SCOPED_TRACE(c.gap);
        World()->SetGravity(qxVec2(0.0f, 0.0f));
        qxBody* b = AddBody(qxVec2(c.gap, 0.0f), 1.0f, 0.1f);
        b->SetLinearVelocity(qxVec2(1.0f, 0.0f));
        qxRopeJoint* joint = Rope(b, 0.001f);

        World()->Step(kDt, 8, 0);

        // Stretched at the start of the step either way.
        EXPECT_EQ(joint->GetLimitState(), atUpperLimit);
        EXPECT_EQ(b->GetLinearVelocity().x, c.acts ? 0.0f : 1.0f);
        EXPECT_EQ(b->GetLinearVelocity().y, 0.0f);
        World()->DestroyBody(b);
    }
}

} // namespace
