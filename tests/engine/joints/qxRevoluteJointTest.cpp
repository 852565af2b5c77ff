#include "engine/collision/shapes/qxShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxRevoluteJoint.h"

#include "tests/support/JointTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include "tests/support/WebAssemblyLimits.h"

namespace
{

const float kDt = qxtest::kTimeStep;

// A world with a static ground body at the origin and dynamic bodies whose mass properties are set directly,
// so that no fixtures and no contacts take part and the joint alone shapes the motion.
class RevoluteJointTest : public JointTestWorld
{
protected:
    qxBody* AddBody(const qxVec2& position, float angle, float mass, float inertiaAtCenter)
    {
        return qxtest::AddMassBody(World(), position, mass, inertiaAtCenter, angle);
    }

    qxRevoluteJoint* Hinge(qxBody* a, qxBody* b, const qxVec2& anchor, qxRevoluteJointDef jd = qxRevoluteJointDef())
    {
        jd.Initialize(a, b, anchor);
        return static_cast<qxRevoluteJoint*>(World()->CreateJoint(&jd));
    }
};

TEST_F(RevoluteJointTest, DefinitionDefaults)
{
    qxRevoluteJointDef jd;
    EXPECT_EQ(jd.type, revoluteJoint);
    EXPECT_EQ(jd.bodyA, nullptr);
    EXPECT_EQ(jd.bodyB, nullptr);
    EXPECT_FALSE(jd.collideConnected);
    EXPECT_EQ(jd.localAnchorA.x, 0.0f);
    EXPECT_EQ(jd.localAnchorA.y, 0.0f);
    EXPECT_EQ(jd.localAnchorB.x, 0.0f);
    EXPECT_EQ(jd.localAnchorB.y, 0.0f);
    EXPECT_EQ(jd.referenceAngle, 0.0f);
    EXPECT_FALSE(jd.enableLimit);
    EXPECT_EQ(jd.lowerAngle, 0.0f);
    EXPECT_EQ(jd.upperAngle, 0.0f);
    EXPECT_FALSE(jd.enableMotor);
    EXPECT_EQ(jd.motorSpeed, 0.0f);
    EXPECT_EQ(jd.maxMotorTorque, 0.0f);
}

TEST_F(RevoluteJointTest, InitializeMakesTheJointAngleStartAtZero)
{
    qxBody* a = AddBody(qxVec2(0.0f, 0.0f), 0.3f, 1.0f, 0.1f);
    qxBody* b = AddBody(qxVec2(1.0f, 0.5f), 0.5f, 1.0f, 0.1f);

    qxRevoluteJointDef jd;
    jd.Initialize(a, b, qxVec2(0.5f, 0.25f));
    EXPECT_EQ(jd.bodyA, a);
    EXPECT_EQ(jd.bodyB, b);
    EXPECT_EQ(jd.referenceAngle, 0.5f - 0.3f);

    qxRevoluteJoint* joint = static_cast<qxRevoluteJoint*>(World()->CreateJoint(&jd));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), revoluteJoint);
    EXPECT_EQ(joint->GetJointAngle(), 0.0f);
    EXPECT_EQ(joint->GetReferenceAngle(), 0.5f - 0.3f);

    // Both local anchors name the same world point.
    EXPECT_NEAR(joint->GetAnchorA().x, 0.5f, 1e-6f);
    EXPECT_NEAR(joint->GetAnchorA().y, 0.25f, 1e-6f);
    EXPECT_NEAR(joint->GetAnchorB().x, 0.5f, 1e-6f);
    EXPECT_NEAR(joint->GetAnchorB().y, 0.25f, 1e-6f);
}

TEST_F(RevoluteJointTest, SmallSwingPendulumHasTheClosedFormPeriod)
{
    const float L = 1.0f;
    const float theta0 = 0.1f;
    const float inertia = 0.01f;
    qxBody* bob = AddBody(qxVec2(L * qxSin(theta0), -L * qxCos(theta0)), 0.0f, 1.0f, inertia);
    Hinge(m_ground, bob, qxVec2(0.0f, 0.0f));

    // Time the crossings of the vertical (x changes sign), interpolated within the step.
    float t = 0.0f;
    float prevX = bob->GetPosition().x;
    float firstCrossing = -1.0f;
    float lastCrossing = -1.0f;
    int crossings = 0;
    float maxRadiusError = 0.0f;
    for (int i = 0; i < 600; ++i)
    {
        Step();
        t += kDt;
        float x = bob->GetPosition().x;
        if ((prevX > 0.0f) != (x > 0.0f))
        {
            float tc = t - kDt * x / (x - prevX);
            if (firstCrossing < 0.0f)
            {
                firstCrossing = tc;
            }
            lastCrossing = tc;
            ++crossings;
        }
        prevX = x;
        maxRadiusError = std::fmax(maxRadiusError, std::fabs(bob->GetPosition().Length() - L));
    }

    ASSERT_GE(crossings, 5);
    float period = 2.0f * (lastCrossing - firstCrossing) / float(crossings - 1);
    const float g = 10.0f;
    float simple = 2.0f * qx_pi * sqrtf(L / g);
    float physical = 2.0f * qx_pi * sqrtf((inertia + L * L) / (g * L));
    EXPECT_NEAR(period, simple, 0.03f * simple);
    EXPECT_NEAR(period, physical, 0.01f * physical);

    // The pin keeps the bob on its circle.
    EXPECT_LT(maxRadiusError, qx_linearTolerance);
}

TEST_F(RevoluteJointTest, PositionCorrectionPullsSeparatedAnchorsTogether)
{
    // The anchors start 0.3 m apart; velocity impulses alone would keep them apart.
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* a = AddBody(qxVec2(0.0f, 0.0f), 0.0f, 1.0f, 0.1f);
    qxBody* b = AddBody(qxVec2(1.3f, 0.0f), 0.0f, 1.0f, 0.1f);
    qxRevoluteJointDef jd;
    jd.bodyA = a;
    jd.bodyB = b;
    jd.localAnchorA.Set(0.5f, 0.0f);
    jd.localAnchorB.Set(-0.5f, 0.0f);
    qxRevoluteJoint* joint = static_cast<qxRevoluteJoint*>(World()->CreateJoint(&jd));

    Step(5);

    qxVec2 gap = joint->GetAnchorB() - joint->GetAnchorA();
    EXPECT_LT(gap.Length(), qx_linearTolerance);
    // Equal masses meet in the middle.
    EXPECT_NEAR(0.5f * (a->GetPosition().x + b->GetPosition().x), 0.65f, 1e-4f);
}

TEST_F(RevoluteJointTest, HangingBobFeelsItsWeightAsReactionForce)
{
    qxBody* bob = AddBody(qxVec2(0.0f, -1.0f), 0.0f, 2.0f, 0.1f);
    qxRevoluteJoint* joint = Hinge(m_ground, bob, qxVec2(0.0f, 0.0f));
    Step(30);

    qxVec2 f = joint->GetReactionForce(1.0f / kDt);
    EXPECT_NEAR(f.x, 0.0f, 1e-3f);
    EXPECT_NEAR(f.y, 20.0f, 0.02f);
    EXPECT_NEAR(bob->GetPosition().y, -1.0f, qx_linearTolerance);
}

struct LimitCase
{
    const char* name;
    float armX;          // the arm starts horizontal on this side of the pivot
    float expectedAngle; // the limit that gravity drives it into
    float torqueSign;    // sign of the limit torque that holds it
};

TEST_F(RevoluteJointTest, LimitsHoldAHorizontalArmUnderGravity)
{
    const LimitCase cases[] = {
        {"arm to the right falls onto the lower limit", 1.0f, -0.5f, 1.0f},
        {"arm to the left falls onto the upper limit", -1.0f, 0.5f, -1.0f},
    };

    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxWorld world(qxVec2(0.0f, -10.0f));
        qxBody* ground = qxtest::AddBareGround(&world);
        qxBody* arm = qxtest::AddMassBody(&world, qxVec2(c.armX, 0.0f), 1.0f, 0.05f);

        qxRevoluteJointDef jd;
        jd.Initialize(ground, arm, qxVec2(0.0f, 0.0f));
        jd.enableLimit = true;
        jd.lowerAngle = -0.5f;
        jd.upperAngle = 0.5f;
        qxRevoluteJoint* joint = static_cast<qxRevoluteJoint*>(world.CreateJoint(&jd));

        float worst = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            qxtest::StepWorld(&world);
            float angle = joint->GetJointAngle();
            worst = std::fmax(worst, std::fabs(angle) - 0.5f);
        }

        // The limit may be entered by about its slop and no more, and it holds the arm there.
        EXPECT_LT(worst, 2.0f * qx_angularTolerance);
        EXPECT_NEAR(joint->GetJointAngle(), c.expectedAngle, 2.0f * qx_angularTolerance);

        // At rest the limit carries the whole gravity torque m g L cos(angle).
        float gravityTorque = 10.0f * qxCos(0.5f);
        EXPECT_NEAR(joint->GetReactionTorque(1.0f / kDt), c.torqueSign * gravityTorque, 0.05f * gravityTorque);
    }
}

TEST_F(RevoluteJointTest, LeavingTheLimitDropsItsImpulse)
{
    qxBody* arm = AddBody(qxVec2(1.0f, 0.0f), 0.0f, 1.0f, 0.05f);
    qxRevoluteJointDef jd;
    jd.enableLimit = true;
    jd.lowerAngle = -0.5f;
    jd.upperAngle = 0.5f;
    qxRevoluteJoint* joint = Hinge(m_ground, arm, qxVec2(0.0f, 0.0f), jd);
    Step(60);
    ASSERT_GT(joint->GetReactionTorque(1.0f), 0.0f);

    // Put the arm back between the limits while the limit still holds its impulse: the next step must not
    // warm-start that stale impulse.
    arm->SetTransform(qxVec2(1.0f, 0.0f), 0.0f);
    arm->SetAwake(true);
    Step();
    EXPECT_EQ(joint->GetReactionTorque(1.0f / kDt), 0.0f);
    EXPECT_NEAR(arm->GetAngularVelocity(), -10.0f * kDt / (0.05f + 1.0f), 1e-3f);
}

TEST_F(RevoluteJointTest, NearlyEqualLimitsLockTheAngleAndOverrideTheMotor)
{
    qxBody* arm = AddBody(qxVec2(1.0f, 0.0f), 0.0f, 1.0f, 0.05f);
    qxRevoluteJointDef jd;
    jd.enableLimit = true;
    jd.lowerAngle = 0.2f;
    jd.upperAngle = 0.25f; // closer than 2 x the angular tolerance
    jd.enableMotor = true;
    jd.motorSpeed = -10.0f;
    jd.maxMotorTorque = 1000.0f;
    qxRevoluteJoint* joint = Hinge(m_ground, arm, qxVec2(0.0f, 0.0f), jd);

    Step(90);

    // Driven to the lower angle against gravity and against the motor, and held there (position iterations
    // stop once the error is within the angular tolerance).
    EXPECT_NEAR(joint->GetJointAngle(), 0.2f, qx_angularTolerance);
    EXPECT_NEAR(joint->GetJointSpeed(), 0.0f, 1e-3f);
    EXPECT_EQ(joint->GetMotorTorque(1.0f / kDt), 0.0f);
}

struct MotorCase
{
    float maxTorque;
    int steps;
    float expectedSpeed;
};

TEST_F(RevoluteJointTest, MotorDrivesTheRelativeSpeedWithinItsTorque)
{
    // Wheel of inertia 0.5 on a pin at its centre, no gravity: each saturated step adds dt T / I.
    const MotorCase cases[] = {
        {0.0f, 30, 0.0f},   // no torque never turns the wheel
        {1000.0f, 1, 2.0f}, // enough torque reaches the speed in one step
        {1.0f, 30, 1.0f},   // 30 steps of 1 N m on 0.5 kg m^2: 30 * (1/60) * 2
        {1.0f, 120, 2.0f},  // and it stops accelerating at the motor speed
    };

    for (const MotorCase& c : cases)
    {
        SCOPED_TRACE(c.maxTorque);
        qxWorld world(qxVec2(0.0f, 0.0f));
        qxBody* ground = qxtest::AddBareGround(&world);
        qxBody* wheel = qxtest::AddMassBody(&world, qxVec2(0.0f, 0.0f), 1.0f, 0.5f);

        qxRevoluteJointDef jd;
        jd.Initialize(ground, wheel, qxVec2(0.0f, 0.0f));
        jd.enableMotor = true;
        jd.motorSpeed = 2.0f;
        jd.maxMotorTorque = c.maxTorque;
        qxRevoluteJoint* joint = static_cast<qxRevoluteJoint*>(world.CreateJoint(&jd));

        for (int i = 0; i < c.steps; ++i)
        {
            qxtest::StepWorld(&world);
            // The motor never exceeds its torque.
            EXPECT_LE(std::fabs(joint->GetMotorTorque(1.0f)), kDt * c.maxTorque);
        }
        EXPECT_NEAR(joint->GetJointSpeed(), c.expectedSpeed, 1e-4f);
        EXPECT_NEAR(wheel->GetPosition().x, 0.0f, 1e-6f);
        EXPECT_NEAR(wheel->GetPosition().y, 0.0f, 1e-6f);
    }
}

TEST_F(RevoluteJointTest, BodiesWithoutRotationalInertiaKeepOnlyThePointConstraint)
{
    // Body B cannot rotate and body A is static: motor and limit must do nothing, the pin still holds.
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 0.0f, 1.0f, 0.0f);
    qxRevoluteJointDef jd;
    jd.enableMotor = true;
    jd.motorSpeed = 5.0f;
    jd.maxMotorTorque = 100.0f;
    jd.enableLimit = true;
    jd.lowerAngle = 1.0f; // the joint starts far below this limit
    jd.upperAngle = 2.0f;
    qxRevoluteJoint* joint = Hinge(m_ground, b, qxVec2(0.0f, 0.0f), jd);

    Step(60);

    EXPECT_EQ(b->GetAngle(), 0.0f);
    EXPECT_EQ(b->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(joint->GetMotorTorque(1.0f / kDt), 0.0f);
    EXPECT_EQ(joint->GetReactionTorque(1.0f / kDt), 0.0f);
    EXPECT_NEAR(b->GetPosition().y, 0.0f, qx_linearTolerance);
    EXPECT_NEAR(joint->GetReactionForce(1.0f / kDt).y, 10.0f, 0.01f);
}

struct WakeCase
{
    const char* name;
    void (*change)(qxRevoluteJoint*);
    bool wakes;
};

TEST_F(RevoluteJointTest, SettersWakeTheBodiesOnlyWhenTheyChangeSomething)
{
    const WakeCase cases[] = {
        {"EnableMotor", [](qxRevoluteJoint* j) { j->EnableMotor(true); }, true},
        {"SetMotorSpeed", [](qxRevoluteJoint* j) { j->SetMotorSpeed(1.0f); }, true},
        {"SetMaxMotorTorque", [](qxRevoluteJoint* j) { j->SetMaxMotorTorque(1.0f); }, true},
        {"EnableLimit with a new flag", [](qxRevoluteJoint* j) { j->EnableLimit(true); }, true},
        {"EnableLimit with the same flag", [](qxRevoluteJoint* j) { j->EnableLimit(false); }, false},
        {"SetLimits with new values", [](qxRevoluteJoint* j) { j->SetLimits(-0.1f, 0.3f); }, true},
        {"SetLimits with the stored values", [](qxRevoluteJoint* j) { j->SetLimits(-0.2f, 0.2f); }, false},
    };

    for (const WakeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxBody* a = AddBody(qxVec2(0.0f, 0.0f), 0.0f, 1.0f, 0.1f);
        qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 0.0f, 1.0f, 0.1f);
        qxRevoluteJointDef jd;
        jd.lowerAngle = -0.2f;
        jd.upperAngle = 0.2f;
        qxRevoluteJoint* joint = Hinge(a, b, qxVec2(0.5f, 0.0f), jd);
        a->SetAwake(false);
        b->SetAwake(false);

        c.change(joint);
        EXPECT_EQ(a->IsAwake(), c.wakes);
        EXPECT_EQ(b->IsAwake(), c.wakes);
    }
}

TEST_F(RevoluteJointTest, SettersStoreTheirValues)
{
    qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 0.0f, 1.0f, 0.1f);
    qxRevoluteJoint* joint = Hinge(m_ground, b, qxVec2(0.0f, 0.0f));
    joint->EnableMotor(true);
    joint->SetMotorSpeed(-3.0f);
    joint->SetMaxMotorTorque(7.0f);
    joint->EnableLimit(true);
    joint->SetLimits(-0.75f, 1.25f);
    EXPECT_TRUE(joint->IsMotorEnabled());
    EXPECT_EQ(joint->GetMotorSpeed(), -3.0f);
    EXPECT_EQ(joint->GetMaxMotorTorque(), 7.0f);
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_EQ(joint->GetLowerLimit(), -0.75f);
    EXPECT_EQ(joint->GetUpperLimit(), 1.25f);
}

TEST_F(RevoluteJointTest, DumpWritesTheDefinitionLines)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBody* b = AddBody(qxVec2(1.0f, 2.0f), 0.0f, 1.0f, 0.1f);
    qxRevoluteJointDef jd;
    jd.bodyA = m_ground;
    jd.bodyB = b;
    jd.collideConnected = true;
    jd.localAnchorA.Set(1.0f, 2.0f);
    jd.localAnchorB.Set(0.0f, 0.0f);
    jd.referenceAngle = 0.25f;
    jd.enableLimit = true;
    jd.lowerAngle = -0.5f;
    jd.upperAngle = 1.5f;
    jd.motorSpeed = 2.0f;
    jd.maxMotorTorque = 100.0f;
    qxJoint* joint = World()->CreateJoint(&jd);

    // The world dump numbers the bodies (newest first), then the joint writes its own lines.
    std::string text = qxtest::JointDumpLines(World(), joint);

    EXPECT_EQ(text, "  qxRevoluteJointDef jd;\n"
                    "  jd.bodyA = bodies[1];\n"
                    "  jd.bodyB = bodies[0];\n"
                    "  jd.collideConnected = bool(1);\n"
                    "  jd.localAnchorA.Set(1.000000000000000e+00f, 2.000000000000000e+00f);\n"
                    "  jd.localAnchorB.Set(0.000000000000000e+00f, 0.000000000000000e+00f);\n"
                    "  jd.referenceAngle = 2.500000000000000e-01f;\n"
                    "  jd.enableLimit = bool(1);\n"
                    "  jd.lowerAngle = -5.000000000000000e-01f;\n"
                    "  jd.upperAngle = 1.500000000000000e+00f;\n"
                    "  jd.enableMotor = bool(0);\n"
                    "  jd.motorSpeed = 2.000000000000000e+00f;\n"
                    "  jd.maxMotorTorque = 1.000000000000000e+02f;\n"
                    "  joints[0] = m_world->CreateJoint(&jd);\n");
}

TEST_F(RevoluteJointTest, DumpCompilesBackIntoTheSameJoints)
{
    QX_SKIP_WITHOUT_PROCESSES();
    qxBody* a = AddBody(qxVec2(-1.0f, 0.5f), 0.3f, 1.5f, 0.2f);
    qxBody* b = AddBody(qxVec2(1.25f, 2.0f), -0.7f, 0.5f, 0.05f);
    qxRevoluteJointDef jd;
    jd.Initialize(a, b, qxVec2(0.1f, 1.3f));
    jd.collideConnected = true;
    jd.enableLimit = true;
    jd.lowerAngle = -0.3f;
    jd.upperAngle = 0.9f;
    jd.enableMotor = true;
    jd.motorSpeed = 1.7f;
    jd.maxMotorTorque = 12.5f;
    World()->CreateJoint(&jd);
    // A second joint to the static ground, so the dump numbers more than one joint.
    Hinge(m_ground, a, qxVec2(-1.0f, 0.0f));

    QX_EXPECT_DUMP_REBUILDS_JOINTS(World(), "revolute_joint_dump", qxRevoluteJoint, "%a %a %a %a %a %d %a %a %d %a %a",
                                   j->GetLocalAnchorA().x, j->GetLocalAnchorA().y, j->GetLocalAnchorB().x,
                                   j->GetLocalAnchorB().y, j->GetReferenceAngle(), j->IsLimitEnabled(),
                                   j->GetLowerLimit(), j->GetUpperLimit(), j->IsMotorEnabled(), j->GetMotorSpeed(),
                                   j->GetMaxMotorTorque());
}

TEST_F(RevoluteJointTest, DestroyingTheJointWakesItsBodiesAndFreesItsRecord)
{
    qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 0.0f, 1.0f, 0.1f);
    qxRevoluteJointDef jd;
    jd.Initialize(m_ground, b, qxVec2(0.0f, 0.0f));
    qxtest::ExpectDestroyWakesAndFreesRecord(World(), jd, b);
}

// The limits lock the angle only when they are closer than twice the angular tolerance: at exactly that gap the
// limit stays one-sided and the motor still turns the wheel off its lower limit in one step.
TEST_F(RevoluteJointTest, LimitsLockOnlyWhenCloserThanTwiceTheAngularTolerance)
{
    ASSERT_EQ(2.0f * qx_angularTolerance, 0.06981318f);
    // One motor impulse of motorMass x speed = 0.5 reaches the speed when free.
    qxtest::ExpectLimitsLockOnlyBelowTwiceTheTolerance(
        qx_angularTolerance, 0.5f / kDt,
        [](float upper)
        {
            qxWorld world(qxVec2(0.0f, 0.0f));
            qxBody* ground = qxtest::AddBareGround(&world);
            qxBody* wheel = qxtest::AddMassBody(&world, qxVec2(0.0f, 0.0f), 1.0f, 0.5f);

            qxRevoluteJointDef jd;
            jd.Initialize(ground, wheel, qxVec2(0.0f, 0.0f));
            jd.enableLimit = true;
            jd.lowerAngle = 0.0f;
            jd.upperAngle = upper;
            jd.enableMotor = true;
            jd.motorSpeed = 1.0f;
            jd.maxMotorTorque = 1000.0f;
            qxRevoluteJoint* joint = static_cast<qxRevoluteJoint*>(world.CreateJoint(&jd));

            world.Step(kDt, 8, 0);
            if (upper == 2.0f * qx_angularTolerance)
            {
                // Free: the lower limit lets go of the wheel the motor turns away from it.
                EXPECT_EQ(joint->GetReactionTorque(1.0f / kDt), 0.0f);
            }
            return qxtest::LimitStepResult{joint->GetMotorTorque(1.0f / kDt), wheel->GetAngularVelocity()};
        });
}

} // namespace
