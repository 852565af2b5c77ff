#include "scenes/Prismatic.h"

#include "FormatText.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using PrismaticTest = SceneFixture<Prismatic>;

} // namespace

TEST_F(PrismaticTest, BuildsAMotorisedLimitedSlide)
{
    const qxPrismaticJoint* slider = scene->m_slider;
    EXPECT_FLOAT_EQ(slider->GetLocalAxisA().x, 0.8944272f);
    EXPECT_FLOAT_EQ(slider->GetLocalAxisA().y, 0.4472136f);
    EXPECT_EQ(slider->GetMotorSpeed(), 10.0f);
    EXPECT_EQ(slider->GetMaxMotorForce(), 10000.0f);
    EXPECT_TRUE(slider->IsMotorEnabled());
    EXPECT_TRUE(slider->IsLimitEnabled());
    EXPECT_EQ(slider->GetLowerLimit(), 0.0f);
    EXPECT_EQ(slider->GetUpperLimit(), 20.0f);

    const qxBody* body = slider->GetBodyB();
    EXPECT_EQ(body->GetPosition().x, -10.0f);
    EXPECT_EQ(body->GetPosition().y, 10.0f);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f * qx_pi);
    EXPECT_FALSE(body->IsSleepingAllowed());
    EXPECT_FLOAT_EQ(body->GetMass(), 5.0f * 4.0f * 1.0f);
    EXPECT_EQ(slider->GetReferenceAngle(), body->GetAngle());
}

TEST_F(PrismaticTest, KeysToggleLimitAndMotorAndReverseTheSpeed)
{
    struct Case
    {
        unsigned char key;
        bool limit, motor;
        float speed;
    };
    const Case cases[] = {
        {'s', true, true, -10.0f},  {'s', true, true, 10.0f},  {'l', false, true, 10.0f}, {'m', false, false, 10.0f},
        {'x', false, false, 10.0f}, {'l', true, false, 10.0f}, {'m', true, true, 10.0f},
    };
    for (const Case& c : cases)
    {
        scene->Keyboard(c.key);
        EXPECT_EQ(scene->m_slider->IsLimitEnabled(), c.limit) << c.key;
        EXPECT_EQ(scene->m_slider->IsMotorEnabled(), c.motor) << c.key;
        EXPECT_EQ(scene->m_slider->GetMotorSpeed(), c.speed) << c.key;
    }
}

TEST_F(PrismaticTest, MotorForceLineUsesThePanelRate)
{
    for (float hz : {60.0f, 30.0f})
    {
        Rebuild();
        settings.stepHz = hz;
        Step();
        ASSERT_EQ(recorder.lines.size(), 2u);
        EXPECT_EQ(recorder.lines[0].text, "Keys: (l) limits, (m) motors, (s) speed");
        EXPECT_EQ(recorder.lines[0].y, 30);
        EXPECT_EQ(recorder.lines[1].y, 45);
        const float force = scene->m_slider->GetMotorForce(hz);
        EXPECT_GT(std::fabs(force), 100.0f);
        EXPECT_EQ(recorder.lines[1].text, FormatText("Motor Force = %4.0f", force)) << hz;
        if (hz != 60.0f)
        {
            EXPECT_NE(recorder.lines[1].text, FormatText("Motor Force = %4.0f", scene->m_slider->GetMotorForce(60.0f)));
        }
    }
}

TEST_F(PrismaticTest, MotorDrivesTheBoxAlongTheAxisToEachLimit)
{
    const qxBody* body = scene->m_slider->GetBodyB();
    const qxVec2 start = body->GetPosition();
    const qxVec2 axis = scene->m_slider->GetLocalAxisA();

    // Up the slope to the upper limit, where the motor pushes with all its force.
    Step(240);
    EXPECT_NEAR(scene->m_slider->GetJointTranslation(), 20.0f, 0.05f);
    EXPECT_NEAR(scene->m_slider->GetJointSpeed(), 0.0f, 0.05f);
    EXPECT_EQ(recorder.lines[1].text, "Motor Force = 10000");
    const qxVec2 moved = body->GetPosition() - start;
    EXPECT_NEAR(qxCross(axis, moved), 0.0f, 0.01f);
    EXPECT_NEAR(body->GetAngle(), 0.5f * qx_pi, 1e-3f);

    // Reversed, it runs back down to the lower limit.
    scene->Keyboard('s');
    Step(240);
    EXPECT_NEAR(scene->m_slider->GetJointTranslation(), 0.0f, 0.05f);

    // Without the limit the motor carries it past where the lower limit was.
    scene->Keyboard('l');
    Step(30);
    EXPECT_LT(scene->m_slider->GetJointTranslation(), -2.0f);
}
