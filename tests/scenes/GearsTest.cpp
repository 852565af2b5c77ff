#include "scenes/Gears.h"

#include "FormatText.h"
#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

class GearsTest : public SceneFixture<Gears>
{
protected:
    float Sum1() const
    {
        return scene->m_hinge1->GetJointAngle() + scene->m_gear1->GetRatio() * scene->m_hinge2->GetJointAngle();
    }
    float Sum2() const
    {
        return scene->m_hinge2->GetJointAngle() + scene->m_gear2->GetRatio() * scene->m_slider->GetJointTranslation();
    }

    // The gear of the first train: the one coupling neither kept hinge.
    qxGearJoint* FirstTrainGear()
    {
        for (qxJoint* j = scene->m_world->GetJointList(); j != nullptr; j = j->GetNext())
        {
            if (j->GetType() == gearJoint && j != scene->m_gear1 && j != scene->m_gear2)
            {
                return static_cast<qxGearJoint*>(j);
            }
        }
        return nullptr;
    }
};

} // namespace

TEST_F(GearsTest, BuildsTwoTrainsOfHingesSliderAndGears)
{
    qxWorld* world = scene->m_world;
    EXPECT_EQ(CountJoints(world, revoluteJoint), 4);
    EXPECT_EQ(CountJoints(world, prismaticJoint), 1);
    EXPECT_EQ(CountJoints(world, gearJoint), 3);
    EXPECT_EQ(world->GetJointCount(), 8);

    EXPECT_EQ(scene->m_gear1->GetRatio(), 2.0f);
    EXPECT_EQ(scene->m_gear2->GetRatio(), -0.5f);
    EXPECT_EQ(scene->m_gear1->GetJoint1(), scene->m_hinge1);
    EXPECT_EQ(scene->m_gear1->GetJoint2(), scene->m_hinge2);
    EXPECT_EQ(scene->m_gear2->GetJoint1(), scene->m_hinge2);
    EXPECT_EQ(scene->m_gear2->GetJoint2(), scene->m_slider);

    struct Place
    {
        const qxBody* body;
        float x, y, radius;
    };
    const Place places[] = {{scene->m_hinge1->GetBodyB(), -3.0f, 12.0f, 1.0f},
                            {scene->m_hinge2->GetBodyB(), 0.0f, 12.0f, 2.0f},
                            {scene->m_slider->GetBodyB(), 2.5f, 12.0f, 0.0f}};
    for (const Place& p : places)
    {
        EXPECT_EQ(p.body->GetType(), dynamicBody);
        EXPECT_EQ(p.body->GetPosition().x, p.x);
        EXPECT_EQ(p.body->GetPosition().y, p.y);
        const qxShape* shape = p.body->GetFixtureList()->GetShape();
        if (p.radius > 0.0f)
        {
            EXPECT_EQ(shape->GetType(), qxShape::circle);
            EXPECT_EQ(shape->m_radius, p.radius);
        }
        else
        {
            EXPECT_EQ(shape->GetType(), qxShape::polygon);
        }
        EXPECT_EQ(p.body->GetFixtureList()->GetDensity(), 5.0f);
    }
    // Each kept joint hangs its body from the ground edge.
    const qxBody* ground = scene->m_hinge1->GetBodyA();
    EXPECT_EQ(ground, GroundEdgeBody(world));
    EXPECT_EQ(scene->m_hinge2->GetBodyA(), ground);
    EXPECT_EQ(scene->m_slider->GetBodyA(), ground);

    EXPECT_TRUE(scene->m_slider->IsLimitEnabled());
    EXPECT_FALSE(scene->m_slider->IsMotorEnabled());
    EXPECT_EQ(scene->m_slider->GetLowerLimit(), -5.0f);
    EXPECT_EQ(scene->m_slider->GetUpperLimit(), 5.0f);
    EXPECT_EQ(scene->m_slider->GetLocalAxisA().x, 0.0f);
    EXPECT_EQ(scene->m_slider->GetLocalAxisA().y, 1.0f);

    // First train: a fixed small wheel at (10, 9), the arm, the large wheel geared to it at ratio 2.
    qxGearJoint* gear = FirstTrainGear();
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->GetRatio(), 2.0f);
    const qxBody* fixedWheel = gear->GetJoint1()->GetBodyB();
    EXPECT_EQ(fixedWheel->GetType(), staticBody);
    EXPECT_EQ(fixedWheel->GetPosition().x, 10.0f);
    EXPECT_EQ(fixedWheel->GetPosition().y, 9.0f);
    EXPECT_EQ(gear->GetJoint1()->GetBodyA(), gear->GetJoint2()->GetBodyA());
    EXPECT_EQ(gear->GetJoint2()->GetBodyB()->GetFixtureList()->GetShape()->m_radius, 2.0f);
}

TEST_F(GearsTest, BothSumsStayAtZeroWhileTheRackFallsToItsLimit)
{
    // Float rounding of a sum that holds at zero may show as "-0.00"; the value itself must stay at zero.
    const std::string first = "theta1 + 2.00 * theta2 = 0.00";
    const std::string second = "theta2 + -0.50 * delta = 0.00";
    const std::string secondNegativeZero = "theta2 + -0.50 * delta = -0.00";
    for (int frame = 0; frame < 300; ++frame)
    {
        Step();
        ASSERT_EQ(recorder.lines.size(), 2u);
        EXPECT_EQ(recorder.lines[0].text, first) << frame;
        EXPECT_TRUE(recorder.lines[1].text == second || recorder.lines[1].text == secondNegativeZero)
            << frame << ": " << recorder.lines[1].text;
        EXPECT_EQ(recorder.lines[0].y, 30);
        EXPECT_EQ(recorder.lines[1].y, 45);
        EXPECT_EQ(recorder.lines[1].text, FormatText("theta2 + %4.2f * delta = %4.2f", -0.5f, Sum2()));
        // Within what the two decimals show, also when the rack stops hard at its limit.
        EXPECT_LT(std::fabs(Sum1()), 0.005f) << frame;
        EXPECT_LT(std::fabs(Sum2()), 0.005f) << frame;
    }

    // The rack slid down to its limit and turned both wheels, in the ratios of their radii.
    const float delta = scene->m_slider->GetJointTranslation();
    EXPECT_NEAR(delta, -5.0f, 0.02f);
    EXPECT_NEAR(scene->m_hinge2->GetJointAngle(), 0.5f * delta, 0.01f);
    EXPECT_NEAR(scene->m_hinge1->GetJointAngle(), -2.0f * 0.5f * delta, 0.02f);
}

TEST_F(GearsTest, FirstTrainKeepsItsGearedSumWhenTheArmIsSwung)
{
    qxGearJoint* gear = FirstTrainGear();
    ASSERT_NE(gear, nullptr);
    const qxRevoluteJoint* armHinge = static_cast<const qxRevoluteJoint*>(gear->GetJoint1());
    const qxRevoluteJoint* wheelHinge = static_cast<const qxRevoluteJoint*>(gear->GetJoint2());
    qxBody* arm = gear->GetJoint1()->GetBodyA();
    arm->SetAngularVelocity(3.0f);

    float swing = 0.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        Step();
        swing = qxMax(swing, std::fabs(armHinge->GetJointAngle()));
        EXPECT_NEAR(armHinge->GetJointAngle() + 2.0f * wheelHinge->GetJointAngle(), 0.0f, 5e-3f) << frame;
    }
    EXPECT_GT(swing, 0.3f);
}

TEST_F(GearsTest, KeysChangeNothing)
{
    scene->Keyboard('a');
    scene->Keyboard('l');
    scene->Keyboard('m');
    Step();
    EXPECT_EQ(scene->m_world->GetJointCount(), 8);
    EXPECT_FALSE(scene->m_slider->IsMotorEnabled());
    EXPECT_TRUE(scene->m_slider->IsLimitEnabled());
}
