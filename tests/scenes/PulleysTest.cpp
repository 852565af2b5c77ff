#include "scenes/Pulleys.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

namespace
{

using PulleysTest = SceneFixture<Pulleys>;

} // namespace

TEST_F(PulleysTest, HangsTwoBoxesFromTwoWheelsWithNoFloor)
{
    qxBody* wheels = FirstStaticBodyWithFixtures(scene->m_world);
    ASSERT_NE(wheels, nullptr);
    EXPECT_EQ(wheels->GetFixtureCount(), 2);
    int found = 0;
    for (const qxFixture* f = wheels->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        ASSERT_EQ(f->GetShape()->GetType(), qxShape::circle);
        const qxCircleShape* circle = static_cast<const qxCircleShape*>(f->GetShape());
        EXPECT_EQ(circle->m_radius, 2.0f);
        EXPECT_EQ(circle->m_p.y, 30.0f);
        EXPECT_EQ(std::fabs(circle->m_p.x), 10.0f);
        found += circle->m_p.x > 0.0f ? 2 : 1;
    }
    EXPECT_EQ(found, 3);
    EXPECT_EQ(scene->m_world->GetBodyCount(), 4);

    const qxPulleyJoint* pulley = scene->m_pulley;
    EXPECT_EQ(pulley->GetRatio(), 1.5f);
    EXPECT_EQ(pulley->GetLengthA(), 12.0f);
    EXPECT_EQ(pulley->GetLengthB(), 12.0f);
    EXPECT_TRUE(pulley->GetCollideConnected());
    EXPECT_EQ(pulley->GetGroundAnchorA().x, -10.0f);
    EXPECT_EQ(pulley->GetGroundAnchorB().x, 10.0f);
    EXPECT_EQ(pulley->GetGroundAnchorA().y, 30.0f);
    for (const qxBody* box : {pulley->GetBodyA(), pulley->GetBodyB()})
    {
        EXPECT_EQ(box->GetPosition().y, 16.0f);
        EXPECT_FLOAT_EQ(box->GetMass(), 5.0f * 2.0f * 4.0f);
    }
    EXPECT_EQ(pulley->GetBodyA()->GetPosition().x, -10.0f);
    EXPECT_EQ(pulley->GetAnchorA().y, 18.0f);
}

TEST_F(PulleysTest, RopeSumStaysAtThirtyWhileTheBoxesMove)
{
    const qxBody* boxA = scene->m_pulley->GetBodyA();
    const qxBody* boxB = scene->m_pulley->GetBodyB();
    // Box B rises into its wheel after about 3.6 s; until then both boxes move freely.
    for (int frame = 0; frame < 200; ++frame)
    {
        Step();
        ASSERT_EQ(recorder.lines.size(), 1u);
        EXPECT_EQ(recorder.lines[0].text, "L1 + 1.50 * L2 = 30.00") << frame;
        EXPECT_EQ(recorder.lines[0].y, 30);
    }
    EXPECT_LT(boxA->GetPosition().y, 16.0f - 10.0f);
    EXPECT_GT(boxB->GetPosition().y, 16.0f + 6.0f);

    // Once box B rests against its wheel, the sum is back at its value.
    Step(100);
    EXPECT_EQ(recorder.lines[0].text, "L1 + 1.50 * L2 = 30.00");
}

TEST_F(PulleysTest, BoxesAccelerateAsTheRatioPrescribes)
{
    // Box B rising s lowers box A by 1.5 s: m g (1.5 - 1) = m (1.5^2 + 1) a_B gives a_B = 0.5 g / 3.25 upward.
    const qxBody* boxA = scene->m_pulley->GetBodyA();
    const qxBody* boxB = scene->m_pulley->GetBodyB();
    const float aB = 0.5f * 10.0f / 3.25f;
    for (int frame = 1; frame <= 150; ++frame)
    {
        Step();
        if (frame % 30 == 0)
        {
            const float t = static_cast<float>(frame) / 60.0f;
            EXPECT_NEAR(boxB->GetLinearVelocity().y, aB * t, 0.03f) << frame;
            EXPECT_NEAR(boxA->GetLinearVelocity().y, -1.5f * boxB->GetLinearVelocity().y, 0.03f) << frame;
            EXPECT_NEAR(boxA->GetLinearVelocity().x, 0.0f, 1e-4f);
        }
    }
}
