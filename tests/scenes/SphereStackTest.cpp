#include "scenes/SphereStack.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

namespace
{

using SphereStackFixture = SceneFixture<SphereStack>;

} // namespace

TEST_F(SphereStackFixture, TenBallsThrownDown)
{
    EXPECT_EQ(CountBodiesOfType(scene->m_world, dynamicBody), 10);
    for (int i = 0; i < 10; ++i)
    {
        qxBody* ball = scene->m_balls[i];
        EXPECT_EQ(ball->GetPosition(), qxVec2(0.0f, 4.0f + 3.0f * static_cast<float>(i)));
        EXPECT_EQ(ball->GetLinearVelocity(), qxVec2(0.0f, -50.0f));
        EXPECT_EQ(ball->GetFixtureList()->GetShape()->m_radius, 1.0f);
        EXPECT_FLOAT_EQ(ball->GetMass(), qx_pi);
    }
    Step();
    EXPECT_TRUE(recorder.lines.empty());
}

// Thrown down at 50 units per second, no ball passes through the ground or through the ball below it: they end
// in a column in their order, each resting on the one below.
TEST_F(SphereStackFixture, BallsEndInAColumnWithoutTunnelling)
{
    for (int frame = 0; frame < 300; ++frame)
    {
        Step();
        for (qxBody* ball : scene->m_balls)
        {
            ASSERT_GT(ball->GetPosition().y, 0.9f) << frame;
        }
    }
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_NEAR(scene->m_balls[i]->GetPosition().x, 0.0f, 1.0e-3f) << i;
        EXPECT_NEAR(scene->m_balls[i]->GetPosition().y, 1.0f + 2.0f * static_cast<float>(i), 0.1f) << i;
    }
}
