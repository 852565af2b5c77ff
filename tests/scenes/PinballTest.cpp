#include "scenes/Pinball.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

namespace
{

using PinballTest = SceneFixture<Pinball>;

const float k_thirty = 0.5235988f;
const float k_five = 0.08726647f;

} // namespace

TEST_F(PinballTest, BuildsTheTableFlippersAndBall)
{
    const qxBody* table = scene->m_leftJoint->GetBodyA();
    EXPECT_EQ(scene->m_rightJoint->GetBodyA(), table);
    EXPECT_EQ(table->GetType(), staticBody);
    ASSERT_EQ(table->GetFixtureCount(), 1);
    const qxShape* shape = table->GetFixtureList()->GetShape();
    ASSERT_EQ(shape->GetType(), qxShape::chain);
    const qxChainShape* loop = static_cast<const qxChainShape*>(shape);
    // A closed loop repeats its first vertex at the end.
    ASSERT_EQ(loop->m_count, 6);
    const qxVec2 vertices[5] = {qxVec2(0.0f, -2.0f), qxVec2(8.0f, 6.0f), qxVec2(8.0f, 20.0f), qxVec2(-8.0f, 20.0f),
                                qxVec2(-8.0f, 6.0f)};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(loop->m_vertices[i].x, vertices[i % 5].x) << i;
        EXPECT_EQ(loop->m_vertices[i].y, vertices[i % 5].y) << i;
    }

    struct Hinge
    {
        const qxRevoluteJoint* joint;
        float x, lower, upper;
    };
    for (const Hinge& h :
         {Hinge{scene->m_leftJoint, -2.0f, -k_thirty, k_five}, Hinge{scene->m_rightJoint, 2.0f, -k_five, k_thirty}})
    {
        EXPECT_EQ(h.joint->GetLocalAnchorA().x, h.x);
        EXPECT_EQ(h.joint->GetLocalAnchorA().y, 0.0f);
        EXPECT_EQ(h.joint->GetLocalAnchorB().x, 0.0f);
        EXPECT_EQ(h.joint->GetReferenceAngle(), 0.0f);
        EXPECT_TRUE(h.joint->IsMotorEnabled());
        EXPECT_TRUE(h.joint->IsLimitEnabled());
        EXPECT_EQ(h.joint->GetMaxMotorTorque(), 1000.0f);
        EXPECT_EQ(h.joint->GetMotorSpeed(), 0.0f);
        EXPECT_EQ(h.joint->GetLowerLimit(), h.lower);
        EXPECT_EQ(h.joint->GetUpperLimit(), h.upper);
        const qxBody* flipper = h.joint->GetBodyB();
        EXPECT_EQ(flipper->GetPosition().x, h.x);
        EXPECT_FLOAT_EQ(flipper->GetMass(), 1.0f * 3.5f * 0.2f);
    }

    EXPECT_TRUE(scene->m_ball->IsBullet());
    EXPECT_EQ(scene->m_ball->GetPosition().x, 1.0f);
    EXPECT_EQ(scene->m_ball->GetPosition().y, 15.0f);
    EXPECT_EQ(scene->m_ball->GetFixtureList()->GetShape()->m_radius, 0.2f);
    EXPECT_FALSE(scene->m_button);
}

TEST_F(PinballTest, AKeyDownAndUpDriveTheButton)
{
    struct Case
    {
        unsigned char key;
        bool down;
        bool button;
    };
    const Case cases[] = {{'a', true, true},   {'b', false, true}, {'a', false, false}, {'A', true, true},
                          {'A', false, false}, {'s', true, false}, {'A', true, true},   {'a', false, false}};
    for (const Case& c : cases)
    {
        if (c.down)
        {
            scene->Keyboard(c.key);
        }
        else
        {
            scene->KeyboardUp(c.key);
        }
        EXPECT_EQ(scene->m_button, c.button) << c.key << c.down;
    }
}

TEST_F(PinballTest, MotorSpeedsAreSetAgainEveryStep)
{
    struct Case
    {
        bool held;
        float left, right;
    };
    for (const Case& c : {Case{false, -10.0f, 10.0f}, Case{true, 20.0f, -20.0f}, Case{false, -10.0f, 10.0f}})
    {
        scene->m_button = c.held;
        scene->m_leftJoint->SetMotorSpeed(3.0f);
        scene->m_rightJoint->SetMotorSpeed(3.0f);
        Step();
        EXPECT_EQ(scene->m_leftJoint->GetMotorSpeed(), c.left);
        EXPECT_EQ(scene->m_rightJoint->GetMotorSpeed(), c.right);
        ASSERT_EQ(recorder.lines.size(), 1u);
        EXPECT_EQ(recorder.lines[0].text, "Press 'a' to control the flippers");
        EXPECT_EQ(recorder.lines[0].y, 30);
    }
}

TEST_F(PinballTest, FlippersRestAgainstTheirLimits)
{
    struct Phase
    {
        bool held;
        float left, right;
    };
    const Phase phases[] = {{false, -k_thirty, k_thirty}, {true, k_five, -k_five}, {false, -k_thirty, k_thirty}};
    for (const Phase& p : phases)
    {
        if (p.held)
        {
            scene->Keyboard('a');
        }
        else
        {
            scene->KeyboardUp('a');
        }
        Step(30);
        // The position solver leaves a limit up to its angular slop overrun.
        EXPECT_NEAR(scene->m_leftJoint->GetJointAngle(), p.left, qx_angularTolerance + 0.002f) << p.held;
        EXPECT_NEAR(scene->m_rightJoint->GetJointAngle(), p.right, qx_angularTolerance + 0.002f) << p.held;
        // Pressed against the limit, not turning.
        EXPECT_NEAR(scene->m_leftJoint->GetJointSpeed(), 0.0f, 0.05f);
        EXPECT_NEAR(scene->m_rightJoint->GetJointSpeed(), 0.0f, 0.05f);
        // Each flipper turns about its hinge only.
        for (const qxRevoluteJoint* hinge : {scene->m_leftJoint, scene->m_rightJoint})
        {
            EXPECT_LT((hinge->GetAnchorA() - hinge->GetAnchorB()).Length(), 0.01f);
        }
    }
}

TEST_F(PinballTest, BallStaysInsideTheTable)
{
    // Flipping all the while: the bullet ball must never leave the closed loop.
    for (int frame = 0; frame < 600; ++frame)
    {
        if (frame % 40 == 0)
        {
            scene->Keyboard('a');
        }
        else if (frame % 40 == 20)
        {
            scene->KeyboardUp('a');
        }
        Step();
        const qxVec2 p = scene->m_ball->GetPosition();
        EXPECT_GT(p.y, -2.0f) << frame;
        EXPECT_LT(p.y, 20.0f) << frame;
        EXPECT_LT(std::fabs(p.x), 8.0f) << frame;
    }
}
