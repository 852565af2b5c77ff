#include "scenes/Trajectories.h"

#include "SceneFixture.h"
#include "SceneQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

class TrajectoriesFixture : public SceneFixture<kestro_Trajectories>
{
protected:
    qxVec2 Gravity() const { return scene->m_world->GetGravity(); }

    void TurnWheel(float angle) { scene->m_launcherWheel->SetTransform(scene->m_launcherWheel->GetPosition(), angle); }

    void MoveCup(const qxVec2& p)
    {
        scene->m_mouseWorld = p;
        scene->Keyboard('m');
    }
};

} // namespace

TEST_F(TrajectoriesFixture, BuildsRoomLedgesCupLauncherAndPinnedProjectiles)
{
    EXPECT_EQ(scene->m_ground->GetFixtureCount(), 6);
    EXPECT_EQ(scene->m_computerTarget->GetType(), kinematicBody);
    EXPECT_EQ(scene->m_computerTarget->GetPosition().x, 11.0f);
    EXPECT_EQ(scene->m_computerTarget->GetPosition().y, 22.0f);
    EXPECT_EQ(scene->m_computerTarget->GetFixtureCount(), 2);
    for (const qxFixture* f = scene->m_computerTarget->GetFixtureList(); f != nullptr; f = f->GetNext())
    {
        const qxPolygonShape* p = static_cast<const qxPolygonShape*>(f->GetShape());
        EXPECT_EQ(p->m_count, 3);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.95f);
    }
    EXPECT_EQ(scene->m_launcherWheel->GetPosition().x, -15.0f);
    EXPECT_EQ(scene->m_launcherWheel->GetFixtureList()->GetShape()->m_radius, 2.0f);
    EXPECT_FLOAT_EQ(scene->m_launcherWheel->GetFixtureList()->GetFriction(), 0.95f);
    EXPECT_EQ(CountJoints(scene->m_world, revoluteJoint), 1);

    EXPECT_FALSE(scene->m_projectileLaunched);
    EXPECT_FALSE(scene->m_computerProjectileLaunched);
    EXPECT_EQ(scene->m_launchSpeed, 10.0f);
    EXPECT_EQ(scene->m_projectile->GetGravityScale(), 0.0f);
    EXPECT_EQ(scene->m_computerProjectile->GetGravityScale(), 0.0f);
    EXPECT_EQ(scene->m_projectile->GetPosition().y, -5.0f);
    EXPECT_FLOAT_EQ(scene->m_projectile->GetMass(), 1.0f);
    EXPECT_EQ(scene->m_computerProjectile->GetFixtureList()->GetShape()->m_radius, 0.25f);
    EXPECT_EQ(scene->m_mouseWorld.x, 11.0f);
    EXPECT_EQ(scene->m_mouseWorld.y, 22.0f);

    // The first step pins both to their launchers.
    Step();
    const qxVec2 start = scene->m_launcherWheel->GetWorldPoint(qxVec2(3.0f, 0.0f));
    EXPECT_NEAR(scene->m_projectile->GetPosition().x, start.x, 1e-4f);
    EXPECT_NEAR(scene->m_projectile->GetPosition().y, start.y, 1e-4f);
    EXPECT_NEAR(scene->m_computerProjectile->GetPosition().x, 15.0f, 1e-4f);
    EXPECT_NEAR(scene->m_computerProjectile->GetPosition().y, 5.0f, 1e-4f);
}

TEST_F(TrajectoriesFixture, OverlayLinesWithABlankLine)
{
    Step();
    const std::vector<std::string> expected = {
        "Rotate the circle on the left to change launch direction",
        "Use a/s to change the launch speed",
        "Use q/w to launch and reset the projectile",
        "Use d/f to launch and reset the computer controlled projectile",
        "Hold down m and use the left mouse button to move the computer's target",
    };
    EXPECT_EQ(recorder.Texts(), expected);
    const int ys[] = {30, 45, 60, 90, 105};
    for (size_t i = 0; i < recorder.lines.size(); ++i)
    {
        EXPECT_EQ(recorder.lines[i].x, 5);
        EXPECT_EQ(recorder.lines[i].y, ys[i]) << i;
    }

    // The harness's lines come first.
    settings.paused = 1;
    Step();
    EXPECT_EQ(recorder.lines[0].text, "****PAUSED****");
    EXPECT_EQ(recorder.lines[1].y, 45);
}

TEST_F(TrajectoriesFixture, PredictedPathMatchesTheFlightStepForStep)
{
    // Launch angle and speed; each flight is compared until the projectile first touches anything.
    struct Case
    {
        float angle, speed;
    };
    for (const Case& c :
         {Case{0.0f, 10.0f}, Case{0.25f * qx_pi, 10.0f}, Case{1.0f, 14.0f}, Case{-0.3f, 8.0f}, Case{1.3f, 20.0f}})
    {
        Rebuild();
        TurnWheel(c.angle);
        scene->m_launchSpeed = c.speed;
        Step();
        const qxVec2 start = scene->LaunchStart();
        const qxVec2 velocity = scene->LaunchVelocity();
        kestro_Trajectories::PredictedPath path;
        scene->PredictPath(start, velocity, &path);

        scene->Keyboard('q');
        int compared = 0;
        for (int n = 1; n < path.count; ++n)
        {
            Step();
            if (IsTouchingAnything(scene->m_projectile))
            {
                break;
            }
            const qxVec2 predicted = kestro_Trajectories::PredictedPoint(start, velocity, Gravity(), n);
            ASSERT_NEAR(scene->m_projectile->GetPosition().x, predicted.x, 1e-3f) << c.angle << " step " << n;
            ASSERT_NEAR(scene->m_projectile->GetPosition().y, predicted.y, 1e-3f) << c.angle << " step " << n;
            // The drawn points are the same prediction.
            if (n < path.count - 1 || !path.hit)
            {
                EXPECT_EQ(path.points[n].x, predicted.x);
                EXPECT_EQ(path.points[n].y, predicted.y);
            }
            ++compared;
        }
        EXPECT_GT(compared, 20) << c.angle;
    }
}

TEST_F(TrajectoriesFixture, PathEndsWhereItFirstMeetsSomething)
{
    Step();
    const qxVec2 start = scene->LaunchStart();
    const qxVec2 velocity = scene->LaunchVelocity();
    kestro_Trajectories::PredictedPath path;
    scene->PredictPath(start, velocity, &path);

    // Horizontal at 10 m/s from y = 5: it falls onto the floor's top face at y = 1.
    ASSERT_TRUE(path.hit);
    EXPECT_NEAR(path.hitPoint.y, 1.0f, 1e-4f);
    EXPECT_EQ(path.points[path.count - 1].x, path.hitPoint.x);
    const float t = sqrtf(2.0f * (start.y - 1.0f) / 10.0f);
    EXPECT_NEAR(path.hitPoint.x, start.x + 10.0f * t, 0.2f);
    // The projectile itself, sitting on the path's first point, is passed over.
    EXPECT_GT(path.count, 10);
}

TEST_F(TrajectoriesFixture, PathThatMeetsNothingEndsAfter299Segments)
{
    scene->m_world->SetGravity(qxVec2(0.0f, 0.0f));
    scene->m_launchSpeed = 0.5f;
    Step();
    const qxVec2 start = scene->LaunchStart();
    const qxVec2 velocity = scene->LaunchVelocity();
    kestro_Trajectories::PredictedPath path;
    scene->PredictPath(start, velocity, &path);
    EXPECT_FALSE(path.hit);
    ASSERT_EQ(path.count, kestro_Trajectories::k_pathSegments);
    const qxVec2 last = kestro_Trajectories::PredictedPoint(start, velocity, qxVec2(0.0f, 0.0f), 299.0f);
    EXPECT_EQ(path.points[299].x, last.x);
    EXPECT_EQ(path.points[299].y, last.y);
}

TEST(TrajectoriesPrediction, ApexHeightAndStepsToIt)
{
    const qxVec2 g(0.0f, -10.0f);
    const qxVec2 start(1.0f, 5.0f);
    struct Case
    {
        qxVec2 v;
    };
    for (const Case& c : {Case{qxVec2(3.0f, 12.0f)}, Case{qxVec2(-2.0f, 20.0f)}, Case{qxVec2(0.0f, 5.0f)}})
    {
        // The apex is where the predicted points stop rising: the discrete peak lies between whole steps.
        const float nTop = kestro_Trajectories::StepsToApex(c.v, g);
        const float apex = kestro_Trajectories::ApexHeight(start, c.v, g);
        EXPECT_NEAR(kestro_Trajectories::PredictedPoint(start, c.v, g, nTop).y, apex, 1e-4f);
        const float below = kestro_Trajectories::PredictedPoint(start, c.v, g, floorf(nTop)).y;
        const float above = kestro_Trajectories::PredictedPoint(start, c.v, g, floorf(nTop) + 1.0f).y;
        EXPECT_LE(below, apex + 1e-4f);
        EXPECT_LE(above, apex + 1e-4f);
        // Close to the continuous answer v^2 / 2g.
        EXPECT_NEAR(apex - start.y, c.v.y * c.v.y / 20.0f, c.v.y / 60.0f);
    }

    // Aimed downward or level, the apex is the launch height.
    EXPECT_EQ(kestro_Trajectories::ApexHeight(start, qxVec2(5.0f, -1.0f), g), 5.0f);
    EXPECT_EQ(kestro_Trajectories::ApexHeight(start, qxVec2(5.0f, 0.0f), g), 5.0f);
}

TEST(TrajectoriesPrediction, VerticalSpeedRisesExactlyTheHeight)
{
    const qxVec2 g(0.0f, -10.0f);
    for (float h : {0.5f, 3.0f, 17.26f, 30.0f})
    {
        const float vy = kestro_Trajectories::VerticalSpeedForHeight(h, g);
        EXPECT_GT(vy, 0.0f);
        EXPECT_NEAR(kestro_Trajectories::ApexHeight(qxVec2(0.0f, 0.0f), qxVec2(0.0f, vy), g), h, 1e-3f * h) << h;
    }
    EXPECT_EQ(kestro_Trajectories::VerticalSpeedForHeight(0.0f, g), 0.0f);
    EXPECT_EQ(kestro_Trajectories::VerticalSpeedForHeight(-2.0f, g), 0.0f);
}

TEST_F(TrajectoriesFixture, ComputerAimPutsTheApexAtTheRimsNearEdge)
{
    struct Case
    {
        qxVec2 cup;
        float aimX;
    };
    const Case cases[] = {
        {qxVec2(11.0f, 22.0f), 11.25f}, {qxVec2(18.0f, 12.0f), 17.75f}, {qxVec2(-5.0f, 15.0f), -4.75f},
        {qxVec2(15.0f, 20.0f), 15.25f}, {qxVec2(5.0f, 8.0f), 5.25f},
    };
    for (const Case& c : cases)
    {
        MoveCup(c.cup);
        const qxVec2 aim = scene->ComputerAim();
        const qxVec2 launch(15.0f, 5.0f);
        const float nTop = kestro_Trajectories::StepsToApex(aim, Gravity());
        const qxVec2 apex = kestro_Trajectories::PredictedPoint(launch, aim, Gravity(), nTop);
        EXPECT_NEAR(apex.x, c.aimX, 1e-4f) << c.cup.x << ", " << c.cup.y;
        EXPECT_NEAR(apex.y, c.cup.y + 0.26f, 1e-3f) << c.cup.x << ", " << c.cup.y;
        EXPECT_NEAR(kestro_Trajectories::ApexHeight(launch, aim, Gravity()), c.cup.y + 0.26f, 1e-3f);
    }
}

TEST_F(TrajectoriesFixture, CupAtOrBelowTheLaunchHeightGetsAFlatShot)
{
    MoveCup(qxVec2(12.0f, 4.0f));
    const qxVec2 aim = scene->ComputerAim();
    EXPECT_EQ(aim.y, 0.0f);
    EXPECT_EQ(aim.x, -60.0f * (12.25f - 15.0f));
}

TEST_F(TrajectoriesFixture, ComputersShotDropsIntoTheCup)
{
    // Cups a few metres to either side of the launcher: the shot peaks over the near edge of the rim slowly
    // enough to drop in. (Far away, the flat fast peak carries it over the cup; straight above, it rises into
    // the cup's underside.)
    const qxVec2 cups[] = {qxVec2(11.0f, 22.0f), qxVec2(12.0f, 12.0f), qxVec2(12.0f, 20.0f),
                           qxVec2(18.0f, 16.0f), qxVec2(18.0f, 24.0f), qxVec2(9.0f, 28.0f)};
    for (const qxVec2& cup : cups)
    {
        Rebuild();
        MoveCup(cup);
        Step();
        scene->Keyboard('d');
        EXPECT_TRUE(scene->m_computerProjectileLaunched);
        EXPECT_EQ(scene->m_computerProjectile->GetGravityScale(), 1.0f);
        Step(300);
        // At rest in the V: a ball of radius 0.25 between two 45-degree faces sits with its centre
        // 0.25 * sqrt(2) - 0.25 above the rim's line (plus the faces' skin), midway between the edges.
        const qxVec2 p = scene->m_computerProjectile->GetPosition();
        EXPECT_NEAR(p.x, cup.x, 0.01f) << cup.x << ", " << cup.y;
        EXPECT_NEAR(p.y, cup.y + 0.25f * sqrtf(2.0f) - 0.25f, 0.02f) << cup.x << ", " << cup.y;
        EXPECT_LT(scene->m_computerProjectile->GetLinearVelocity().Length(), 0.05f);
    }
}

TEST_F(TrajectoriesFixture, LaunchResetAndRelaunchKeys)
{
    TurnWheel(0.5f);
    Step();
    scene->Keyboard('q');
    EXPECT_TRUE(scene->m_projectileLaunched);
    EXPECT_EQ(scene->m_projectile->GetGravityScale(), 1.0f);
    EXPECT_EQ(scene->m_projectile->GetLinearVelocity().x, scene->LaunchVelocity().x);
    Step(20);

    // "q" in flight starts it again from the wheel.
    scene->Keyboard('q');
    EXPECT_EQ(scene->m_projectile->GetPosition().x, scene->LaunchStart().x);
    EXPECT_EQ(scene->m_projectile->GetPosition().y, scene->LaunchStart().y);
    EXPECT_EQ(scene->m_projectile->GetLinearVelocity().y, scene->LaunchVelocity().y);
    EXPECT_EQ(scene->m_projectile->GetAngularVelocity(), 0.0f);

    // "w" pins it back to the wheel from the next step on, velocity untouched.
    Step(5);
    const qxVec2 v = scene->m_projectile->GetLinearVelocity();
    scene->Keyboard('w');
    EXPECT_FALSE(scene->m_projectileLaunched);
    EXPECT_EQ(scene->m_projectile->GetGravityScale(), 0.0f);
    EXPECT_EQ(scene->m_projectile->GetLinearVelocity().x, v.x);
    Step();
    EXPECT_NEAR(scene->m_projectile->GetPosition().x, scene->LaunchStart().x + v.x / 60.0f, 1e-3f);

    // The computer's pair of keys.
    scene->Keyboard('d');
    Step(10);
    scene->Keyboard('f');
    EXPECT_FALSE(scene->m_computerProjectileLaunched);
    EXPECT_EQ(scene->m_computerProjectile->GetGravityScale(), 0.0f);
    EXPECT_EQ(scene->m_computerProjectile->GetAngularVelocity(), 0.0f);
    Step(2);
    EXPECT_NEAR(scene->m_computerProjectile->GetPosition().x, 15.0f, 0.5f);
    EXPECT_NEAR(scene->m_computerProjectile->GetPosition().y, 5.0f, 0.5f);

    // Speed keys.
    scene->Keyboard('a');
    EXPECT_EQ(scene->m_launchSpeed, 10.0f * 1.02f);
    scene->Keyboard('s');
    EXPECT_EQ(scene->m_launchSpeed, 10.0f * 1.02f * 0.98f);
    scene->KeyboardUp('a');
    scene->Keyboard('x');
    EXPECT_EQ(scene->m_launchSpeed, 10.0f * 1.02f * 0.98f);
}

TEST_F(TrajectoriesFixture, CupFollowsTheMouseOnM)
{
    scene->Keyboard('m');
    EXPECT_EQ(scene->m_computerTarget->GetPosition().x, 11.0f);
    EXPECT_EQ(scene->m_computerTarget->GetPosition().y, 22.0f);
    scene->MouseDown(qxVec2(-3.0f, 12.0f));
    scene->Keyboard('m');
    EXPECT_EQ(scene->m_computerTarget->GetPosition().x, -3.0f);
    scene->MouseMove(qxVec2(-2.0f, 13.0f));
    scene->Keyboard('m');
    EXPECT_EQ(scene->m_computerTarget->GetPosition().y, 13.0f);
    EXPECT_EQ(scene->m_computerTarget->GetAngle(), 0.0f);
}
