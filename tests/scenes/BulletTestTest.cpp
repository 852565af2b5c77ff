#include "scenes/framework/Test.h"
#include "scenes/BulletTest.h"

#include "CounterLines.h"
#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

class BulletFixture : public SceneFixture<BulletTest>
{
protected:
    // The relaunch draws the next x from the shared generator; this predicts the draws from a seed.
    static std::vector<float> LaunchXs(unsigned seed, int count)
    {
        RandomSeed(seed);
        std::vector<float> xs;
        for (int i = 0; i < count; ++i)
        {
            xs.push_back(RandomRange(-1.0f, 1.0f));
        }
        RandomSeed(seed);
        return xs;
    }

    void ExpectLaunched(float x)
    {
        EXPECT_EQ(scene->m_x, x);
        const qxBody* bullet = scene->m_bullet;
        EXPECT_EQ(bullet->GetPosition().x, x);
        EXPECT_EQ(bullet->GetPosition().y, 10.0f);
        EXPECT_EQ(bullet->GetAngle(), 0.0f);
        EXPECT_EQ(bullet->GetLinearVelocity().x, 0.0f);
        EXPECT_EQ(bullet->GetLinearVelocity().y, -50.0f);
        EXPECT_EQ(bullet->GetAngularVelocity(), 0.0f);
        const qxBody* bar = scene->m_body;
        EXPECT_EQ(bar->GetPosition().x, 0.0f);
        EXPECT_EQ(bar->GetPosition().y, 4.0f);
        EXPECT_EQ(bar->GetAngle(), 0.0f);
        EXPECT_EQ(bar->GetLinearVelocity().x, 0.0f);
        EXPECT_EQ(bar->GetLinearVelocity().y, 0.0f);
        EXPECT_EQ(bar->GetAngularVelocity(), 0.0f);
        for (int counter : {qx_gjkCalls, qx_gjkIters, qx_gjkMaxIters, qx_toiCalls, qx_toiIters, qx_toiMaxIters,
                            qx_toiRootIters, qx_toiMaxRootIters})
        {
            EXPECT_EQ(counter, 0);
        }
    }
};

} // namespace

TEST_F(BulletFixture, BuildsBarAndAHeavyBulletFiredDown)
{
    ASSERT_EQ(FirstStaticBodyWithFixtures(scene->m_world)->GetFixtureCount(), 2);

    const qxBody* bar = scene->m_body;
    EXPECT_EQ(bar->GetPosition().x, 0.0f);
    EXPECT_EQ(bar->GetPosition().y, 4.0f);
    EXPECT_FALSE(bar->IsBullet());
    EXPECT_FLOAT_EQ(bar->GetMass(), 0.8f);

    const qxBody* bullet = scene->m_bullet;
    EXPECT_EQ(scene->m_x, 0.20352793f);
    EXPECT_EQ(bullet->GetPosition().x, 0.20352793f);
    EXPECT_EQ(bullet->GetPosition().y, 10.0f);
    EXPECT_TRUE(bullet->IsBullet());
    EXPECT_EQ(bullet->GetType(), dynamicBody);
    EXPECT_FLOAT_EQ(bullet->GetMass(), 0.25f * 100.0f);
    EXPECT_EQ(bullet->GetLinearVelocity().y, -50.0f);
}

TEST_F(BulletFixture, RelaunchesEverySixtyStepsFromTheNextDrawWithFreshCounters)
{
    const std::vector<float> xs = LaunchXs(2024, 5);
    for (int launch = 0; launch < 5; ++launch)
    {
        for (int i = 1; i < 60; ++i)
        {
            Step();
            ASSERT_NE(scene->m_stepIndex % 60, 0);
        }
        // Until the relaunch the bullet keeps the previous launch's x.
        EXPECT_EQ(scene->m_x, launch == 0 ? 0.20352793f : xs[launch - 1]) << launch;
        EXPECT_GT(qx_toiCalls, 0) << launch;

        Step();
        EXPECT_EQ(scene->m_stepIndex, 60 * (launch + 1));
        ExpectLaunched(xs[launch]);
        EXPECT_GE(scene->m_x, -1.0f);
        EXPECT_LE(scene->m_x, 1.0f);
    }
}

TEST_F(BulletFixture, CounterLinesShowTheCountsSinceTheLastLaunch)
{
    ResetCollisionCounters();
    int peakToiCalls = 0;
    for (int i = 1; i <= 180; ++i)
    {
        Step();
        if (i % 60 != 0)
        {
            ExpectOverlay(ExpectedCounterLines());
            peakToiCalls = std::max(peakToiCalls, qx_toiCalls);
        }
        else
        {
            // The lines went out before the relaunch cleared the counters: they show the flight just ended.
            EXPECT_EQ(recorder.lines.size(), 3u) << i;
            EXPECT_EQ(qx_toiCalls, 0) << i;
            EXPECT_EQ(qx_gjkCalls, 0) << i;
        }
    }
    EXPECT_GT(peakToiCalls, 0);

    // A step after a relaunch counts from zero: its lines show that step's work alone.
    ResetCollisionCounters();
    Step();
    ExpectOverlay(ExpectedCounterLines());
}

TEST_F(BulletFixture, PausedOnAMultipleOfSixtyItRelaunchesEveryFrame)
{
    const std::vector<float> xs = LaunchXs(77, 3);
    settings.paused = 1;
    for (float x : xs)
    {
        Step();
        EXPECT_EQ(scene->m_stepIndex, 0);
        ExpectLaunched(x);
        EXPECT_EQ(recorder.lines[0].text, "****PAUSED****");
    }

    // Off a multiple it stays put while paused.
    settings.paused = 0;
    Step();
    settings.paused = 1;
    const float x = scene->m_x;
    Step(3);
    EXPECT_EQ(scene->m_stepIndex, 1);
    EXPECT_EQ(scene->m_x, x);
}

namespace
{

// Watches the bullet against the bar from one step to the next.
struct TunnelWatch
{
    qxVec2 bulletInBar;
    float barAngle;

    static TunnelWatch Of(const BulletTest& scene)
    {
        return {scene.m_body->GetLocalPoint(scene.m_bullet->GetPosition()), scene.m_body->GetAngle()};
    }

    // Whether the bullet went from above the bar to below it, over the bar's length, while the bar kept its
    // attitude. A bar squeezed against the post can be knocked round under the bullet in one step, which
    // turns its frame rather than carrying the bullet through it.
    static bool CrossedBar(const TunnelWatch& before, const TunnelWatch& after)
    {
        const float halfLength = 2.0f;
        return before.bulletInBar.y > 0.0f && after.bulletInBar.y < 0.0f &&
               std::fabs(before.bulletInBar.x) < halfLength && std::fabs(after.bulletInBar.x) < halfLength &&
               std::fabs(after.barAngle - before.barAngle) < 0.25f;
    }
};

} // namespace

TEST_F(BulletFixture, BulletNeverTunnelsThroughTheBarOrTheGroundOverManyLaunches)
{
    RandomSeed(5);
    Rebuild();
    const int flights = 60;
    int flightsMeetingTheBar = 0;
    bool metTheBar = false;
    TunnelWatch before = TunnelWatch::Of(*scene);
    for (int i = 1; i <= 60 * flights; ++i)
    {
        Step();
        const TunnelWatch after = TunnelWatch::Of(*scene);
        for (const qxContact* c : TouchingContacts(scene->m_world))
        {
            metTheBar = metTheBar || ContactJoins(c, scene->m_bullet, scene->m_body);
        }
        if (i % 60 == 0)
        {
            // Relaunched: the flight is over and the bodies were put back.
            flightsMeetingTheBar += metTheBar ? 1 : 0;
            metTheBar = false;
        }
        else
        {
            ASSERT_FALSE(TunnelWatch::CrossedBar(before, after)) << "step " << i;
        }
        // Both stay above the ground edge (the bullet's half size is 0.25, the bar's half thickness 0.1).
        ASSERT_GT(scene->m_bullet->GetPosition().y, 0.2f) << "step " << i;
        ASSERT_GT(scene->m_body->GetPosition().y, 0.05f) << "step " << i;
        before = after;
    }
    // Every flight strikes the bar: x within [-1, 1] is always over the bar's length.
    EXPECT_EQ(flightsMeetingTheBar, flights);
}

TEST_F(BulletFixture, WithoutTimeOfImpactTheBulletGoesThroughTheGround)
{
    // The checks above would see it: at 50 m/s a step carries the bullet 0.83 m, more than it and the ground's
    // skin are thick.
    settings.continuousCollision = 0;
    float lowest = 10.0f;
    for (int i = 1; i < 60; ++i)
    {
        Step();
        lowest = std::fmin(lowest, scene->m_bullet->GetPosition().y);
    }
    EXPECT_LT(lowest, 0.0f);
}
