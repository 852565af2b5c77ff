#include <gtest/gtest.h>

#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxWeldJoint.h"
#include "tests/support/JointTestWorld.h"

namespace
{
const float kDt = 1.0f / 60.0f;

class WeldJointTest : public WorldFixture
{
protected:
    WeldJointTest() : world(*World()) { ground = qxtest::AddBareGround(&world); }

    // A fixture-less body of the given mass and inertia about its origin (its centre of mass).
    qxBody* MakeBody(const qxVec2& position, float angle, float mass, float inertia)
    {
        return qxtest::AddMassBody(&world, position, mass, inertia, angle, false);
    }

    qxWeldJoint* Weld(qxBody* a, qxBody* b, const qxVec2& anchor, float hz = 0.0f, float zeta = 0.0f)
    {
        qxWeldJointDef wd;
        wd.Initialize(a, b, anchor);
        wd.frequencyHz = hz;
        wd.dampingRatio = zeta;
        return static_cast<qxWeldJoint*>(world.CreateJoint(&wd));
    }

    // The fixture's world.
    qxWorld& world;
    qxBody* ground;
};

TEST_F(WeldJointTest, DefinitionDefaultsAndInitialize)
{
    qxWeldJointDef wd;
    EXPECT_EQ(wd.type, weldJoint);
    EXPECT_FALSE(wd.collideConnected);
    EXPECT_EQ(wd.localAnchorA.x, 0.0f);
    EXPECT_EQ(wd.localAnchorA.y, 0.0f);
    EXPECT_EQ(wd.localAnchorB.x, 0.0f);
    EXPECT_EQ(wd.localAnchorB.y, 0.0f);
    EXPECT_EQ(wd.referenceAngle, 0.0f);
    EXPECT_EQ(wd.frequencyHz, 0.0f);
    EXPECT_EQ(wd.dampingRatio, 0.0f);

    qxBody* a = MakeBody(qxVec2(1.0f, 0.0f), 0.3f, 1.0f, 1.0f);
    qxBody* b = MakeBody(qxVec2(3.0f, 0.0f), 0.5f, 1.0f, 1.0f);
    wd.Initialize(a, b, qxVec2(2.0f, 1.0f));
    EXPECT_EQ(wd.bodyA, a);
    EXPECT_EQ(wd.bodyB, b);
    EXPECT_EQ(wd.referenceAngle, 0.5f - 0.3f);
    qxVec2 pA = a->GetWorldPoint(wd.localAnchorA);
    qxVec2 pB = b->GetWorldPoint(wd.localAnchorB);
    EXPECT_NEAR(pA.x, 2.0f, 1e-6f);
    EXPECT_NEAR(pA.y, 1.0f, 1e-6f);
    EXPECT_NEAR(pB.x, 2.0f, 1e-6f);
    EXPECT_NEAR(pB.y, 1.0f, 1e-6f);

    qxWeldJoint* joint = static_cast<qxWeldJoint*>(world.CreateJoint(&wd));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetType(), weldJoint);
    EXPECT_EQ(joint->GetReferenceAngle(), 0.5f - 0.3f);
    EXPECT_NEAR(joint->GetAnchorA().x, 2.0f, 1e-6f);
    EXPECT_NEAR(joint->GetAnchorB().y, 1.0f, 1e-6f);
}

// A rigid weld on a static ground holds the body's anchor and angle; its reaction carries the weight
// and the moment of the weight about the anchor.
TEST_F(WeldJointTest, RigidWeldHoldsPositionAndAngle)
{
    qxBody* beam = MakeBody(qxVec2(1.0f, 5.0f), 0.0f, 2.0f, 1.0f);
    qxWeldJoint* joint = Weld(ground, beam, qxVec2(0.0f, 5.0f));
    ASSERT_NE(joint, nullptr);

    Step(120);

    qxVec2 pA = joint->GetAnchorA();
    qxVec2 pB = joint->GetAnchorB();
    EXPECT_LT(qxDistance(pA, pB), qx_linearTolerance);
    EXPECT_NEAR(beam->GetAngle(), 0.0f, qx_angularTolerance);
    EXPECT_NEAR(beam->GetPosition().x, 1.0f, 0.01f);
    EXPECT_NEAR(beam->GetPosition().y, 5.0f, 0.01f);

    // The anchor force (0, 20) acts at the lever (-1, 0) from the centre of mass and turns the beam by
    // -20 N m; the angular part of the weld balances it with +20 N m.
    qxVec2 force = joint->GetReactionForce(1.0f / kDt);
    EXPECT_NEAR(force.x, 0.0f, 0.01f);
    EXPECT_NEAR(force.y, 20.0f, 0.01f);
    EXPECT_NEAR(joint->GetReactionTorque(1.0f / kDt), 20.0f, 0.05f);
}

// Two free bodies welded together move as one, and the pair keeps its momentum.
TEST_F(WeldJointTest, RigidWeldBetweenFreeBodiesKeepsMomentum)
{
    world.SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* a = MakeBody(qxVec2(0.0f, 0.0f), 0.0f, 1.0f, 0.2f);
    qxBody* b = MakeBody(qxVec2(1.0f, 0.0f), 0.0f, 3.0f, 0.2f);
    qxWeldJoint* joint = Weld(a, b, qxVec2(0.5f, 0.0f));
    ASSERT_NE(joint, nullptr);
    a->SetLinearVelocity(qxVec2(4.0f, 0.0f));

    Step(60);

    // Total momentum 4 kg m/s over 4 kg.
    EXPECT_NEAR(a->GetLinearVelocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(b->GetLinearVelocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(a->GetLinearVelocity().x * 1.0f + b->GetLinearVelocity().x * 3.0f, 4.0f, 1e-4f);
    EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 1.0f, qx_linearTolerance);
    EXPECT_NEAR(b->GetAngle() - a->GetAngle(), 0.0f, qx_angularTolerance);
}

// A soft weld holds the point rigidly while the angle swings as a spring of the given frequency.
TEST_F(WeldJointTest, SoftWeldLetsTheAngleOscillate)
{
    world.SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* body = MakeBody(qxVec2(0.0f, 2.0f), 0.0f, 1.0f, 1.0f);
    qxWeldJointDef wd;
    wd.Initialize(ground, body, qxVec2(0.0f, 2.0f));
    // The body starts 0.2 rad off the angle the spring holds.
    wd.referenceAngle = -0.2f;
    wd.frequencyHz = 1.0f;
    wd.dampingRatio = 0.0f;
    qxWeldJoint* joint = static_cast<qxWeldJoint*>(world.CreateJoint(&wd));
    ASSERT_NE(joint, nullptr);

    float maxPointError = 0.0f;
    float minAngle = 1.0f;
    for (int i = 0; i < 30; ++i)
    {
        Step(1);
        maxPointError = qxMax(maxPointError, qxDistance(joint->GetAnchorA(), joint->GetAnchorB()));
        minAngle = qxMin(minAngle, body->GetAngle());
    }
    // Half a period later the angle has swung through the reference to the other side, -0.2 - 0.2.
    EXPECT_LT(body->GetAngle(), -0.35f);
    EXPECT_GT(minAngle, -0.4f - 1e-3f);
    Step(30);
    EXPECT_GT(body->GetAngle(), -0.1f);
    EXPECT_LT(maxPointError, 1e-5f);
}

// A damped soft weld settles at its reference angle.
TEST_F(WeldJointTest, DampedSoftWeldSettles)
{
    world.SetGravity(qxVec2(0.0f, 0.0f));
    qxBody* body = MakeBody(qxVec2(0.0f, 2.0f), 0.0f, 1.0f, 1.0f);
    qxWeldJoint* joint = Weld(ground, body, qxVec2(0.0f, 2.0f), 4.0f, 1.0f);
    ASSERT_NE(joint, nullptr);
    body->SetAngularVelocity(3.0f);

    Step(180);

    EXPECT_NEAR(body->GetAngle(), 0.0f, 1e-3f);
    EXPECT_NEAR(body->GetAngularVelocity(), 0.0f, 1e-3f);
}
// A 2 cm ball welded 1 m out on a kinematic arm turning at 2 rad/s, under gravity: the ball's inertia is tiny beside
// its lever arm, so the rigid weld's mass matrix is close to singular (most of all with the anchor at the axle, a
// metre from the ball), yet the ball must follow the arm round its circle.
TEST_F(WeldJointTest, SmallBallOnATurningKinematicArmFollowsIt)
{
    struct Case
    {
        const char* anchorAt;
        qxVec2 anchor;
    };
    const Case cases[] = {{"the ball", qxVec2(1.0f, 0.0f)}, {"the axle", qxVec2(0.0f, 0.0f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchorAt);
        qxWorld turning(qxVec2(0.0f, -10.0f));
        qxBodyDef bd;
        bd.type = kinematicBody;
        bd.angularVelocity = 2.0f;
        qxBody* arm = turning.CreateBody(&bd);

        bd = qxBodyDef();
        bd.type = dynamicBody;
        bd.position.Set(1.0f, 0.0f);
        qxBody* ball = turning.CreateBody(&bd);
        qxCircleShape circle;
        circle.m_radius = 0.01f;
        ball->CreateFixture(&circle, 1.0f);

        qxWeldJointDef wd;
        wd.Initialize(arm, ball, c.anchor);
        ASSERT_NE(nullptr, turning.CreateJoint(&wd));
        float worst = 0.0f;
        for (int32 i = 0; i < 600; ++i)
        {
            turning.Step(kDt, 8, 3);
            ASSERT_EQ("", qxtest::FirstNonFinite(&turning)) << "step " << i;
            worst = qxMax(worst, qxDistance(ball->GetPosition(), arm->GetWorldPoint(qxVec2(1.0f, 0.0f))));
        }
        // Ten seconds at 2 rad/s: the ball stays at the arm's end, 1 m from the axle, and turns with the arm.
        EXPECT_LT(worst, 0.02f);
        EXPECT_NEAR(1.0f, ball->GetPosition().Length(), 0.01f);
        EXPECT_NEAR(2.0f, ball->GetAngularVelocity(), 0.05f);
    }
}
} // namespace
