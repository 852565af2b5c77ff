#include "scenes/Breakable.h"

#include "SceneQueries.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

namespace
{

class BreakableTest : public SceneFixture<Breakable>
{
protected:
    // Steps until the scene breaks; returns the frame it broke in, or -1.
    int StepUntilBroken(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            Step();
            if (scene->m_broke)
            {
                return frame;
            }
        }
        return -1;
    }

    // Lays the whole body flat on the floor, so that its contact has two points.
    const qxContact* RestOnTheFloor()
    {
        scene->m_body1->SetTransform(qxVec2(0.0f, 0.5f), 0.0f);
        Step(30);
        return TouchingContact(scene->m_world, scene->m_body1, FirstStaticBodyWithFixtures(scene->m_world));
    }
};

} // namespace

TEST_F(BreakableTest, StartsWholeWithTwoHalvesOnOneBody)
{
    qxBody* body = scene->m_body1;
    EXPECT_EQ(body->GetPosition().x, 0.0f);
    EXPECT_EQ(body->GetPosition().y, 40.0f);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.25f * qx_pi);
    EXPECT_EQ(body->GetFixtureCount(), 2);
    EXPECT_EQ(scene->m_piece1->GetBody(), body);
    EXPECT_EQ(scene->m_piece2->GetBody(), body);
    EXPECT_EQ(scene->m_shape1.m_centroid.x, -0.5f);
    EXPECT_EQ(scene->m_shape2.m_centroid.x, 0.5f);
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    EXPECT_FALSE(scene->m_break);
    EXPECT_FALSE(scene->m_broke);
}

TEST_F(BreakableTest, OnlyAnImpulseAboveFortyRequestsTheBreak)
{
    const qxContact* floorContact = RestOnTheFloor();
    ASSERT_NE(floorContact, nullptr);
    ASSERT_EQ(floorContact->GetManifold()->pointCount, 2);
    qxContact* contact = const_cast<qxContact*>(floorContact);

    struct Case
    {
        float first, second;
        bool breaks;
    };
    const Case cases[] = {
        {40.0f, 40.0f, false},   {40.001f, 0.0f, true},  {0.0f, 40.001f, true},
        {-100.0f, 39.0f, false}, {10.0f, 1000.0f, true},
    };
    for (const Case& c : cases)
    {
        scene->m_break = false;
        qxContactImpulse impulse = {};
        impulse.normalImpulses[0] = c.first;
        impulse.normalImpulses[1] = c.second;
        impulse.count = 2;
        scene->PostSolve(contact, &impulse);
        EXPECT_EQ(scene->m_break, c.breaks) << c.first << " " << c.second;
    }

    // Once broken, nothing requests another break.
    scene->m_break = false;
    scene->m_broke = true;
    qxContactImpulse impulse = {};
    impulse.normalImpulses[0] = 1000.0f;
    impulse.count = 1;
    scene->PostSolve(contact, &impulse);
    EXPECT_FALSE(scene->m_break);
}

TEST_F(BreakableTest, LandingBreaksItOnceAndTheHalvesFallApart)
{
    const int before = scene->m_world->GetBodyCount();
    const int frame = StepUntilBroken(300);
    ASSERT_GE(frame, 0);
    // It falls from 40 m: about 2.8 s before it lands.
    EXPECT_GT(frame, 150);
    EXPECT_LT(scene->m_body1->GetPosition().y, 2.0f);
    EXPECT_EQ(scene->m_world->GetBodyCount(), before + 1);

    qxBody* body1 = scene->m_piece1->GetBody();
    qxBody* body2 = scene->m_piece2->GetBody();
    EXPECT_EQ(body1, scene->m_body1);
    EXPECT_NE(body2, body1);
    EXPECT_EQ(body1->GetFixtureCount(), 1);
    EXPECT_EQ(body2->GetFixtureCount(), 1);
    EXPECT_FLOAT_EQ(body1->GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(body2->GetMass(), 1.0f);

    // Later landings and knocks break nothing more.
    Step(300);
    EXPECT_EQ(scene->m_world->GetBodyCount(), before + 1);
    EXPECT_FALSE(scene->m_break);
    EXPECT_TRUE(scene->m_broke);
    for (const qxBody* half : {static_cast<const qxBody*>(body1), static_cast<const qxBody*>(body2)})
    {
        EXPECT_LT(half->GetPosition().y, 1.5f);
        EXPECT_FALSE(half->IsAwake());
    }
}

TEST_F(BreakableTest, HalvesContinueTheCachedRigidMotion)
{
    struct Case
    {
        qxVec2 velocity;
        float angularVelocity;
    };
    const Case cases[] = {{qxVec2(3.0f, -2.0f), 0.0f}, {qxVec2(1.0f, 0.5f), 2.5f}, {qxVec2(0.0f, 0.0f), -4.0f}};
    for (const Case& c : cases)
    {
        Rebuild();
        qxBody* body1 = scene->m_body1;
        body1->SetLinearVelocity(c.velocity);
        body1->SetAngularVelocity(c.angularVelocity);
        // This step caches the motion, then gravity changes it.
        Step();
        EXPECT_EQ(scene->m_velocity.x, c.velocity.x);
        EXPECT_EQ(scene->m_velocity.y, c.velocity.y);
        EXPECT_EQ(scene->m_angularVelocity, c.angularVelocity);
        EXPECT_NE(body1->GetLinearVelocity().y, c.velocity.y);

        // A break requested now happens at the start of the next step; a paused step leaves the velocities alone.
        const qxVec2 center = body1->GetWorldCenter();
        scene->m_break = true;
        settings.paused = 1;
        Step();
        settings.paused = 0;
        ASSERT_TRUE(scene->m_broke);
        EXPECT_FALSE(scene->m_break);
        qxBody* body2 = scene->m_piece2->GetBody();
        for (const qxBody* half : {static_cast<const qxBody*>(body1), static_cast<const qxBody*>(body2)})
        {
            const qxVec2 expected = c.velocity + qxCross(c.angularVelocity, half->GetWorldCenter() - center);
            EXPECT_EQ(half->GetLinearVelocity().x, expected.x) << c.angularVelocity;
            EXPECT_EQ(half->GetLinearVelocity().y, expected.y) << c.angularVelocity;
            EXPECT_EQ(half->GetAngularVelocity(), c.angularVelocity);
        }
        // The halves sit where the whole was: together they keep its centre.
        const qxVec2 mid = 0.5f * (body1->GetWorldCenter() + body2->GetWorldCenter());
        EXPECT_NEAR(mid.x, center.x, 1e-5f);
        EXPECT_NEAR(mid.y, center.y, 1e-5f);
        if (c.angularVelocity == 0.0f)
        {
            EXPECT_EQ(body1->GetLinearVelocity().x, c.velocity.x);
            EXPECT_EQ(body2->GetLinearVelocity().y, c.velocity.y);
        }
    }
}

TEST_F(BreakableTest, AHardHitAnywhereInTheWorldBreaksIt)
{
    // A bomb slammed into the floor far away, while the body is still high up.
    scene->LaunchBomb(qxVec2(20.0f, 3.0f), qxVec2(0.0f, -100.0f));
    const int frame = StepUntilBroken(30);
    ASSERT_GE(frame, 0);
    EXPECT_GT(scene->m_body1->GetPosition().y, 38.0f);
    EXPECT_LT(scene->m_bombBody->GetPosition().y, 1.0f);

    // Both halves go on falling together.
    Step(30);
    const qxBody* body2 = scene->m_piece2->GetBody();
    EXPECT_NEAR(scene->m_body1->GetLinearVelocity().y, body2->GetLinearVelocity().y, 1e-4f);
    EXPECT_LT(body2->GetLinearVelocity().y, -4.0f);
}
