// Degenerate joints.
// Bad and extreme input must give a defined outcome: no crash, no endless loop, no NaN or infinity that spreads
// through a world.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxDistance.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/SeededRandom.h"

namespace
{
using qxtest::Finite;
using qxtest::FirstNonFinite;
using qxtest::Random;

// Joints with no length, no axis, inverted limits, no softness or no mass to act on. Each joins a falling box
// either to the static ground (still colliding with it) or to a bare body (no fixtures: unit mass, no inertia),
// and the pair must stay finite and keep to the ground's side of the world.
class DegenerateJointTest : public WorldFixture
{
protected:
    void SetUp() override
    {
        m_ground = AddGround();
        m_box = AddBox(qxVec2(0.0f, 4.0f), 0.5f, 0.5f);
        m_box->SetAngularVelocity(3.0f);
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(1.0f, 4.0f);
        m_bare = World()->CreateBody(&bd);
    }

    void ExpectFiniteAfterSteps()
    {
        for (int32 i = 0; i < 180; ++i)
        {
            World()->Step(i % 7 == 3 ? 0.25f : qxtest::kTimeStep, qxtest::kVelocityIterations,
                          qxtest::kPositionIterations);
            ASSERT_EQ("", FirstNonFinite(World())) << "step " << i;
        }
        EXPECT_GT(m_box->GetPosition().y, -1.0f);
    }

    qxBody* m_ground = nullptr;
    qxBody* m_box = nullptr;
    qxBody* m_bare = nullptr;
};

TEST_F(DegenerateJointTest, ZeroLengthDistanceRopeAndPulley)
{
    const qxVec2 p = m_box->GetPosition();
    qxDistanceJointDef stiff;
    stiff.Initialize(m_ground, m_box, p, p);
    stiff.collideConnected = true;
    ASSERT_NE(nullptr, World()->CreateJoint(&stiff));
    qxDistanceJointDef soft;
    soft.Initialize(m_bare, m_box, p, p);
    soft.frequencyHz = 4.0f;
    soft.dampingRatio = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&soft));
    qxRopeJointDef rope;
    rope.bodyA = m_bare;
    rope.bodyB = m_box;
    rope.localAnchorA.SetZero();
    rope.localAnchorB.SetZero();
    rope.maxLength = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&rope));
    qxPulleyJointDef pulley;
    // Both ropes of no length: the anchors hang right at the ground anchors.
    pulley.Initialize(m_bare, m_box, m_bare->GetPosition(), p, m_bare->GetPosition(), p, 1.0f);
    ASSERT_NE(nullptr, World()->CreateJoint(&pulley));
    ExpectFiniteAfterSteps();
}

TEST_F(DegenerateJointTest, AxisOfNoLengthAndInvertedLimits)
{
    const qxVec2 p = m_box->GetPosition();
    qxPrismaticJointDef slider;
    slider.Initialize(m_ground, m_box, p, qxVec2(0.0f, 0.0f));
    slider.collideConnected = true;
    slider.enableLimit = true;
    slider.lowerTranslation = 1.0f;
    slider.upperTranslation = -1.0f;
    slider.enableMotor = true;
    slider.maxMotorForce = 100.0f;
    slider.motorSpeed = 5.0f;
    qxJoint* sliderJoint = World()->CreateJoint(&slider);
    ASSERT_NE(nullptr, sliderJoint);

    qxWheelJointDef wheel;
    wheel.Initialize(m_bare, m_box, p, qxVec2(0.0f, 0.0f));
    wheel.enableMotor = true;
    wheel.maxMotorTorque = 100.0f;
    wheel.motorSpeed = -4.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&wheel));

    qxRevoluteJointDef hinge;
    hinge.Initialize(m_ground, m_bare, m_bare->GetPosition());
    hinge.enableLimit = true;
    hinge.lowerAngle = 0.5f;
    hinge.upperAngle = -0.5f;
    hinge.enableMotor = true;
    hinge.maxMotorTorque = 10.0f;
    qxJoint* hingeJoint = World()->CreateJoint(&hinge);
    ASSERT_NE(nullptr, hingeJoint);

    // A gear over them that turns nothing.
    qxGearJointDef gear;
    gear.joint1 = hingeJoint;
    gear.joint2 = sliderJoint;
    gear.bodyA = hingeJoint->GetBodyB();
    gear.bodyB = sliderJoint->GetBodyB();
    gear.ratio = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&gear));
    ExpectFiniteAfterSteps();
}

TEST_F(DegenerateJointTest, NoSoftnessNoForceAndNothingToTurn)
{
    const qxVec2 p = m_box->GetPosition();
    qxMouseJointDef mouse;
    mouse.bodyA = m_ground;
    mouse.bodyB = m_box;
    mouse.collideConnected = true;
    mouse.target = p;
    mouse.maxForce = 0.0f;
    mouse.frequencyHz = 0.0f;
    mouse.dampingRatio = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&mouse));

    // Welded and rubbed against bodies with no inertia: the angular rows have no mass.
    qxWeldJointDef weld;
    weld.Initialize(m_ground, m_bare, m_bare->GetPosition());
    weld.frequencyHz = 5.0f;
    weld.dampingRatio = 0.0f;
    ASSERT_NE(nullptr, World()->CreateJoint(&weld));
    qxFrictionJointDef friction;
    friction.Initialize(m_bare, m_box, p);
    friction.maxForce = 0.0f;
    friction.maxTorque = 1e6f;
    ASSERT_NE(nullptr, World()->CreateJoint(&friction));

    // A kinematic pair joined to each other: no mass on either side.
    qxBody* k1 = AddBox(qxVec2(-5.0f, 5.0f), 0.5f, 0.5f, kinematicBody);
    qxBody* k2 = AddBox(qxVec2(-4.0f, 5.0f), 0.5f, 0.5f, kinematicBody);
    k1->SetLinearVelocity(qxVec2(1.0f, 0.0f));
    k2->SetAngularVelocity(2.0f);
    qxRevoluteJointDef kinematicHinge;
    kinematicHinge.Initialize(k1, k2, qxVec2(-4.5f, 5.0f));
    kinematicHinge.enableLimit = true;
    ASSERT_NE(nullptr, World()->CreateJoint(&kinematicHinge));
    qxPrismaticJointDef kinematicSlider;
    kinematicSlider.Initialize(k1, k2, qxVec2(-4.5f, 5.0f), qxVec2(0.0f, 1.0f));
    kinematicSlider.enableLimit = true;
    ASSERT_NE(nullptr, World()->CreateJoint(&kinematicSlider));
    ExpectFiniteAfterSteps();
}

// A box held by two joints to two kinematic bodies that drift apart and turn: the joints ask for the impossible and
// fight. Each position correction is a step on a linearisation; unbounded, a step swings the box about an anchor on
// an ever longer lever arm and the box is thrown further each step until the world is NaN. Whatever the joints
// cannot hold, the box must stay finite and near the bodies holding it.
TEST(FightingJointsTest, BoxHeldByTwoDriftingKinematicBodiesStaysNearThem)
{
    struct Case
    {
        const char* kind;
        qxJointType type;
    };
    const Case cases[] = {{"revolute", revoluteJoint}, {"weld", weldJoint}, {"prismatic", prismaticJoint}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        qxWorld world(qxVec2(0.0f, -10.0f));
        qxBody* holders[2];
        for (int32 i = 0; i < 2; ++i)
        {
            qxBodyDef bd;
            bd.type = kinematicBody;
            bd.position.Set(float(i), 0.0f);
            bd.linearVelocity.Set(i == 0 ? -0.1f : 0.1f, 0.0f);
            bd.angularVelocity = i == 0 ? 1.0f : -1.0f;
            holders[i] = world.CreateBody(&bd);
        }
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(0.5f, 0.0f);
        qxBody* box = world.CreateBody(&bd);
        qxPolygonShape shape;
        shape.SetAsBox(0.5f, 0.25f);
        box->CreateFixture(&shape, 1.0f);

        for (qxBody* holder : holders)
        {
            const qxVec2 anchor = holder->GetPosition();
            qxRevoluteJointDef revolute;
            qxWeldJointDef weld;
            qxPrismaticJointDef prismatic;
            qxJointDef* def = &revolute;
            if (c.type == revoluteJoint)
            {
                revolute.Initialize(holder, box, anchor);
            }
            else if (c.type == weldJoint)
            {
                weld.Initialize(holder, box, anchor);
                def = &weld;
            }
            else
            {
                prismatic.Initialize(holder, box, anchor, qxVec2(0.0f, 1.0f));
                prismatic.enableLimit = true;
                def = &prismatic;
            }
            ASSERT_NE(nullptr, world.CreateJoint(def));
        }

        for (int32 i = 0; i < 600; ++i)
        {
            world.Step(1.0f / 30.0f, 3, 3);
            ASSERT_EQ("", FirstNonFinite(&world)) << "step " << i;
        }
        // Twenty seconds at 0.1 m/s: the holders are 5 m apart; the box stays within reach of them.
        float reach = qxDistance(holders[0]->GetPosition(), holders[1]->GetPosition());
        EXPECT_LT(qxDistance(box->GetPosition(), holders[0]->GetPosition()), 2.0f * reach);
        EXPECT_LT(qxDistance(box->GetPosition(), holders[1]->GetPosition()), 2.0f * reach);
    }
}

} // namespace
