#include "scenes/SensorTest.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class SensorTestFixture : public SceneFixture<SensorTest>
{
protected:
    static constexpr int k_balls = SensorTest::k_ballCount;

    // Puts ball i at p at rest and without gravity, so it stays where it is put.
    void Hold(int i, const qxVec2& p)
    {
        qxBody* ball = scene->m_bodies[i];
        ball->SetTransform(p, 0.0f);
        ball->SetLinearVelocity(qxVec2(0.0f, 0.0f));
        ball->SetGravityScale(0.0f);
        ball->SetAwake(true);
    }

    // Keeps the other balls far apart and away from the sensor.
    void ParkAllBut(int keep)
    {
        for (int i = 0; i < k_balls; ++i)
        {
            if (i != keep)
            {
                Hold(i, qxVec2(-30.0f + 4.0f * static_cast<float>(i), 30.0f));
            }
        }
    }
};

} // namespace

TEST_F(SensorTestFixture, BuildsSensorAndSevenFlaggedBalls)
{
    EXPECT_TRUE(scene->m_sensor->IsSensor());
    EXPECT_EQ(scene->m_sensor->GetShape()->GetType(), qxShape::circle);
    const qxCircleShape* circle = static_cast<const qxCircleShape*>(scene->m_sensor->GetShape());
    EXPECT_EQ(circle->m_radius, 5.0f);
    EXPECT_EQ(circle->m_p.x, 0.0f);
    EXPECT_EQ(circle->m_p.y, 10.0f);
    EXPECT_EQ(scene->m_sensor->GetDensity(), 0.0f);
    EXPECT_FLOAT_EQ(scene->m_sensor->GetFriction(), 0.2f);
    EXPECT_EQ(scene->m_sensor->GetBody()->GetType(), staticBody);

    for (int i = 0; i < k_balls; ++i)
    {
        const qxBody* ball = scene->m_bodies[i];
        EXPECT_EQ(ball->GetPosition().x, -10.0f + 3.0f * static_cast<float>(i));
        EXPECT_EQ(ball->GetPosition().y, 20.0f);
        EXPECT_EQ(ball->GetUserData(), &scene->m_touching[i]);
        EXPECT_FALSE(scene->m_touching[i]);
        EXPECT_EQ(ball->GetFixtureList()->GetShape()->m_radius, 1.0f);
        EXPECT_FLOAT_EQ(ball->GetMass(), qx_pi);
    }
}

TEST_F(SensorTestFixture, FlagsFollowBeginAndEnd)
{
    ParkAllBut(-1);
    Step();
    // Ball, where it is moved, and its flag after the next step (overlap means centres closer than 6).
    struct Case
    {
        int ball;
        qxVec2 p;
        bool touching;
    };
    const Case cases[] = {
        {2, qxVec2(0.0f, 10.0f), true}, {2, qxVec2(5.9f, 10.0f), true}, {2, qxVec2(6.1f, 10.0f), false},
        {5, qxVec2(0.0f, 14.0f), true}, {2, qxVec2(0.0f, 5.0f), true},  {5, qxVec2(20.0f, 14.0f), false},
        {2, qxVec2(0.0f, 3.0f), false},
    };
    for (const Case& c : cases)
    {
        Hold(c.ball, c.p);
        Step();
        EXPECT_EQ(scene->m_touching[c.ball], c.touching) << c.ball << " at " << c.p.x << ", " << c.p.y;
    }
}

TEST_F(SensorTestFixture, BodyWithoutUserDataChangesNoFlag)
{
    // Ball 1 rests at the sensor's centre (flag set, no pull), the others are away (flags clear).
    ParkAllBut(1);
    Hold(1, qxVec2(0.0f, 10.0f));
    Step();
    ASSERT_TRUE(scene->m_touching[1]);
    bool before[k_balls];
    for (int i = 0; i < k_balls; ++i)
    {
        before[i] = scene->m_touching[i];
    }

    // The bomb drops through the sensor: it begins and ends touching it.
    scene->LaunchBomb(qxVec2(3.0f, 16.0f), qxVec2(0.0f, -20.0f));
    bool overlapped = false;
    for (int i = 0; i < 90; ++i)
    {
        Step();
        for (const qxContactLink* link = scene->m_bombBody->GetContactList(); link != nullptr; link = link->next)
        {
            const qxContact* c = link->contact;
            overlapped = overlapped || (c->IsTouching() &&
                                        (c->GetFixtureA() == scene->m_sensor || c->GetFixtureB() == scene->m_sensor));
        }
        for (int b = 0; b < k_balls; ++b)
        {
            EXPECT_EQ(scene->m_touching[b], before[b]) << "ball " << b << " step " << i;
        }
    }
    EXPECT_TRUE(overlapped);
}

TEST_F(SensorTestFixture, PullIsOneHundredTowardTheCentre)
{
    ParkAllBut(3);
    struct Case
    {
        qxVec2 p;
    };
    for (const Case& c : {Case{qxVec2(3.0f, 10.0f)}, Case{qxVec2(-2.0f, 13.0f)}, Case{qxVec2(0.5f, 6.0f)}})
    {
        Hold(3, c.p);
        Step();
        ASSERT_TRUE(scene->m_touching[3]);
        // The pull is applied after the world step and waits on the body for the next one.
        qxVec2 d = qxVec2(0.0f, 10.0f) - scene->m_bodies[3]->GetPosition();
        d.Normalize();
        EXPECT_FLOAT_EQ(scene->m_bodies[3]->GetForce().x, 100.0f * d.x);
        EXPECT_FLOAT_EQ(scene->m_bodies[3]->GetForce().y, 100.0f * d.y);
        EXPECT_NEAR(scene->m_bodies[3]->GetForce().Length(), 100.0f, 1e-3f);
    }
}

TEST_F(SensorTestFixture, BallAtTheCentreFeelsNoPull)
{
    ParkAllBut(3);
    Hold(3, qxVec2(0.0f, 10.0f));
    Step(3);
    ASSERT_TRUE(scene->m_touching[3]);
    EXPECT_EQ(scene->m_bodies[3]->GetForce().x, 0.0f);
    EXPECT_EQ(scene->m_bodies[3]->GetForce().y, 0.0f);
    EXPECT_EQ(scene->m_bodies[3]->GetPosition().y, 10.0f);
}

TEST_F(SensorTestFixture, WeightlessBallSwingsThroughTheCentreAndStaysInside)
{
    // A pull of constant size toward the centre: released at rest 3 from it, the ball swings to about 3 on
    // the other side and back, never leaving the sensor.
    ParkAllBut(3);
    Hold(3, qxVec2(3.0f, 10.0f));
    float farthestLeft = 3.0f;
    for (int i = 0; i < 600; ++i)
    {
        Step();
        const qxVec2 p = scene->m_bodies[3]->GetPosition();
        EXPECT_LT(std::fabs(p.x), 3.0f + 0.1f) << i;
        EXPECT_NEAR(p.y, 10.0f, 1e-4f);
        farthestLeft = std::min(farthestLeft, p.x);
        ASSERT_TRUE(scene->m_touching[3]);
    }
    EXPECT_LT(farthestLeft, -2.9f);
}

TEST_F(SensorTestFixture, FallingBallsPassThroughTheSensorToTheGround)
{
    Step(360);
    for (int i = 0; i < k_balls; ++i)
    {
        EXPECT_NEAR(scene->m_bodies[i]->GetPosition().y, 1.0f, 0.02f) << i;
        EXPECT_FALSE(scene->m_touching[i]) << i;
    }
    EXPECT_TRUE(recorder.lines.empty());
}
