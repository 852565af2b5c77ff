#include "scenes/SliderCrank.h"

#include "FormatText.h"
#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class SliderCrankTest : public SceneFixture<SliderCrank>
{
protected:
    qxBody* Crank() { return scene->m_crankHinge->GetBodyB(); }
    qxBody* Piston() { return scene->m_pistonSlider->GetBodyB(); }
};

} // namespace

TEST_F(SliderCrankTest, BuildsCrankFollowerPistonAndPayload)
{
    qxWorld* world = scene->m_world;
    EXPECT_EQ(CountJoints(world, revoluteJoint), 3);
    EXPECT_EQ(CountJoints(world, prismaticJoint), 1);

    const qxRevoluteJoint* crankHinge = scene->m_crankHinge;
    EXPECT_TRUE(crankHinge->IsMotorEnabled());
    EXPECT_EQ(crankHinge->GetMotorSpeed(), qx_pi);
    EXPECT_EQ(crankHinge->GetMaxMotorTorque(), 10000.0f);
    EXPECT_EQ(crankHinge->GetAnchorA().y, 5.0f);
    EXPECT_EQ(Crank()->GetPosition().y, 7.0f);

    const qxPrismaticJoint* slider = scene->m_pistonSlider;
    EXPECT_TRUE(slider->IsMotorEnabled());
    EXPECT_EQ(slider->GetMotorSpeed(), 0.0f);
    EXPECT_EQ(slider->GetMaxMotorForce(), 1000.0f);
    EXPECT_FALSE(slider->IsLimitEnabled());
    EXPECT_EQ(slider->GetLocalAxisA().y, 1.0f);
    EXPECT_TRUE(Piston()->IsFixedRotation());
    EXPECT_EQ(Piston()->GetPosition().y, 17.0f);

    qxBody* follower = BodyAt(world, qxVec2(0.0f, 13.0f));
    ASSERT_NE(follower, nullptr);
    const qxJoint* crankPin = JointBetween(Crank(), follower);
    ASSERT_NE(crankPin, nullptr);
    EXPECT_FALSE(static_cast<const qxRevoluteJoint*>(crankPin)->IsMotorEnabled());
    EXPECT_EQ(crankPin->GetAnchorA().y, 9.0f);
    EXPECT_NE(JointBetween(follower, Piston()), nullptr);

    qxBody* payload = BodyAt(world, qxVec2(0.0f, 23.0f));
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(CountJointsOf(payload), 0);
    for (const qxBody* b : {Crank(), follower, Piston(), payload})
    {
        EXPECT_EQ(b->GetFixtureList()->GetDensity(), 2.0f);
    }
    EXPECT_FLOAT_EQ(follower->GetMass(), 2.0f * 1.0f * 8.0f);
    EXPECT_FLOAT_EQ(payload->GetMass(), 2.0f * 3.0f * 3.0f);
}

TEST_F(SliderCrankTest, KeysToggleTheMotorsAndWakeTheirBodies)
{
    struct Case
    {
        unsigned char key;
        bool friction, motor;
    };
    const Case cases[] = {
        {'f', false, true}, {'m', false, false}, {'z', false, false}, {'f', true, false}, {'m', true, true}};
    for (const Case& c : cases)
    {
        Crank()->SetAwake(false);
        Piston()->SetAwake(false);
        scene->Keyboard(c.key);
        EXPECT_EQ(scene->m_pistonSlider->IsMotorEnabled(), c.friction) << c.key;
        EXPECT_EQ(scene->m_crankHinge->IsMotorEnabled(), c.motor) << c.key;
        EXPECT_EQ(Piston()->IsAwake(), c.key == 'f') << c.key;
        EXPECT_EQ(Crank()->IsAwake(), c.key == 'm') << c.key;
    }
}

TEST_F(SliderCrankTest, OverlayShowsTheCrankMotorTorqueAtThePanelRate)
{
    for (float hz : {60.0f, 40.0f})
    {
        Rebuild();
        settings.stepHz = hz;
        for (int frame = 0; frame < 90; ++frame)
        {
            Step();
            ASSERT_EQ(recorder.lines.size(), 2u);
            EXPECT_EQ(recorder.lines[0].text, "Keys: (f) toggle friction, (m) toggle motor");
            EXPECT_EQ(recorder.lines[1].text,
                      FormatText("Motor Torque = %5.0f", scene->m_crankHinge->GetMotorTorque(hz)));
            EXPECT_EQ(recorder.lines[1].y, 45);
        }
    }
    // Starting the whole train from rest takes all the torque there is.
    Rebuild();
    settings = Settings();
    Step();
    EXPECT_EQ(recorder.lines[1].text, "Motor Torque = 10000");
}

TEST_F(SliderCrankTest, CrankTurnsAndThePistonFollowsTheCrankGeometry)
{
    // Hinge at height 5, crank 4 long, follower 8: the piston sits at 5 + 4 cos a + sqrt(64 - 16 sin^2 a).
    float turned = 0.0f;
    float low = 100.0f, high = -100.0f;
    for (int frame = 0; frame < 240; ++frame)
    {
        Step();
        const float a = scene->m_crankHinge->GetJointAngle();
        const float s = qxSin(a);
        const float expected = 5.0f + 4.0f * qxCos(a) + sqrtf(64.0f - 16.0f * s * s);
        const qxVec2 p = Piston()->GetPosition();
        EXPECT_NEAR(p.y, expected, 0.05f) << frame;
        EXPECT_NEAR(p.x, 0.0f, 0.01f) << frame;
        EXPECT_NEAR(Piston()->GetAngle(), 0.0f, 1e-6f) << frame;
        turned = a;
        low = qxMin(low, p.y);
        high = qxMax(high, p.y);
    }
    // Four seconds at close to half a turn per second.
    EXPECT_GT(turned, 3.0f * qx_pi);
    EXPECT_LT(turned, 4.2f * qx_pi);
    EXPECT_NEAR(low, 9.0f, 0.1f);
    EXPECT_NEAR(high, 17.0f, 0.1f);
}
