/*
 * Checks a joint that lets body B slide along an axis fixed in body A while blocking sideways
 * motion and relative rotation, with an optional motor and limits. Definitions come from
 * Initialize, which makes the current pose translation zero, or are filled by hand when the
 * starting pose should differ from zero or violate the joint. The world creates the joint,
 * stepping solves it, and translation, speed and forces are read back. Expected values come from
 * simple mechanics, which works because the bodies have no fixtures and nothing but gravity and
 * joints acts on them.
 */
#include "engine/collision/shapes/qxShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxRevoluteJoint.h"

#include "tests/support/JointTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include "tests/support/WebAssemblyLimits.h"

namespace
{

// Forces are read as impulse times 1 / kDt and elapsed time as steps times kDt, so this must be
// the step the fixture uses.
const float kDt = qxtest::kTimeStep;

// A static ground at the origin and fixture-less dynamic bodies with set mass properties: only the joint acts.
class PrismaticJointTest : public JointTestWorld
{
protected:
    // A vertical slide through the origin: gravity pulls body B along the negative axis.
    qxPrismaticJoint* VerticalSlider(qxBody* b, qxPrismaticJointDef jd = qxPrismaticJointDef())
    {
        // Initialize fills in bodies, anchors, axis and reference angle but keeps the limit and
        // motor settings, so callers can preset those in jd. The anchor is b's current position,
        // which makes that position translation zero.
        jd.Initialize(m_ground, b, b->GetPosition(), qxVec2(0.0f, 1.0f));
        return static_cast<qxPrismaticJoint*>(World()->CreateJoint(&jd));
    }
};

TEST_F(PrismaticJointTest, DefinitionDefaults)
{
    qxPrismaticJointDef jd;
    EXPECT_EQ(jd.type, prismaticJoint);
    EXPECT_FALSE(jd.collideConnected);
    EXPECT_EQ(jd.localAnchorA.x, 0.0f);
    EXPECT_EQ(jd.localAnchorA.y, 0.0f);
    EXPECT_EQ(jd.localAnchorB.x, 0.0f);
    EXPECT_EQ(jd.localAnchorB.y, 0.0f);
    // A definition filled by hand therefore slides along body A's local x axis unless told
    // otherwise.
    EXPECT_EQ(jd.localAxisA.x, 1.0f);
    EXPECT_EQ(jd.localAxisA.y, 0.0f);
    EXPECT_EQ(jd.referenceAngle, 0.0f);
    EXPECT_FALSE(jd.enableLimit);
    // Both limits start at 0, so enabling the limit without setting a range locks the slide at
    // zero translation.
    EXPECT_EQ(jd.lowerTranslation, 0.0f);
    EXPECT_EQ(jd.upperTranslation, 0.0f);
    EXPECT_FALSE(jd.enableMotor);
    // With no force allowed, enabling the motor alone has no effect.
    EXPECT_EQ(jd.maxMotorForce, 0.0f);
    EXPECT_EQ(jd.motorSpeed, 0.0f);
}

TEST_F(PrismaticJointTest, InitializeTakesTheAxisIntoBodyAAndStartsAtZeroTranslation)
{
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.angle = 0.5f * qx_pi; // body A turned a quarter: the world y axis is its local x axis
    bd.position.Set(1.0f, 1.0f);
    qxBody* a = World()->CreateBody(&bd);
    qxBody* b = AddBody(qxVec2(3.0f, 2.0f), 1.0f, 0.1f);

    qxPrismaticJointDef jd;
    jd.Initialize(a, b, qxVec2(2.0f, 1.5f), qxVec2(0.0f, 1.0f));
    // Turning the world axis (0, 1) back by body A's quarter turn gives (1, 0) in its own frame.
    EXPECT_NEAR(jd.localAxisA.x, 1.0f, 1e-6f);
    EXPECT_NEAR(jd.localAxisA.y, 0.0f, 1e-6f);
    // The reference angle is body B's angle minus body A's, here 0 - pi/2; the joint then holds
    // that difference.
    EXPECT_EQ(jd.referenceAngle, 0.0f - 0.5f * qx_pi);

    qxPrismaticJoint* joint = static_cast<qxPrismaticJoint*>(World()->CreateJoint(&jd));
    // Both local anchors come from the one world point (2, 1.5), so they coincide and the
    // translation starts at zero even though the bodies' centres are apart.
    EXPECT_NEAR(joint->GetJointTranslation(), 0.0f, 1e-6f);
    EXPECT_NEAR(joint->GetAnchorA().x, joint->GetAnchorB().x, 1e-6f);
    EXPECT_NEAR(joint->GetAnchorA().y, joint->GetAnchorB().y, 1e-6f);
}

TEST_F(PrismaticJointTest, TheAxisIsStoredNormalized)
{
    struct AxisCase
    {
        qxVec2 given;
        qxVec2 stored;
    };
    // Length is divided out and direction kept, sign included: (3, 4) has length 5 and becomes
    // (0.6, 0.8).
    const AxisCase cases[] = {
        {qxVec2(2.0f, 0.0f), qxVec2(1.0f, 0.0f)},
        {qxVec2(0.0f, -0.5f), qxVec2(0.0f, -1.0f)},
        {qxVec2(3.0f, 4.0f), qxVec2(0.6f, 0.8f)},
        // Too short to normalize: kept as given.
        {qxVec2(1e-8f, 0.0f), qxVec2(1e-8f, 0.0f)},
    };
    // The four joints pile up on this one body, which is harmless because the world is never
    // stepped here.
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    for (const AxisCase& c : cases)
    {
        qxPrismaticJointDef jd;
        jd.bodyA = m_ground;
        jd.bodyB = b;
        // Set directly instead of through Initialize, so the normalizing seen below happens when
        // the joint is created.
        jd.localAxisA = c.given;
        qxPrismaticJoint* joint = static_cast<qxPrismaticJoint*>(World()->CreateJoint(&jd));
        EXPECT_FLOAT_EQ(joint->GetLocalAxisA().x, c.stored.x);
        EXPECT_FLOAT_EQ(joint->GetLocalAxisA().y, c.stored.y);
    }
}

TEST_F(PrismaticJointTest, FreeSlideFallsAtGAlongTheAxisAndNowhereElse)
{
    // A slanted axis: body B may only move along it, so it accelerates at g times the axis' slope.
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    qxPrismaticJointDef jd;
    // Given with length 5; as a unit vector the axis is (0.6, 0.8), the numbers used in the checks
    // below.
    jd.Initialize(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(3.0f, 4.0f));
    qxPrismaticJoint* joint = static_cast<qxPrismaticJoint*>(World()->CreateJoint(&jd));

    Step(60);

    // Along the axis gravity's share is -10 * 0.8.
    float t = 60.0f * kDt;
    EXPECT_NEAR(joint->GetJointSpeed(), -8.0f * t, 1e-3f);
    // The bound is much looser than the one for speed, because adding up discrete steps does not
    // give exactly the area under the speed curve.
    EXPECT_NEAR(joint->GetJointTranslation(), -0.5f * 8.0f * t * t, 0.1f);
    // Off the axis nothing moves and nothing turns.
    qxVec2 p = b->GetPosition();
    // The cross product of the position with the unit axis is the distance from the rail. A point
    // on it such as (-2.4, -3.2) gives -1.92 + 1.92 = 0.
    EXPECT_NEAR(p.x * 0.8f - p.y * 0.6f, 0.0f, qx_linearTolerance);
    EXPECT_NEAR(b->GetAngle(), 0.0f, 1e-4f);
}

TEST_F(PrismaticJointTest, LimitsStopTheSlide)
{
    struct LimitCase
    {
        const char* name;
        float motorSpeed; // 0: gravity drives it down; > 0: a strong motor drives it up
        float expected;
    };
    const LimitCase cases[] = {
        {"gravity onto the lower limit", 0.0f, -1.0f},
        {"motor onto the upper limit", 3.0f, 0.5f},
    };

    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The row's index sets x, 0 for the first body and 5 for the second. The first slider
        // stays in the world and is stepped along with the second.
        qxBody* b = AddBody(qxVec2(5.0f * (&c - cases), 0.0f), 1.0f, 0.1f);
        qxPrismaticJointDef jd;
        jd.enableLimit = true;
        jd.lowerTranslation = -1.0f;
        jd.upperTranslation = 0.5f;
        // The motor has to be off in the gravity case. At speed 0 it would act as a brake, and its
        // 100 N would easily hold the 10 N weight, so the slider would never reach the lower
        // limit.
        jd.enableMotor = c.motorSpeed != 0.0f;
        jd.motorSpeed = c.motorSpeed;
        jd.maxMotorForce = 100.0f;
        qxPrismaticJoint* joint = VerticalSlider(b, jd);

        float worstLow = 0.0f, worstHigh = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            Step();
            // Records the deepest overshoot at each step, so a breach that is corrected later
            // still counts: a translation of -1.03 leaves 0.03 here, more than the 0.01 allowed.
            worstLow = std::fmax(worstLow, -1.0f - joint->GetJointTranslation());
            worstHigh = std::fmax(worstHigh, joint->GetJointTranslation() - 0.5f);
        }
        EXPECT_LT(worstLow, 2.0f * qx_linearTolerance);
        EXPECT_LT(worstHigh, 2.0f * qx_linearTolerance);
        EXPECT_NEAR(joint->GetJointTranslation(), c.expected, 2.0f * qx_linearTolerance);
        EXPECT_NEAR(joint->GetJointSpeed(), 0.0f, 1e-3f);
    }
}

TEST_F(PrismaticJointTest, LimitForceCarriesTheWeightAndVanishesWhenTheLimitIsOff)
{
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 2.0f, 0.1f);
    qxPrismaticJointDef jd;
    jd.enableLimit = true;
    jd.lowerTranslation = -0.25f;
    jd.upperTranslation = 1.0f;
    qxPrismaticJoint* joint = VerticalSlider(b, jd);
    // Time enough to fall the 0.25 m to the lower limit and come to rest on it.
    Step(60);
    // At rest the limit carries the whole weight, 2 kg x 10 = 20 N. The axis is vertical, so the y
    // part of the reaction is the force along the slide.
    EXPECT_NEAR(joint->GetReactionForce(1.0f / kDt).y, 20.0f, 0.05f);

    joint->EnableLimit(false);
    EXPECT_FALSE(joint->IsLimitEnabled());
    Step();
    // With neither limit nor motor nothing acts along the axis, and the sideways constraint only
    // pushes in x, so the value is exactly zero and the body falls again.
    EXPECT_EQ(joint->GetReactionForce(1.0f / kDt).y, 0.0f);
    EXPECT_LT(joint->GetJointSpeed(), 0.0f);
}

TEST_F(PrismaticJointTest, NearlyEqualLimitsHoldTheSlideAtTheLowerLimitAndIgnoreTheMotor)
{
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    qxPrismaticJointDef jd;
    jd.enableLimit = true;
    // Both limits lie above the starting translation of 0, so the joint has to lift the body
    // before it can hold it.
    jd.lowerTranslation = 1.0f;
    jd.upperTranslation = 1.005f; // closer than 2 x the linear tolerance
    jd.enableMotor = true;
    // The motor pulls downward with up to 1000 N, far more than the weight, so if it took part the
    // slide could not stay at 1.
    jd.motorSpeed = -5.0f;
    jd.maxMotorForce = 1000.0f;
    qxPrismaticJoint* joint = VerticalSlider(b, jd);

    Step(60);

    // Moved 1 m up the axis against gravity and the motor, and held there.
    EXPECT_NEAR(joint->GetJointTranslation(), 1.0f, 1e-3f);
    EXPECT_NEAR(b->GetPosition().y, 1.0f, 1e-3f);
    EXPECT_NEAR(b->GetPosition().x, 0.0f, 1e-3f);
    // Exactly zero, not just small: while the limits lock the slide the motor contributes nothing.
    EXPECT_EQ(joint->GetMotorForce(1.0f / kDt), 0.0f);
}

TEST_F(PrismaticJointTest, MotorImpulseNeverExceedsDtTimesMaxForce)
{
    // 100 N lifting 5 kg against 50 N of weight: a net 50 N, so 10 m/s^2 upward until the speed is reached.
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 5.0f, 0.1f);
    qxPrismaticJointDef jd;
    jd.enableMotor = true;
    jd.motorSpeed = 4.0f;
    jd.maxMotorForce = 100.0f;
    qxPrismaticJoint* joint = VerticalSlider(b, jd);

    const float maxImpulse = kDt * 100.0f;
    for (int i = 0; i < 60; ++i)
    {
        Step();
        // Passing 1 instead of 1 / kDt returns the bare impulse, so the cap is compared without
        // the rounding of an extra scaling.
        EXPECT_LE(std::fabs(joint->GetMotorForce(1.0f)), maxImpulse);
        // Index 11 is the twelfth step, when the motor is still at full force and short of 4 m/s,
        // so the speed must be 10 m/s^2 times twelve steps.
        if (i == 11)
        {
            EXPECT_NEAR(joint->GetJointSpeed(), 10.0f * 12.0f * kDt, 1e-3f);
        }
    }
    EXPECT_NEAR(joint->GetJointSpeed(), 4.0f, 1e-3f);
    // Holding the speed needs exactly the weight.
    EXPECT_NEAR(joint->GetMotorForce(1.0f / kDt), 50.0f, 0.01f);
}

TEST_F(PrismaticJointTest, BodiesWithoutRotationalInertiaStillSolve)
{
    // Body A static, body B without inertia: the angular row has no mass and must not break the solve.
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.0f);
    qxPrismaticJointDef jd;
    // On a 45 degree axis x and y must stay equal, which makes any sideways drift easy to see.
    jd.Initialize(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(1.0f, 1.0f));
    jd.enableLimit = true;
    jd.lowerTranslation = -0.5f;
    jd.upperTranslation = 0.5f;
    qxPrismaticJoint* joint = static_cast<qxPrismaticJoint*>(World()->CreateJoint(&jd));

    // While sliding, the velocity itself follows the axis.
    Step(10);
    EXPECT_NEAR(b->GetLinearVelocity().x, b->GetLinearVelocity().y, 1e-4f);
    // Gravity's share along the axis is 10 x 0.707, and the vertical part of that is 5 m/s^2, so
    // the body must clearly be moving down after ten steps.
    EXPECT_LT(b->GetLinearVelocity().y, -0.5f);

    Step(80);

    qxVec2 p = b->GetPosition();
    // A division by the zero inertia would spread into the position as infinity or NaN.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(joint->GetJointTranslation(), -0.5f, 2.0f * qx_linearTolerance);
    EXPECT_NEAR(p.x, p.y, qx_linearTolerance);
    // A body without rotational inertia cannot be turned by the solver, so the angle keeps its
    // exact starting value.
    EXPECT_EQ(b->GetAngle(), 0.0f);
    // Resting on the limit.
    EXPECT_LT(b->GetLinearVelocity().Length(), 1e-3f);
}

TEST_F(PrismaticJointTest, LimitsOnlyPushSoTheBodyCanLeaveThem)
{
    struct LeaveCase
    {
        const char* name;
        float firstSpeed;  // the motor drives body B onto a limit ...
        float secondSpeed; // ... then away from it
    };
    const LeaveCase cases[] = {
        {"off the lower limit", -2.0f, 2.0f},
        {"off the upper limit", 2.0f, -2.0f},
    };

    for (const LeaveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxBody* b = AddBody(qxVec2(5.0f * float(&c - cases), 0.0f), 1.0f, 0.1f);
        qxPrismaticJointDef jd;
        jd.enableLimit = true;
        jd.lowerTranslation = -0.25f;
        jd.upperTranslation = 0.25f;
        jd.enableMotor = true;
        jd.motorSpeed = c.firstSpeed;
        // Far above the 10 N weight, so the motor decides the direction in both rows and gravity
        // only plays a small part.
        jd.maxMotorForce = 200.0f;
        qxPrismaticJoint* joint = VerticalSlider(b, jd);

        Step(60);
        // Leaving a limit means nothing unless the body reached it, so the test stops here if it
        // did not.
        ASSERT_NEAR(std::fabs(joint->GetJointTranslation()), 0.25f, 2.0f * qx_linearTolerance);

        joint->SetMotorSpeed(c.secondSpeed);
        // Long enough to get clear of the first limit but too short to reach the other one, where
        // the speed would drop to zero again.
        Step(6);
        // Free of the limit it moves at the motor's speed.
        EXPECT_LT(std::fabs(joint->GetJointTranslation()), 0.2f);
        EXPECT_NEAR(joint->GetJointSpeed(), c.secondSpeed, 1e-3f);
    }
}

TEST_F(PrismaticJointTest, PositionCorrectionBringsBodyBBackOntoTheAxisAndAngle)
{
    // The axis is horizontal, so gravity would press the body sideways against it; without gravity
    // the correction is the only thing that moves the body.
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* b = AddBody(qxVec2(1.0f, 0.3f), 1.0f, 0.1f);
    // Places the body 0.3 m off the axis and turned by 0.2 rad, an error in both things the joint
    // is meant to hold.
    b->SetTransform(qxVec2(1.0f, 0.3f), 0.2f);
    qxPrismaticJointDef jd;
    // Initialize is avoided because it would accept the present pose as correct. With the default
    // anchors and axis the slide is the ground's x axis and the reference angle is 0.
    jd.bodyA = m_ground;
    jd.bodyB = b;
    qxPrismaticJoint* joint = static_cast<qxPrismaticJoint*>(World()->CreateJoint(&jd));

    Step(5);

    EXPECT_NEAR(b->GetPosition().y, 0.0f, qx_linearTolerance);
    EXPECT_NEAR(b->GetAngle(), 0.0f, qx_angularTolerance);
    // Along the free axis nothing pulls it.
    EXPECT_NEAR(joint->GetJointTranslation(), 1.0f, 0.05f);
}

TEST_F(PrismaticJointTest, MotorBetweenFreeBodiesConservesMomentum)
{
    // Zero gravity; the slide axis runs 1 m beside body A's centre, so the motor also turns body A.
    World()->SetGravity(qxVec2(0.0f, 0.0f));
    // The bodies differ in mass and inertia, so a solver that mixed up the two sides would not
    // keep the sums at zero.
    qxBody* a = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    qxBody* b = AddBody(qxVec2(2.0f, 1.0f), 2.0f, 0.2f);
    qxPrismaticJointDef jd;
    jd.Initialize(a, b, b->GetPosition(), qxVec2(1.0f, 0.0f));
    jd.enableMotor = true;
    jd.motorSpeed = 1.5f;
    jd.maxMotorForce = 50.0f;
    qxPrismaticJoint* joint = static_cast<qxPrismaticJoint*>(World()->CreateJoint(&jd));

    Step(30);

    const qxBody* bodies[] = {a, b};
    // These must repeat the mass and inertia given to AddBody above, in the same order as bodies.
    const float masses[] = {1.0f, 2.0f};
    const float inertias[] = {0.1f, 0.2f};
    qxVec2 momentum(0.0f, 0.0f);
    float angularMomentum = 0.0f;
    for (int i = 0; i < 2; ++i)
    {
        momentum += masses[i] * bodies[i]->GetLinearVelocity();
        // Angular momentum about the world origin has two parts: the mass moving past the origin
        // and the body's own spin. Both bodies start at rest and the joint only exchanges impulses
        // between them, so the total has to stay zero.
        angularMomentum += masses[i] * qxCross(bodies[i]->GetWorldCenter(), bodies[i]->GetLinearVelocity()) +
                           inertias[i] * bodies[i]->GetAngularVelocity();
    }
    EXPECT_NEAR(momentum.x, 0.0f, 1e-4f);
    EXPECT_NEAR(momentum.y, 0.0f, 1e-4f);
    EXPECT_NEAR(angularMomentum, 0.0f, 1e-3f);
    EXPECT_NEAR(joint->GetJointSpeed(), 1.5f, 0.01f);
    // No relative rotation.
    EXPECT_NEAR(b->GetAngle() - a->GetAngle(), 0.0f, qx_angularTolerance);
}

TEST_F(PrismaticJointTest, RailCarriesTheSliderWeightAsTorque)
{
    // A horizontal rail pinned at its centre carries a slider 2 m out; the pair turns as one rigid body:
    // alpha = mB g 2 / (IA + IB + mB 2^2). The rail sees the slider's weight through a lever of 2 m.
    struct RailCase
    {
        const char* name;
        bool lockSlide;
    };
    const RailCase cases[] = {{"free slide", false}, {"slide locked at 2 m", true}};
    for (const RailCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A separate world for each case, so no body or joint from the fixture or the previous
        // case affects the result.
        qxWorld world(qxVec2(0.0f, -10.0f));
        qxBody* ground = qxtest::AddBareGround(&world);
        qxBody* rail = qxtest::AddMassBody(&world, qxVec2(0.0f, 0.0f), 1.0f, 1.0f);
        qxBody* slider = qxtest::AddMassBody(&world, qxVec2(2.0f, 0.0f), 1.0f, 0.1f);

        qxRevoluteJointDef pin;
        pin.Initialize(ground, rail, qxVec2(0.0f, 0.0f));
        world.CreateJoint(&pin);

        qxPrismaticJointDef jd;
        // Filled by hand so that both anchors sit at the body centres. The translation then starts
        // at 2, equal to the lever arm, and the locked case holds the slider where it already is.
        jd.bodyA = rail;
        jd.bodyB = slider;
        // The two limits are equal, so enabling them locks the slide; otherwise they are stored
        // without effect.
        jd.enableLimit = c.lockSlide;
        jd.lowerTranslation = 2.0f;
        jd.upperTranslation = 2.0f;
        world.CreateJoint(&jd);

        qxtest::StepWorld(&world, 6);

        // 20 / 5.1, about 3.92 rad/s^2. The slide's own lock makes no difference to it, so both
        // cases share the value.
        float alpha = 1.0f * 10.0f * 2.0f / (1.0f + 0.1f + 1.0f * 4.0f);
        // Negative because the weight on the right turns the rail clockwise. The formula assumes a
        // level rail, hence the few steps and the 3 percent margin.
        EXPECT_NEAR(rail->GetAngularVelocity(), -alpha * 6.0f * kDt, 0.03f * alpha * 6.0f * kDt);
        EXPECT_NEAR(slider->GetAngularVelocity(), rail->GetAngularVelocity(), 1e-4f);
    }
}

TEST_F(PrismaticJointTest, SettersWakeTheBodiesOnlyWhenTheyChangeSomething)
{
    struct WakeCase
    {
        const char* name;
        void (*change)(qxPrismaticJoint*);
        bool wakes;
    };
    // The motor setters wake the bodies even without a change, as the first row shows by switching
    // off a motor that is already off. The limit setters compare first and stay quiet when the
    // values are the same.
    const WakeCase cases[] = {
        {"EnableMotor", [](qxPrismaticJoint* j) { j->EnableMotor(false); }, true},
        {"SetMotorSpeed", [](qxPrismaticJoint* j) { j->SetMotorSpeed(1.0f); }, true},
        {"SetMaxMotorForce", [](qxPrismaticJoint* j) { j->SetMaxMotorForce(1.0f); }, true},
        {"EnableLimit with a new flag", [](qxPrismaticJoint* j) { j->EnableLimit(true); }, true},
        {"EnableLimit with the same flag", [](qxPrismaticJoint* j) { j->EnableLimit(false); }, false},
        {"SetLimits with a new upper value", [](qxPrismaticJoint* j) { j->SetLimits(-1.0f, 3.0f); }, true},
        {"SetLimits with the stored values", [](qxPrismaticJoint* j) { j->SetLimits(-1.0f, 2.0f); }, false},
    };

    for (const WakeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh pair and joint for each row, so every setter starts from the same stored values.
        qxBody* a = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
        qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 1.0f, 0.1f);
        qxPrismaticJointDef jd;
        jd.Initialize(a, b, qxVec2(0.5f, 0.0f), qxVec2(1.0f, 0.0f));
        // The limit stays disabled, but its range is stored; the two SetLimits rows are compared
        // with -1 and 2.
        jd.lowerTranslation = -1.0f;
        jd.upperTranslation = 2.0f;
        qxPrismaticJoint* joint = static_cast<qxPrismaticJoint*>(World()->CreateJoint(&jd));
        // Put to sleep after the joint exists and never stepped, so only the setter under test can
        // change the flags.
        a->SetAwake(false);
        b->SetAwake(false);

        c.change(joint);
        EXPECT_EQ(a->IsAwake(), c.wakes);
        EXPECT_EQ(b->IsAwake(), c.wakes);
    }
}

TEST_F(PrismaticJointTest, DumpWritesTheNormalizedAxisAndMotorSpeedBeforeForce)
{
    QX_SKIP_WITHOUT_STDOUT_CAPTURE();
    qxBody* b = AddBody(qxVec2(0.0f, 0.0f), 1.0f, 0.1f);
    qxPrismaticJointDef jd;
    // The ground is body B here, so the dump must not assume it comes first. The expected text
    // numbers b as 0 and the ground as 1.
    jd.bodyA = b;
    jd.bodyB = m_ground;
    // The numbers in this definition are all exact in binary, so their printed digits end in zeros
    // and no rounding shows up in the expected text.
    jd.localAnchorA.Set(0.5f, -1.0f);
    jd.localAnchorB.Set(2.0f, 0.0f);
    // Given with length 2 but expected as (1, 0): the dump shows the joint's stored axis, not the
    // definition's.
    jd.localAxisA.Set(2.0f, 0.0f);
    jd.referenceAngle = -0.25f;
    jd.enableLimit = true;
    jd.lowerTranslation = -1.0f;
    jd.upperTranslation = 4.0f;
    jd.enableMotor = true;
    jd.maxMotorForce = 10.0f;
    jd.motorSpeed = 0.5f;
    qxJoint* joint = World()->CreateJoint(&jd);

    std::string text = qxtest::JointDumpLines(World(), joint);

    // Compared as one string, so the order of fields, the indentation and the number format all
    // count.
    EXPECT_EQ(text, "  qxPrismaticJointDef jd;\n"
                    "  jd.bodyA = bodies[0];\n"
                    "  jd.bodyB = bodies[1];\n"
                    "  jd.collideConnected = bool(0);\n"
                    "  jd.localAnchorA.Set(5.000000000000000e-01f, -1.000000000000000e+00f);\n"
                    "  jd.localAnchorB.Set(2.000000000000000e+00f, 0.000000000000000e+00f);\n"
                    "  jd.localAxisA.Set(1.000000000000000e+00f, 0.000000000000000e+00f);\n"
                    "  jd.referenceAngle = -2.500000000000000e-01f;\n"
                    "  jd.enableLimit = bool(1);\n"
                    "  jd.lowerTranslation = -1.000000000000000e+00f;\n"
                    "  jd.upperTranslation = 4.000000000000000e+00f;\n"
                    "  jd.enableMotor = bool(1);\n"
                    "  jd.motorSpeed = 5.000000000000000e-01f;\n"
                    "  jd.maxMotorForce = 1.000000000000000e+01f;\n"
                    "  joints[0] = m_world->CreateJoint(&jd);\n");
}

TEST_F(PrismaticJointTest, DumpCompilesBackIntoTheSameJoints)
{
    QX_SKIP_WITHOUT_PROCESSES();
    qxBody* a = AddBody(qxVec2(-1.0f, 0.5f), 1.5f, 0.2f);
    qxBody* b = AddBody(qxVec2(1.25f, 2.0f), 0.5f, 0.05f);
    // Gives the bodies different angles, so the reference angle written to the dump is 0.4 and not
    // a trivial zero.
    b->SetTransform(b->GetPosition(), 0.4f);
    qxPrismaticJointDef jd;
    // Values such as 0.3 have no exact binary form, so the dump needs enough digits for each float
    // to be read back unchanged.
    jd.Initialize(a, b, qxVec2(0.1f, 1.3f), qxVec2(0.3f, -0.7f));
    jd.enableLimit = true;
    jd.lowerTranslation = -0.3f;
    jd.upperTranslation = 0.9f;
    jd.enableMotor = true;
    jd.motorSpeed = 1.7f;
    jd.maxMotorForce = 12.5f;
    World()->CreateJoint(&jd);
    // Adds a second joint, from the ground to a, with limit and motor left off, so the dump has
    // more than one to rebuild.
    VerticalSlider(a);

    // %a prints floats in hexadecimal without loss, so a difference in the last bit shows. The
    // thirteen conversions must stay in the order of the getters, with %d for the two flags; j is
    // the joint pointer the macro supplies.
    QX_EXPECT_DUMP_REBUILDS_JOINTS(
        World(), "prismatic_joint_dump", qxPrismaticJoint, "%a %a %a %a %a %a %a %d %a %a %d %a %a",
        j->GetLocalAnchorA().x, j->GetLocalAnchorA().y, j->GetLocalAnchorB().x, j->GetLocalAnchorB().y,
        j->GetLocalAxisA().x, j->GetLocalAxisA().y, j->GetReferenceAngle(), j->IsLimitEnabled(), j->GetLowerLimit(),
        j->GetUpperLimit(), j->IsMotorEnabled(), j->GetMotorSpeed(), j->GetMaxMotorForce());
}

TEST_F(PrismaticJointTest, DestroyingTheJointWakesItsBodiesAndFreesItsRecord)
{
    qxBody* b = AddBody(qxVec2(1.0f, 0.0f), 1.0f, 0.1f);
    qxPrismaticJointDef jd;
    // The anchor is the origin, 1 m from b's centre, so body B's local anchor is not zero.
    jd.Initialize(m_ground, b, qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f));
    qxtest::ExpectDestroyWakesAndFreesRecord(World(), jd, b);
}

// The limits lock the slide only when they are closer than twice the linear tolerance (0.01 m): at exactly
// that gap the lower limit stays one-sided and the motor still drives body B off it in one step.
TEST_F(PrismaticJointTest, LimitsLockOnlyWhenCloserThanTwiceTheLinearTolerance)
{
    // Pins the tolerance that the numbers in these tests rely on, and stops here if the constant
    // changes.
    ASSERT_EQ(2.0f * qx_linearTolerance, 0.01f);
    qxtest::ExpectLimitsLockOnlyBelowTwiceTheTolerance(
        qx_linearTolerance, 1.0f / kDt,
        [](float upper)
        {
            // A new world for each upper limit tried, without gravity, so the motor and the limits
            // alone decide the outcome.
            qxWorld world(qxVec2(0.0f, 0.0f));
            qxBody* ground = qxtest::AddBareGround(&world);
            qxBody* slider = qxtest::AddMassBody(&world, qxVec2(0.0f, 0.0f), 1.0f, 0.1f);

            qxPrismaticJointDef jd;
            jd.Initialize(ground, slider, qxVec2(0.0f, 0.0f), qxVec2(1.0f, 0.0f));
            jd.enableLimit = true;
            jd.lowerTranslation = 0.0f;
            jd.upperTranslation = upper;
            jd.enableMotor = true;
            jd.motorSpeed = 1.0f;
            // 1000 N brings 1 kg to 1 m/s within a millisecond, so the force cap does not keep a
            // free slider from reaching full speed in one step.
            jd.maxMotorForce = 1000.0f;
            qxPrismaticJoint* joint = static_cast<qxPrismaticJoint*>(world.CreateJoint(&jd));

            // A single step, so the result is the solver's first answer and not a state that
            // settled over time.
            world.Step(kDt, 8, 0);
            // The axis is x: nothing moves across it either way.
            EXPECT_EQ(slider->GetLinearVelocity().y, 0.0f);
            // The two numbers tell the cases apart: a driven slider reaches 1 m/s at a force of 1
            // kg x 1 m/s / kDt, while a locked one shows no motor force and stays put.
            return qxtest::LimitStepResult{joint->GetMotorForce(1.0f / kDt), slider->GetLinearVelocity().x};
        });
}

} // namespace
