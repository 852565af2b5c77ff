#include "scenes/VaryingRestitution.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

namespace
{

using VaryingRestitutionFixture = SceneFixture<VaryingRestitution>;

const float k_restitution[7] = {0.0f, 0.1f, 0.3f, 0.5f, 0.75f, 0.9f, 1.0f};

} // namespace

TEST_F(VaryingRestitutionFixture, SevenBallsInARow)
{
    const std::vector<qxBody*> balls = DynamicBodiesInCreationOrder(scene->m_world);
    ASSERT_EQ(balls.size(), 7u);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(balls[i]->GetPosition(), qxVec2(-10.0f + 3.0f * static_cast<float>(i), 20.0f));
        const qxFixture* f = balls[i]->GetFixtureList();
        EXPECT_FLOAT_EQ(f->GetRestitution(), k_restitution[i]);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 1.0f);
    }
    Step();
    EXPECT_TRUE(recorder.lines.empty());
}

// Each ball falls 19 units to the ground. After the first impact the peak it climbs back to grows with its
// restitution (about e squared times the drop); the elastic ball climbs back to nearly its start, bounce after
// bounce, and the dead one stays on the ground.
TEST_F(VaryingRestitutionFixture, PeaksGrowWithRestitutionAndTheElasticBallKeepsBouncing)
{
    const std::vector<qxBody*> balls = DynamicBodiesInCreationOrder(scene->m_world);
    float peak[7] = {};
    bool landed[7] = {};
    bool falling[7] = {};
    int elasticBounces = 0;
    float elasticLowestPeak = 100.0f;
    float elasticPeak = 0.0f;
    bool elasticRising = false;
    for (int frame = 0; frame < 1200; ++frame)
    {
        Step();
        for (int i = 0; i < 7; ++i)
        {
            const float y = balls[i]->GetPosition().y;
            // The first impact stops the fall at once (it comes at some 19 units per second).
            const float vy = balls[i]->GetLinearVelocity().y;
            landed[i] = landed[i] || (falling[i] && vy > -1.0f);
            falling[i] = falling[i] || vy < -5.0f;
            if (landed[i] && frame < 300)
            {
                peak[i] = qxMax(peak[i], y);
            }
        }
        // Count the elastic ball's peaks: where its vertical speed turns from up to down.
        const float vy = balls[6]->GetLinearVelocity().y;
        elasticPeak = qxMax(elasticPeak, balls[6]->GetPosition().y);
        if (elasticRising && vy <= 0.0f)
        {
            ++elasticBounces;
            elasticLowestPeak = qxMin(elasticLowestPeak, elasticPeak);
            elasticPeak = 0.0f;
        }
        elasticRising = vy > 0.0f;
    }

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_TRUE(landed[i]) << i;
    }
    EXPECT_LT(peak[0], 1.02f);
    for (int i = 1; i < 7; ++i)
    {
        EXPECT_GT(peak[i], peak[i - 1]) << i;
    }
    EXPECT_GE(elasticBounces, 4);
    EXPECT_GT(elasticLowestPeak, 18.0f);
    EXPECT_NEAR(balls[0]->GetPosition().y, 1.0f, 0.05f);
}
