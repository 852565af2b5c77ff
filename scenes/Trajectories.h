#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/BoxRoom.h"
#include "scenes/common/LaunchSpeedKeys.h"
#include "scenes/common/LauncherWheel.h"

#include <cmath>

// Keeps the closest fixture the ray meets, passing over one body's fixtures.
class TrajectoryRayCastClosestCallback : public qxRayCastCallback
{
public:
    explicit TrajectoryRayCastClosestCallback(qxBody* ignoreBody) : m_ignoreBody(ignoreBody) {}

    float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        if (fixture->GetBody() == m_ignoreBody)
        {
            return -1.0f;
        }

        // Clipping the ray at each report leaves the closest one last.
        m_hit = true;
        m_point = point;
        m_normal = normal;
        return fraction;
    }

    qxBody* m_ignoreBody;
    bool m_hit = false;
    qxVec2 m_point = qxVec2(0.0f, 0.0f);
    qxVec2 m_normal = qxVec2(0.0f, 0.0f);
};

// The flight path of a projectile drawn before it is launched, with the height of its apex, and a
// computer launcher that works out the velocity whose apex sits just over the rim of a moving cup.
class kestro_Trajectories : public Test
{
public:
    // The prediction steps at 60 Hz whatever the simulation rate.
    static constexpr float k_dt = 1.0f / 60.0f;
    static constexpr float k_dt2 = k_dt * k_dt;
    static constexpr int k_pathSegments = 300;

    // The computer's launch point, and how far above the cup's rim its projectile peaks.
    static constexpr float k_computerX = 15.0f;
    static constexpr float k_computerY = 5.0f;
    static constexpr float k_rimClearance = 0.26f;
    static constexpr float k_rimHalfWidth = 0.25f;

    // The points sent as one line list (consecutive pairs are the dashes), and where the path hit.
    struct PredictedPath
    {
        qxVec2 points[k_pathSegments];
        int count;
        bool hit;
        qxVec2 hitPoint;
    };

    kestro_Trajectories()
    {
        // A room with two ledges.
        {
            qxFixtureDef fd;
            fd.friction = 0.2f;
            fd.density = 0.0f;
            AddBoxRoom(m_ground, fd, 20.0f);

            qxPolygonShape box;
            fd.shape = &box;
            fd.friction = 0.95f;
            box.SetAsBox(1.5f, 0.25f, qxVec2(3.0f, 35.0f), 0.0f);
            m_ground->CreateFixture(&fd);
            box.SetAsBox(1.5f, 0.25f, qxVec2(13.0f, 30.0f), 0.0f);
            m_ground->CreateFixture(&fd);
        }

        // The cup: a V open upward, its rim at local y = 0 and 0.5 wide.
        {
            qxBodyDef bd;
            bd.type = kinematicBody;
            bd.position.Set(11.0f, 22.0f);
            m_computerTarget = m_world->CreateBody(&bd);

            qxPolygonShape triangle;
            qxFixtureDef fd;
            fd.shape = &triangle;
            fd.friction = 0.95f;
            fd.density = 0.0f;

            qxVec2 vertices[3];
            vertices[0].Set(0.0f, -0.5f);
            vertices[1].Set(0.25f, 0.0f);
            vertices[2].Set(0.0f, -0.25f);
            triangle.Set(vertices, 3);
            m_computerTarget->CreateFixture(&fd);

            vertices[1].Set(-0.25f, 0.0f);
            triangle.Set(vertices, 3);
            m_computerTarget->CreateFixture(&fd);
        }

        m_launcherWheel = CreateLauncherWheel(m_world, m_ground, qxVec2(-15.0f, 5.0f), 0.95f);

        // Both projectiles start below the floor; the first step moves them to their launchers.
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.0f, -5.0f);

            qxPolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            qxFixtureDef fd;
            fd.shape = &box;
            fd.density = 1.0f;
            fd.friction = 0.95f;
            m_projectile = m_world->CreateBody(&bd);
            m_projectile->CreateFixture(&fd);

            qxCircleShape circle;
            circle.m_radius = 0.25f;
            fd.shape = &circle;
            m_computerProjectile = m_world->CreateBody(&bd);
            m_computerProjectile->CreateFixture(&fd);
        }

        m_projectileLaunched = false;
        m_projectile->SetGravityScale(0.0f);
        m_launchSpeed = 10.0f;
        m_computerProjectileLaunched = false;
        m_computerProjectile->SetGravityScale(0.0f);

        // "m" before any click leaves the cup where it is.
        m_mouseWorld = m_computerTarget->GetPosition();
    }

    static Test* Create() { return new kestro_Trajectories; }

    // Where the projectile is after n steps of 1/60 s, integrated as the solver does (velocity first).
    static qxVec2 PredictedPoint(const qxVec2& start, const qxVec2& launchVelocity, const qxVec2& gravity, float n)
    {
        const qxVec2 stepVelocity = k_dt * launchVelocity;
        const qxVec2 stepGravity = k_dt2 * gravity;
        return start + n * stepVelocity + 0.5f * (n * n + n) * stepGravity;
    }

    // Steps until the vertical speed runs out, fraction included.
    static float StepsToApex(const qxVec2& launchVelocity, const qxVec2& gravity)
    {
        const float stepVelocityY = k_dt * launchVelocity.y;
        const float stepGravityY = k_dt2 * gravity.y;
        return -stepVelocityY / stepGravityY - 1.0f;
    }

    // A downward launch peaks where it starts.
    static float ApexHeight(const qxVec2& start, const qxVec2& launchVelocity, const qxVec2& gravity)
    {
        if (launchVelocity.y < 0.0f)
        {
            return start.y;
        }
        const float stepVelocityY = k_dt * launchVelocity.y;
        const float stepGravityY = k_dt2 * gravity.y;
        const float nTop = StepsToApex(launchVelocity, gravity);
        return start.y + nTop * stepVelocityY + 0.5f * (nTop * nTop + nTop) * stepGravityY;
    }

    // The vertical launch speed that rises exactly h: the apex height solved for the per-step velocity.
    static float VerticalSpeedForHeight(float h, const qxVec2& gravity)
    {
        if (h <= 0.0f)
        {
            return 0.0f;
        }
        const float stepGravityY = k_dt2 * gravity.y;
        const float a = 0.5f / stepGravityY;
        const float b = 0.5f;
        const float c = h;
        const float root = sqrtf(b * b - 4.0f * a * c);
        const float s1 = (-b - root) / (2.0f * a);
        const float s2 = (-b + root) / (2.0f * a);
        const float s = s1 >= 0.0f ? s1 : s2;
        return 60.0f * s;
    }

    // The launch velocity that puts the apex just above the near edge of the cup's rim.
    qxVec2 ComputerAim() const
    {
        const qxVec2 gravity = m_world->GetGravity();
        const qxVec2 cup = m_computerTarget->GetPosition();

        const float h = cup.y + k_rimClearance - k_computerY;
        const float vy = VerticalSpeedForHeight(h, gravity);
        const float nTop = StepsToApex(qxVec2(0.0f, vy), gravity);

        const float aimX = cup.x > k_computerX ? cup.x - k_rimHalfWidth : cup.x + k_rimHalfWidth;
        const float vx = (aimX - k_computerX) / nTop * 60.0f;
        return qxVec2(vx, vy);
    }

    // The user's launch point and velocity, from the wheel.
    qxVec2 LaunchStart() const { return m_launcherWheel->GetWorldPoint(qxVec2(3.0f, 0.0f)); }
    qxVec2 LaunchVelocity() const { return m_launcherWheel->GetWorldVector(qxVec2(m_launchSpeed, 0.0f)); }

    // Follows the prediction segment by segment until something other than the user's projectile is in the way.
    void PredictPath(const qxVec2& start, const qxVec2& launchVelocity, PredictedPath* path) const
    {
        const qxVec2 gravity = m_world->GetGravity();
        path->count = 0;
        path->hit = false;
        path->hitPoint.SetZero();

        qxVec2 previous = PredictedPoint(start, launchVelocity, gravity, 0.0f);
        path->points[path->count++] = previous;

        TrajectoryRayCastClosestCallback callback(m_projectile);
        for (int n = 1; n < k_pathSegments; ++n)
        {
            const qxVec2 next = PredictedPoint(start, launchVelocity, gravity, static_cast<float>(n));
            m_world->RayCast(&callback, previous, next);
            if (callback.m_hit)
            {
                path->points[path->count++] = callback.m_point;
                path->hit = true;
                path->hitPoint = callback.m_point;
                break;
            }
            path->points[path->count++] = next;
            previous = next;
        }
    }

    void Step(Settings* settings) override
    {
        const qxVec2 start = LaunchStart();
        const qxVec2 launchVelocity = LaunchVelocity();

        if (!m_projectileLaunched)
        {
            m_projectile->SetTransform(start, m_launcherWheel->GetAngle());
        }

        // Drawn before the world, which is drawn over it.
        DrawPrediction(start, launchVelocity);

        if (!m_computerProjectileLaunched)
        {
            m_computerProjectile->SetTransform(qxVec2(k_computerX, k_computerY), 0.0f);
        }

        Test::Step(settings);

        m_renderer.DrawString(5, m_textY, "Rotate the circle on the left to change launch direction");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Use a/s to change the launch speed");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Use q/w to launch and reset the projectile");
        m_textY += 2 * k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Use d/f to launch and reset the computer controlled projectile");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Hold down m and use the left mouse button to move the computer's target");
        m_textY += k_textLineHeight;
    }

    std::vector<SceneKey> Keys() const override
    {
        return {{"q", "launch"},
                {"w", "reset"},
                {"df", "computer: launch, reset"},
                {"as", "launch speed down, up"},
                {"m", "move the target to the mouse"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'q':
            Launch(m_projectile, LaunchStart(), m_launcherWheel->GetAngle(), LaunchVelocity());
            m_projectileLaunched = true;
            break;
        case 'w':
            Reset(m_projectile);
            m_projectileLaunched = false;
            break;
        case 'd':
            Launch(m_computerProjectile, qxVec2(k_computerX, k_computerY), 0.0f, ComputerAim());
            m_computerProjectileLaunched = true;
            break;
        case 'f':
            Reset(m_computerProjectile);
            m_computerProjectileLaunched = false;
            break;
        case 'm':
            m_computerTarget->SetTransform(m_mouseWorld, 0.0f);
            break;
        default:
            AdjustLaunchSpeed(key, &m_launchSpeed);
            break;
        }
    }

    void KeyboardUp(unsigned char key) override { (void)key; }

    qxBody* m_launcherWheel;
    qxBody* m_projectile;
    qxBody* m_computerProjectile;
    qxBody* m_computerTarget;
    bool m_projectileLaunched;
    bool m_computerProjectileLaunched;
    float m_launchSpeed;

private:
    static void Launch(qxBody* projectile, const qxVec2& position, float angle, const qxVec2& velocity)
    {
        projectile->SetAwake(true);
        projectile->SetGravityScale(1.0f);
        projectile->SetAngularVelocity(0.0f);
        projectile->SetTransform(position, angle);
        projectile->SetLinearVelocity(velocity);
    }

    // Back to being pinned by the step; the linear velocity is left as it is.
    static void Reset(qxBody* projectile)
    {
        projectile->SetGravityScale(0.0f);
        projectile->SetAngularVelocity(0.0f);
    }

    void DrawPrediction(const qxVec2& start, const qxVec2& launchVelocity)
    {
        PredictedPath path;
        PredictPath(start, launchVelocity, &path);

        // A dashed curve: every other segment of the line list is drawn.
        qxColor pathColors[k_pathSegments];
        for (int i = 0; i < path.count; ++i)
        {
            pathColors[i].Set(1.0f, 1.0f, 0.0f);
        }
        SceneLineList curve;
        curve.vertices = path.points;
        curve.colors = pathColors;
        curve.count = path.count;
        m_renderer.DrawLineList(curve);

        qxVec2 points[2];
        qxColor pointColors[2];
        int pointCount = 0;
        if (path.hit)
        {
            points[pointCount] = path.hitPoint;
            pointColors[pointCount++].Set(0.0f, 1.0f, 1.0f);
        }
        points[pointCount] = m_projectile->GetPosition();
        pointColors[pointCount++].Set(0.0f, 1.0f, 0.0f);
        m_renderer.DrawRoundPoints(points, pointColors, pointCount, 5.0f);

        // The apex height across the room, half transparent.
        const float apex = ApexHeight(start, launchVelocity, m_world->GetGravity());
        const qxVec2 apexLine[2] = {qxVec2(-20.0f, apex), qxVec2(20.0f, apex)};
        const qxColor apexColors[2] = {qxColor(1.0f, 1.0f, 1.0f), qxColor(1.0f, 1.0f, 1.0f)};
        SceneLineList apexList;
        apexList.vertices = apexLine;
        apexList.colors = apexColors;
        apexList.count = 2;
        apexList.alpha = 0.5f;
        m_renderer.DrawLineList(apexList);

        // The computer's aim, a tenth of its launch velocity long, red at the launcher blending to green.
        const qxVec2 aim = ComputerAim();
        const qxVec2 aimLine[2] = {qxVec2(k_computerX, k_computerY),
                                   qxVec2(k_computerX + 0.1f * aim.x, k_computerY + 0.1f * aim.y)};
        const qxColor aimColors[2] = {qxColor(1.0f, 0.0f, 0.0f), qxColor(0.0f, 1.0f, 0.0f)};
        SceneLineList aimList;
        aimList.vertices = aimLine;
        aimList.colors = aimColors;
        aimList.count = 2;
        m_renderer.DrawLineList(aimList);
    }
};
