#include <gtest/gtest.h>

#include <vector>

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "tests/support/JointTestWorld.h"

namespace
{
const float kDt = 1.0f / 60.0f;

// Bodies without fixtures and no gravity: only the joints act.
class GearJointTest : public WorldFixture
{
protected:
    GearJointTest() : world(*World())
    {
        world.SetGravity(qxVec2(0.0f, 0.0f));
        ground = qxtest::AddBareGround(&world);
    }

    qxBody* MakeBody(const qxVec2& position, float angle = 0.0f)
    {
        return qxtest::AddMassBody(&world, position, 1.0f, 0.5f, angle, false);
    }

    qxRevoluteJoint* Hinge(qxBody* body, bool zeroAtCurrentAngle = true)
    {
        qxRevoluteJointDef rd;
        rd.Initialize(ground, body, body->GetPosition());
        if (zeroAtCurrentAngle == false)
        {
            rd.referenceAngle = 0.0f;
        }
        return static_cast<qxRevoluteJoint*>(world.CreateJoint(&rd));
    }

    qxPrismaticJoint* Slider(qxBody* body, const qxVec2& axis)
    {
        qxPrismaticJointDef pd;
        pd.Initialize(ground, body, body->GetPosition(), axis);
        return static_cast<qxPrismaticJoint*>(world.CreateJoint(&pd));
    }

    qxGearJoint* Gear(qxJoint* joint1, qxJoint* joint2, float ratio)
    {
        qxGearJointDef gd;
        gd.bodyA = ground;
        gd.bodyB = joint2->GetBodyB();
        gd.joint1 = joint1;
        gd.joint2 = joint2;
        gd.ratio = ratio;
        return static_cast<qxGearJoint*>(world.CreateJoint(&gd));
    }

    // The fixture's world.
    qxWorld& world;
    qxBody* ground;
};

TEST_F(GearJointTest, DefinitionDefaults)
{
    qxGearJointDef gd;
    EXPECT_EQ(gd.type, gearJoint);
    EXPECT_EQ(gd.joint1, nullptr);
    EXPECT_EQ(gd.joint2, nullptr);
    EXPECT_EQ(gd.ratio, 1.0f);
    EXPECT_FALSE(gd.collideConnected);
}

TEST_F(GearJointTest, TakesTheMovingBodiesOfBothJoints)
{
    qxBody* wheel1 = MakeBody(qxVec2(-2.0f, 0.0f));
    qxBody* wheel2 = MakeBody(qxVec2(2.0f, 0.0f));
    qxRevoluteJoint* hinge1 = Hinge(wheel1);
    qxRevoluteJoint* hinge2 = Hinge(wheel2);

    qxGearJointDef gd;
    // Deliberately other bodies: the gear replaces them.
    gd.bodyA = ground;
    gd.bodyB = ground;
    gd.joint1 = hinge1;
    gd.joint2 = hinge2;
    gd.ratio = 2.0f;
    qxGearJoint* gear = static_cast<qxGearJoint*>(world.CreateJoint(&gd));
    ASSERT_NE(gear, nullptr);

    EXPECT_EQ(gear->GetType(), gearJoint);
    EXPECT_EQ(gear->GetBodyA(), wheel1);
    EXPECT_EQ(gear->GetBodyB(), wheel2);
    EXPECT_EQ(gear->GetJoint1(), hinge1);
    EXPECT_EQ(gear->GetJoint2(), hinge2);
    EXPECT_EQ(gear->GetRatio(), 2.0f);
    EXPECT_EQ(gear->GetAnchorA().x, -2.0f);
    EXPECT_EQ(gear->GetAnchorB().x, 2.0f);

    // Linked into the two wheels' joint lists, newest first.
    ASSERT_NE(wheel1->GetJointList(), nullptr);
    EXPECT_EQ(wheel1->GetJointList()->joint, gear);
    EXPECT_EQ(wheel1->GetJointList()->other, wheel2);
    ASSERT_NE(wheel2->GetJointList(), nullptr);
    EXPECT_EQ(wheel2->GetJointList()->joint, gear);
    EXPECT_EQ(wheel2->GetJointList()->other, wheel1);
}

class GearRatioTest : public GearJointTest, public ::testing::WithParamInterface<float>
{
};

// angle1 + ratio * angle2 stays at its initial value: ratio 1 turns the wheels against each other at the
// same rate, ratio -1 with each other, ratio 2 the second at half the rate.
TEST_P(GearRatioTest, CouplesTwoRevolutesByTheRatio)
{
    const float ratio = GetParam();
    qxBody* wheel1 = MakeBody(qxVec2(-2.0f, 0.0f));
    qxBody* wheel2 = MakeBody(qxVec2(2.0f, 0.0f));
    qxRevoluteJoint* hinge1 = Hinge(wheel1);
    qxRevoluteJoint* hinge2 = Hinge(wheel2);
    ASSERT_NE(Gear(hinge1, hinge2, ratio), nullptr);

    wheel1->SetAngularVelocity(1.0f);
    Step(60);

    float angle1 = hinge1->GetJointAngle();
    float angle2 = hinge2->GetJointAngle();
    EXPECT_GT(qxAbs(angle1), 0.1f);
    EXPECT_NEAR(angle1 + ratio * angle2, 0.0f, 1e-4f);
    EXPECT_NEAR(hinge1->GetJointSpeed() + ratio * hinge2->GetJointSpeed(), 0.0f, 1e-4f);
    // Equal inertias: one impulse P gives dw1 = P / I and dw2 = ratio P / I, so w0 + (1 + ratio^2) P / I = 0
    // and wheel 1 keeps w0 ratio^2 / (1 + ratio^2).
    EXPECT_NEAR(wheel1->GetAngularVelocity(), ratio * ratio / (1.0f + ratio * ratio), 1e-4f);
    EXPECT_NEAR(wheel2->GetAngularVelocity(), -ratio / (1.0f + ratio * ratio), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Ratios, GearRatioTest, ::testing::Values(1.0f, -1.0f, 2.0f, -0.5f));

// A revolute coupled to a prismatic joint: a rack and pinion, angle + ratio * translation stays constant.
TEST_F(GearJointTest, CouplesARevoluteToAPrismatic)
{
    qxBody* pinion = MakeBody(qxVec2(0.0f, 2.0f));
    qxBody* rack = MakeBody(qxVec2(0.0f, 0.0f));
    qxRevoluteJoint* hinge = Hinge(pinion);
    qxPrismaticJoint* slider = Slider(rack, qxVec2(1.0f, 0.0f));
    const float ratio = -0.5f;
    ASSERT_NE(Gear(hinge, slider, ratio), nullptr);

    rack->SetLinearVelocity(qxVec2(1.0f, 0.0f));
    Step(60);

    float translation = slider->GetJointTranslation();
    EXPECT_GT(qxAbs(translation), 0.1f);
    EXPECT_NEAR(hinge->GetJointAngle() + ratio * translation, 0.0f, 2.0f * qx_linearTolerance);
    EXPECT_NEAR(pinion->GetAngularVelocity() + ratio * rack->GetLinearVelocity().x, 0.0f, 1e-4f);
    // The rack stays on its line.
    EXPECT_NEAR(rack->GetPosition().y, 0.0f, 1e-4f);
}

// SetRatio keeps the constant from creation, so the bodies are pulled to the new relation.
TEST_F(GearJointTest, SetRatioKeepsTheConstant)
{
    qxBody* wheel1 = MakeBody(qxVec2(-2.0f, 0.0f), 0.3f);
    qxBody* wheel2 = MakeBody(qxVec2(2.0f, 0.0f), 0.2f);
    // Reference angles 0, so the joint angles start at 0.3 and 0.2 and the constant is 0.5.
    qxRevoluteJoint* hinge1 = Hinge(wheel1, false);
    qxRevoluteJoint* hinge2 = Hinge(wheel2, false);
    qxGearJoint* gear = Gear(hinge1, hinge2, 1.0f);
    ASSERT_NE(gear, nullptr);
    EXPECT_NEAR(hinge1->GetJointAngle() + hinge2->GetJointAngle(), 0.5f, 1e-6f);

    // A plain store: sleeping wheels stay asleep.
    wheel1->SetSleepingAllowed(true);
    wheel2->SetSleepingAllowed(true);
    wheel1->SetAwake(false);
    wheel2->SetAwake(false);
    gear->SetRatio(3.0f);
    EXPECT_EQ(gear->GetRatio(), 3.0f);
    EXPECT_FALSE(wheel1->IsAwake());
    EXPECT_FALSE(wheel2->IsAwake());

    wheel1->SetSleepingAllowed(false);
    wheel2->SetSleepingAllowed(false);
    Step(10);

    // Re-basing would have left 0.3 + 3 * 0.2 = 0.9 in place; the gear pulls back to 0.5 instead.
    EXPECT_NEAR(hinge1->GetJointAngle() + 3.0f * hinge2->GetJointAngle(), 0.5f, 1e-4f);
    EXPECT_LT(hinge2->GetJointAngle(), 0.15f);
}

// When the coupled joints' bodies A move too, the gear pushes back on them: each joint's pair takes equal and
// opposite torques, so the total angular momentum stays as it was.
TEST_F(GearJointTest, FreeCarriersShareTheReaction)
{
    qxBody* carrier1 = MakeBody(qxVec2(-2.0f, 0.0f));
    qxBody* carrier2 = MakeBody(qxVec2(2.0f, 0.0f));
    qxBody* wheel1 = MakeBody(qxVec2(-2.0f, 0.0f));
    qxBody* wheel2 = MakeBody(qxVec2(2.0f, 0.0f));
    qxRevoluteJointDef rd;
    rd.Initialize(carrier1, wheel1, wheel1->GetPosition());
    qxRevoluteJoint* hinge1 = static_cast<qxRevoluteJoint*>(world.CreateJoint(&rd));
    rd.Initialize(carrier2, wheel2, wheel2->GetPosition());
    qxRevoluteJoint* hinge2 = static_cast<qxRevoluteJoint*>(world.CreateJoint(&rd));
    qxGearJoint* gear = Gear(hinge1, hinge2, 1.0f);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->GetBodyA(), wheel1);
    EXPECT_EQ(gear->GetBodyB(), wheel2);

    wheel1->SetAngularVelocity(1.0f);
    Step(30);

    // One impulse P with inverse inertias 2: (1 + 2P + 2P) + (2P + 2P) = 0, so P = -1/8.
    EXPECT_NEAR(wheel1->GetAngularVelocity(), 0.75f, 1e-5f);
    EXPECT_NEAR(carrier1->GetAngularVelocity(), 0.25f, 1e-5f);
    EXPECT_NEAR(wheel2->GetAngularVelocity(), -0.25f, 1e-5f);
    EXPECT_NEAR(carrier2->GetAngularVelocity(), 0.25f, 1e-5f);
    float momentum = 0.5f * (wheel1->GetAngularVelocity() + carrier1->GetAngularVelocity() +
                             wheel2->GetAngularVelocity() + carrier2->GetAngularVelocity());
    EXPECT_NEAR(momentum, 0.5f, 1e-5f);
    EXPECT_NEAR(hinge1->GetJointAngle() + hinge2->GetJointAngle(), 0.0f, 1e-4f);
    EXPECT_GT(hinge1->GetJointAngle(), 0.1f);
}

TEST_F(GearJointTest, ReactionFollowsTheImpulse)
{
    qxBody* wheel1 = MakeBody(qxVec2(-2.0f, 0.0f));
    qxBody* wheel2 = MakeBody(qxVec2(2.0f, 0.0f));
    qxGearJoint* gear = Gear(Hinge(wheel1), Hinge(wheel2), 1.0f);
    ASSERT_NE(gear, nullptr);
    wheel1->SetAngularVelocity(2.0f);
    Step(1);

    // Between two revolutes the linear Jacobian is zero and the angular one on body A is 1: the torque is
    // the impulse that took wheel 1 from 2 to 1 rad/s, I * dw / dt = 0.5 * -1 * 60.
    EXPECT_EQ(gear->GetReactionForce(60.0f).x, 0.0f);
    EXPECT_EQ(gear->GetReactionForce(60.0f).y, 0.0f);
    EXPECT_NEAR(gear->GetReactionTorque(60.0f), -30.0f, 1e-3f);
}

// A gear whose coupled joint's far body (its body C) is inactive: that body is in no island, and its island index
// is left over from a step in which it ended a chain of thousands of links, far past the arrays of the island the
// gear is in now. The gear is then left out as a joint to an inactive body is: the wheels turn freely.
TEST_F(GearJointTest, GearOnAnInactiveCarrierIsLeftOut)
{
    constexpr int32 kLinks = 20000;
    std::vector<qxBody*> chain;
    chain.reserve(kLinks);
    qxBody* previous = ground;
    for (int32 i = 0; i < kLinks; ++i)
    {
        qxBody* link = MakeBody(qxVec2(float(i + 1), 0.0f));
        qxRevoluteJointDef rd;
        rd.Initialize(previous, link, link->GetPosition());
        world.CreateJoint(&rd);
        chain.push_back(link);
        previous = link;
    }
    qxBody* carrier = chain.back();
    chain.pop_back();
    world.Step(kDt, 8, 3);
    for (qxBody* link : chain)
    {
        world.DestroyBody(link);
    }

    qxBody* wheel1 = MakeBody(qxVec2(0.0f, 3.0f));
    qxBody* wheel2 = MakeBody(qxVec2(0.0f, -3.0f));
    qxRevoluteJointDef rd;
    rd.Initialize(carrier, wheel1, wheel1->GetPosition());
    qxJoint* onCarrier = world.CreateJoint(&rd);
    qxRevoluteJoint* onGround = Hinge(wheel2);
    ASSERT_NE(nullptr, Gear(onCarrier, onGround, 1.0f));
    carrier->SetActive(false);

    wheel1->SetAngularVelocity(3.0f);
    for (int32 i = 0; i < 10; ++i)
    {
        world.Step(kDt, 8, 3);
    }
    EXPECT_EQ(3.0f, wheel1->GetAngularVelocity());
    EXPECT_EQ(0.0f, wheel2->GetAngularVelocity());
    EXPECT_EQ("", qxtest::FirstNonFinite(&world));

    // Active again, the carrier joins the island and the gear couples the wheels once more: the first wheel's
    // turn relative to the carrier plus the second's stays constant.
    carrier->SetActive(true);
    world.Step(kDt, 8, 3);
    EXPECT_NEAR(0.0f,
                wheel1->GetAngularVelocity() - carrier->GetAngularVelocity() + wheel2->GetAngularVelocity(), 5e-3f);
    EXPECT_LT(wheel1->GetAngularVelocity(), 3.0f);
    EXPECT_EQ("", qxtest::FirstNonFinite(&world));
}
} // namespace
