/*
 * Runs small scenes in which a distance joint is the only constraint and compares the bodies'
 * motion with results worked out by hand. Most scenes share one path: a body is added, joined to
 * the ground or to another body, the world is stepped, and anchor separation, velocity or reaction
 * is read back. Rigid joints are checked for holding their length and for their capped position
 * correction, soft ones for spring motion without that correction. Further tests cover the
 * definition, the accessors, the dumped text and the joint's destruction.
 */
#include "engine/collision/shapes/qxShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxDistanceJoint.h"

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
class DistanceJointTest : public JointTestWorld
{
protected:
    // The definition is taken by value, so a caller can preset frequency and damping and they
    // survive Initialize. A preset length does not: Initialize measures it between the two world
    // anchors. A joint made here therefore starts exactly at its length, and tests that need a
    // stretched one call SetLength afterwards.
    qxDistanceJoint* Link(qxBody* a, qxBody* b, const qxVec2& anchorA, const qxVec2& anchorB,
                          qxDistanceJointDef jd = qxDistanceJointDef())
    {
        jd.Initialize(a, b, anchorA, anchorB);
        return static_cast<qxDistanceJoint*>(World()->CreateJoint(&jd));
    }
};

TEST_F(DistanceJointTest, DefinitionDefaultsAndInitialize)
{
    qxDistanceJointDef jd;
    EXPECT_EQ(jd.type, distanceJoint);
    EXPECT_FALSE(jd.collideConnected);
    EXPECT_EQ(jd.localAnchorA.x, 0.0f);
    EXPECT_EQ(jd.localAnchorA.y, 0.0f);
    EXPECT_EQ(jd.localAnchorB.x, 0.0f);
    EXPECT_EQ(jd.localAnchorB.y, 0.0f);
    EXPECT_EQ(jd.length, 1.0f);
    EXPECT_EQ(jd.frequencyHz, 0.0f);
    EXPECT_EQ(jd.dampingRatio, 0.0f);

    qxBody* b = AddBody(qxVec2(4.0f, 1.0f), 1.0f, 0.1f);
    // The anchors lie 3 apart in x and 4 in y, so the length becomes 5. Each local anchor is the
    // world point relative to its body: (4, 5) less the body's position (4, 1) gives (0, 4).
    jd.Initialize(m_ground, b, qxVec2(1.0f, 1.0f), qxVec2(4.0f, 5.0f));
    EXPECT_EQ(jd.bodyA, m_ground);
    EXPECT_EQ(jd.bodyB, b);
    EXPECT_EQ(jd.localAnchorA.x, 1.0f);
    EXPECT_EQ(jd.localAnchorA.y, 1.0f);
    EXPECT_EQ(jd.localAnchorB.x, 0.0f);
    EXPECT_EQ(jd.localAnchorB.y, 4.0f);
    EXPECT_EQ(jd.length, 5.0f);
}

TEST_F(DistanceJointTest, RigidJointHoldsItsLengthWhileSwinging)
{
    // A bar of length 2 from a fixed point to a swinging body, started sideways with some speed.
    qxBody* b = AddBody(qxVec2(2.0f, 0.0f), 1.0f, 0.1f);
    b->SetLinearVelocity(qxVec2(0.0f, 3.0f));
    qxDistanceJoint* joint = Link(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(2.0f, 0.0f));
    ASSERT_EQ(joint->GetLength(), 2.0f);

    float worst = 0.0f;
    float lowest = 0.0f;
    for (int i = 0; i < 240; ++i)
    {
        Step();
        // The error is taken after every step, so a brief stretch in mid-swing counts as much as
        // one at the end.
        worst = std::fmax(worst, std::fabs(qxtest::AnchorSeparation(joint) - 2.0f));
        lowest = std::fmin(lowest, b->GetPosition().y);
    }
    EXPECT_LT(worst, qx_linearTolerance);
    // The bob really swung through the bottom of its circle.
    EXPECT_LT(lowest, -1.99f);
}

TEST_F(DistanceJointTest, RigidJointBetweenTwoFreeBodiesKeepsMomentum)
{
    // A separate world without gravity leaves the joint's equal and opposite impulses as the only
    // influence. Both bodies come from one definition with only position and velocity changed, so
    // their masses match and the plain sum of velocities can stand for total momentum.
    qxWorld world(qxVec2(0.0f, 0.0f));
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position.Set(-1.0f, 0.0f);
    bd.linearVelocity.Set(0.0f, 1.0f);
    qxBody* a = world.CreateBody(&bd);
    bd.position.Set(1.0f, 0.0f);
    bd.linearVelocity.Set(0.0f, -1.0f);
    qxBody* b = world.CreateBody(&bd);

    qxDistanceJointDef jd;
    jd.Initialize(a, b, a->GetPosition(), b->GetPosition());
    qxJoint* joint = world.CreateJoint(&jd);

    qxtest::StepWorld(&world, 120);

    // The pair spins about its centre: total momentum stays zero and the bar stays 2 long.
    qxVec2 p = a->GetLinearVelocity() + b->GetLinearVelocity();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    qxVec2 centre = 0.5f * (a->GetPosition() + b->GetPosition());
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    EXPECT_NEAR(qxtest::AnchorSeparation(joint), 2.0f, qx_linearTolerance);
}

TEST_F(DistanceJointTest, PositionCorrectionIsLimitedPerIteration)
{
    // Resting 1 m too long: three position iterations may remove at most 3 x 0.2 m in one step.
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* b = AddBody(qxVec2(2.0f, 0.0f), 1.0f, 0.1f);
    qxDistanceJoint* joint = Link(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(2.0f, 0.0f));
    joint->SetLength(1.0f);

    Step();
    // The error starts at 1 m and each of the three iterations removes 0.2 m, which leaves the
    // anchors 1.4 m apart.
    EXPECT_NEAR(qxtest::AnchorSeparation(joint), 2.0f - 3.0f * qx_linearCorrectionLimit, 1e-5f);
    // Position correction moves the body without giving it speed, so a body that was at rest still
    // has exactly zero velocity.
    EXPECT_EQ(b->GetLinearVelocity().x, 0.0f);

    // Only 0.4 m of error is left, and three more steps could remove up to 1.8 m.
    Step(3);
    EXPECT_NEAR(qxtest::AnchorSeparation(joint), 1.0f, qx_linearTolerance);
}

TEST_F(DistanceJointTest, SoftJointAtOneHertzOscillatesWithAPeriodNearOneSecond)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* b = AddBody(qxVec2(2.5f, 0.0f), 1.0f, 0.1f);
    qxDistanceJointDef jd;
    jd.frequencyHz = 1.0f;
    jd.dampingRatio = 0.0f;
    qxDistanceJoint* joint = Link(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(2.5f, 0.0f), jd);
    joint->SetLength(2.0f); // start stretched by 0.5 m

    float t = 0.0f;
    float prev = qxtest::AnchorSeparation(joint) - 2.0f;
    float first = -1.0f, last = -1.0f;
    int crossings = 0;
    for (int i = 0; i < 300; ++i)
    {
        Step();
        t += kDt;
        float e = qxtest::AnchorSeparation(joint) - 2.0f;
        // The stretch changed sign during this step, so the body passed the rest length. The signs
        // differ, so e - prev below cannot be zero.
        if ((prev > 0.0f) != (e > 0.0f))
        {
            // Linear interpolation places the crossing inside the step, counted back from its end.
            // With prev = 0.03 and e = -0.01 the fraction is -0.01 / -0.04 = 0.25, so the crossing
            // came a quarter step before t.
            float tc = t - kDt * e / (e - prev);
            // Crossing times are positive, so the negative start value means that none has been
            // recorded yet.
            if (first < 0.0f)
            {
                first = tc;
            }
            last = tc;
            ++crossings;
        }
        prev = e;
        // Motion stays on the joint line.
        EXPECT_NEAR(b->GetPosition().y, 0.0f, 1e-5f);
    }

    // Five seconds hold ten half-periods: the spring keeps swinging through all of them.
    ASSERT_GE(crossings, 9);
    // Neighbouring crossings are half a period apart, and n crossings enclose n - 1 gaps. Ten of
    // them from 0.25 s to 4.75 s give 2 * 4.5 / 9 = 1 s.
    float period = 2.0f * (last - first) / float(crossings - 1);
    EXPECT_NEAR(period, 1.0f, 0.05f);
}

TEST_F(DistanceJointTest, SoftJointDoesNoPositionCorrection)
{
    // A soft joint stretched far beyond its length and at rest: in the first step only the spring's
    // velocity acts, so the body moves by its velocity times dt and no more.
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* b = AddBody(qxVec2(3.0f, 0.0f), 1.0f, 0.1f);
    qxDistanceJointDef jd;
    jd.frequencyHz = 2.0f;
    jd.dampingRatio = 0.5f;
    qxDistanceJoint* joint = Link(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(3.0f, 0.0f), jd);
    joint->SetLength(1.0f);

    Step();
    float moved = 3.0f - b->GetPosition().x;
    EXPECT_GT(moved, 0.0f);
    // The body is pulled towards the ground, so its velocity is negative and the sign is flipped
    // to compare with the distance moved. Position correction would add movement that this
    // velocity does not account for.
    EXPECT_NEAR(moved, -b->GetLinearVelocity().x * kDt, 1e-6f);
}

TEST_F(DistanceJointTest, CoincidentAnchorsApplyNothing)
{
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* a = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    // The definition is filled in by hand because Initialize would measure a length of zero
    // between coinciding anchors.
    qxDistanceJointDef jd;
    jd.bodyA = a;
    jd.bodyB = b;
    jd.length = 1.0f; // the anchors coincide although the joint asks for a metre
    qxDistanceJoint* joint = static_cast<qxDistanceJoint*>(World()->CreateJoint(&jd));

    Step(10);

    // The comparisons are exact: with no line between the anchors there is no direction to push
    // in, so not even a tiny impulse is expected.
    EXPECT_EQ(a->GetPosition().x, 0.0f);
    EXPECT_EQ(a->GetPosition().y, 0.0f);
    EXPECT_EQ(b->GetPosition().x, 0.0f);
    EXPECT_EQ(b->GetPosition().y, 0.0f);
    EXPECT_EQ(b->GetAngle(), 0.0f);
    qxVec2 f = joint->GetReactionForce(1.0f / kDt);
    EXPECT_EQ(f.x, 0.0f);
    EXPECT_EQ(f.y, 0.0f);
    EXPECT_EQ(joint->GetReactionTorque(1.0f / kDt), 0.0f);
}

TEST_F(DistanceJointTest, HangingBodyFeelsItsWeightAlongTheJoint)
{
    qxBody* b = AddBody(qxVec2(0.0f, -1.5f), 3.0f, 0.1f);
    qxDistanceJoint* joint = Link(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(0.0f, -1.5f));
    Step(30);
    qxVec2 f = joint->GetReactionForce(1.0f / kDt);
    EXPECT_NEAR(f.x, 0.0f, 1e-3f);
    // The joint carries the whole weight: a mass of 3 under a gravity of 10 needs 30 N upwards on
    // body B.
    EXPECT_NEAR(f.y, 30.0f, 0.05f);
    // The joint acts along the line through its anchors and has no angular part, so its torque is
    // exactly zero.
    EXPECT_EQ(joint->GetReactionTorque(1.0f / kDt), 0.0f);
}

TEST_F(DistanceJointTest, AccessorsStoreAndRead)
{
    qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 1.0f, 0.1f);
    qxDistanceJoint* joint = Link(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f));
    joint->SetLength(3.0f);
    joint->SetFrequency(4.0f);
    joint->SetDampingRatio(0.25f);
    EXPECT_EQ(joint->GetLength(), 3.0f);
    EXPECT_EQ(joint->GetFrequency(), 4.0f);
    EXPECT_EQ(joint->GetDampingRatio(), 0.25f);
    // The anchor (1, 0) coincides with the body's position, so its local x is 0.
    EXPECT_EQ(joint->GetLocalAnchorB().x, 0.0f);
}

TEST_F(DistanceJointTest, DumpWritesTheDefinitionLines)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    qxDistanceJointDef jd;
    jd.bodyA = m_ground;
    jd.bodyB = b;
    // These values are exact in binary, so the expected text below shows round digits.
    jd.localAnchorA.Set(-2.0f, 0.5f);
    jd.localAnchorB.Set(0.25f, 0.0f);
    jd.length = 3.5f;
    jd.frequencyHz = 4.0f;
    jd.dampingRatio = 0.5f;
    qxJoint* joint = World()->CreateJoint(&jd);

    std::string text = qxtest::JointDumpLines(World(), joint);

    // The dump's body indices run from the newest body to the oldest: the ground was created first
    // and is bodies[1], while the body added here is bodies[0].
    EXPECT_EQ(text, "  qxDistanceJointDef jd;\n"
                    "  jd.bodyA = bodies[1];\n"
                    "  jd.bodyB = bodies[0];\n"
                    "  jd.collideConnected = bool(0);\n"
                    "  jd.localAnchorA.Set(-2.000000000000000e+00f, 5.000000000000000e-01f);\n"
                    "  jd.localAnchorB.Set(2.500000000000000e-01f, 0.000000000000000e+00f);\n"
                    "  jd.length = 3.500000000000000e+00f;\n"
                    "  jd.frequencyHz = 4.000000000000000e+00f;\n"
                    "  jd.dampingRatio = 5.000000000000000e-01f;\n"
                    "  joints[0] = m_world->CreateJoint(&jd);\n");
}

TEST_F(DistanceJointTest, DumpCompilesBackIntoTheSameJoints)
{
    QX_SKIP_WITHOUT_PROCESSES();
    qxBody* a = AddBody(qxVec2(-1.0f, 0.5f), 1.5f, 0.2f);
    qxBody* b = AddBody(qxVec2(1.25f, 2.0f), 0.5f, 0.05f);
    qxDistanceJointDef jd;
    // Anchors such as -0.9 and 2.3 have no exact binary form, so the dump must write enough digits
    // to bring back the same floats.
    jd.Initialize(a, b, qxVec2(-0.9f, 0.7f), qxVec2(1.1f, 2.3f));
    jd.frequencyHz = 3.5f;
    jd.dampingRatio = 0.3f;
    World()->CreateJoint(&jd);
    // A second, rigid joint on the ground makes the dump rebuild more than one joint, with both
    // zero and non-zero spring settings.
    Link(m_ground, a, qxVec2(0.0f, 3.0f), qxVec2(-1.0f, 0.5f));

    // The %a format prints a float in hexadecimal without rounding, so a difference in the last
    // bit shows. The format needs one %a for each value listed after it.
    QX_EXPECT_DUMP_REBUILDS_JOINTS(World(), "distance_joint_dump", qxDistanceJoint, "%a %a %a %a %a %a %a",
                                   j->GetLocalAnchorA().x, j->GetLocalAnchorA().y, j->GetLocalAnchorB().x,
                                   j->GetLocalAnchorB().y, j->GetLength(), j->GetFrequency(), j->GetDampingRatio());
}

TEST_F(DistanceJointTest, DestroyingTheJointWakesItsBodiesAndFreesItsRecord)
{
    qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 1.0f, 0.1f);
    qxDistanceJointDef jd;
    jd.Initialize(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f));
    qxtest::ExpectDestroyWakesAndFreesRecord(World(), jd, b);
}

// Anchors at most the linear tolerance apart give the velocity row no direction; one float further and the
// rigid row stops body B's motion along the line in the velocity solve.
TEST_F(DistanceJointTest, DirectionNeedsMoreThanTheLinearToleranceBetweenTheAnchors)
{
    struct GapCase
    {
        // Distance between the anchors at the start, and whether the velocity row is expected to
        // act at that distance.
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
        // Each case gets a fresh world, so no body or joint carries over from the case before.
        qxWorld world(qxVec2(0.0f, 0.0f));
        qxBody* ground = qxtest::AddBareGround(&world);
        qxBody* b = qxtest::AddMassBody(&world, qxVec2(c.gap, 0.0f), 1.0f, 0.1f);
        b->SetLinearVelocity(qxVec2(1.0f, 0.0f));

        // Both local anchors keep their default of zero, so the separation is just the distance
        // between the bodies, which is the gap.
        qxDistanceJointDef jd;
        jd.bodyA = ground;
        jd.bodyB = b;
        jd.length = 1.0f;
        world.CreateJoint(&jd);

        // Velocity iterations only: the position phase would correct along the freshly normalized line.
        world.Step(kDt, 8, 0);

        // An acting row removes the whole 1 m/s, even though the joint is far shorter than its
        // length of 1; that error is left to the position phase. An idle row leaves the speed
        // untouched.
        EXPECT_EQ(b->GetLinearVelocity().x, c.acts ? 0.0f : 1.0f);
        EXPECT_EQ(b->GetLinearVelocity().y, 0.0f);
    }
}

} // namespace
