#include "scenes/Revolute.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

namespace
{

class RevoluteTest : public SceneFixture<Revolute>
{
protected:
    qxRevoluteJoint* PlatformHinge()
    {
        for (qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
        {
            if (j != scene->m_hinge)
            {
                return static_cast<qxRevoluteJoint*>(j);
            }
        }
        return nullptr;
    }
};

// The only body carrying a triangle.
qxBody* Sliver(qxWorld* world)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        const qxFixture* f = b->GetFixtureList();
        if (f != nullptr && f->GetShape()->GetType() == qxShape::polygon &&
            static_cast<const qxPolygonShape*>(f->GetShape())->m_count == 3)
        {
            return b;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(RevoluteTest, BuildsTheSpinningBallBigBallPlatformAndSliver)
{
    const qxRevoluteJoint* hinge = scene->m_hinge;
    const qxBody* ball = hinge->GetBodyB();
    EXPECT_EQ(ball->GetPosition().x, -10.0f);
    EXPECT_EQ(ball->GetPosition().y, 20.0f);
    EXPECT_EQ(ball->GetAngularVelocity(), 100.0f);
    EXPECT_EQ(ball->GetLinearVelocity().x, -800.0f);
    EXPECT_EQ(ball->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(ball->GetFixtureList()->GetShape()->m_radius, 0.5f);
    EXPECT_EQ(hinge->GetAnchorA().y, 12.0f);
    EXPECT_EQ(hinge->GetMotorSpeed(), qx_pi);
    EXPECT_EQ(hinge->GetMaxMotorTorque(), 10000.0f);
    EXPECT_FALSE(hinge->IsMotorEnabled());
    EXPECT_TRUE(hinge->IsLimitEnabled());
    EXPECT_FLOAT_EQ(hinge->GetLowerLimit(), -0.25f * qx_pi);
    EXPECT_FLOAT_EQ(hinge->GetUpperLimit(), 0.5f * qx_pi);
    EXPECT_TRUE(hinge->GetCollideConnected());

    const qxFixture* big = scene->m_bigBall->GetFixtureList();
    EXPECT_EQ(big->GetShape()->m_radius, 3.0f);
    EXPECT_EQ(big->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(big->GetFilterData().maskBits, 0x0001);
    EXPECT_EQ(scene->m_bigBall->GetPosition().y, 30.0f);

    const qxRevoluteJoint* platformHinge = PlatformHinge();
    ASSERT_NE(platformHinge, nullptr);
    const qxBody* platform = platformHinge->GetBodyB();
    EXPECT_TRUE(platform->IsBullet());
    EXPECT_EQ(platform->GetPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(platform->GetLocalCenter().x, -10.0f);
    EXPECT_TRUE(platformHinge->IsLimitEnabled());
    EXPECT_FALSE(platformHinge->IsMotorEnabled());
    EXPECT_FLOAT_EQ(platformHinge->GetLowerLimit(), -0.25f * qx_pi);
    EXPECT_EQ(platformHinge->GetUpperLimit(), 0.0f);
    EXPECT_FALSE(platformHinge->GetCollideConnected());

    const qxBody* sliver = Sliver(scene->m_world);
    ASSERT_NE(sliver, nullptr);
    EXPECT_EQ(sliver->GetType(), dynamicBody);
    EXPECT_EQ(sliver->GetPosition().x, 0.0f);
    EXPECT_EQ(sliver->GetPosition().y, 0.0f);
    EXPECT_EQ(sliver->GetFixtureList()->GetDensity(), 1.0f);
    EXPECT_EQ(scene->m_world->GetJointCount(), 2);
}

TEST_F(RevoluteTest, KeysToggleTheHingeLimitAndMotor)
{
    struct Case
    {
        unsigned char key;
        bool limit, motor;
    };
    const Case cases[] = {
        {'l', false, false}, {'m', false, true}, {'q', false, true}, {'l', true, true}, {'m', true, false}};
    for (const Case& c : cases)
    {
        scene->Keyboard(c.key);
        EXPECT_EQ(scene->m_hinge->IsLimitEnabled(), c.limit) << c.key;
        EXPECT_EQ(scene->m_hinge->IsMotorEnabled(), c.motor) << c.key;
    }
}

TEST_F(RevoluteTest, KeyLineFollowsTheHarnessLines)
{
    settings.paused = 1;
    Step();
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].text, "****PAUSED****");
    EXPECT_EQ(recorder.lines[1].text, "Keys: (l) limits, (m) motor");
    EXPECT_EQ(recorder.lines[1].y, 45);
}

TEST_F(RevoluteTest, LimitsHoldTheBallAndThePlatformAndTheSliverLandsOnIt)
{
    const float lower = -0.25f * qx_pi;
    const float upper = 0.5f * qx_pi;
    qxRevoluteJoint* platformHinge = PlatformHinge();
    // The ball swings into its upper limit within five steps and overruns it by less than one step's turn;
    // the position solver then works the overrun back down to the angular slop.
    for (int frame = 0; frame < 600; ++frame)
    {
        Step();
        EXPECT_GE(scene->m_hinge->GetJointAngle(), lower - 0.1f) << frame;
        EXPECT_LE(scene->m_hinge->GetJointAngle(), upper + 0.1f) << frame;
        EXPECT_GE(platformHinge->GetJointAngle(), lower - qx_angularTolerance) << frame;
        EXPECT_LE(platformHinge->GetJointAngle(), qx_angularTolerance) << frame;
    }
    EXPECT_LE(scene->m_hinge->GetJointAngle(), upper + qx_angularTolerance + 0.002f);
    EXPECT_GT(scene->m_hinge->GetJointAngle(), upper - 0.01f);
    const qxBody* sliver = Sliver(scene->m_world);
    EXPECT_NE(TouchingContact(scene->m_world, sliver, platformHinge->GetBodyB()), nullptr);

    // Without the limit the ball swings on down past where the limit held it.
    scene->Keyboard('l');
    Step(60);
    EXPECT_GT(scene->m_hinge->GetJointAngle(), upper + 0.5f);
}
