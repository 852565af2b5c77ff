#pragma once

#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/BoxRoom.h"
#include "scenes/common/LaunchSpeedKeys.h"
#include "scenes/common/LauncherWheel.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Draws arrows as an arrow graphic instead of their polygon; switched by the sticky-projectiles scene's
// "w" key and kept across restarts.
extern bool g_showArrowGraphic;

// The debug draw of the sticky-projectiles scene: polygons that look like an arrow become the graphic.
class StickyProjectilesDebugDraw : public SceneDraw
{
public:
    // An arrow's hull has its two side points at indices 1 and 3, 0.2 apart; nothing else in the scene is
    // that narrow there. The test looks at the vertex order alone.
    static bool LooksLikeArrow(const qxVec2* vertices, int32 vertexCount)
    {
        return vertexCount >= 4 && qxDistance(vertices[1], vertices[3]) < 0.25f;
    }

    // The graphic's line list in the arrow's own frame (tip towards +x), 32 vertices with their colours.
    static constexpr int k_graphicVertexCount = 32;
    static void ArrowGraphic(qxVec2* vertices, qxColor* colors)
    {
        const qxColor red(1.0f, 0.0f, 0.0f);
        const qxColor white(1.0f, 1.0f, 1.0f);
        int n = 0;
        auto add = [&](float x, float y, const qxColor& c) {
            vertices[n] = qxVec2(x, y);
            colors[n] = c;
            ++n;
        };

        // Shaft, red at the head blending to white at the tail.
        add(0.2f, 0.0f, red);
        add(-1.4f, 0.0f, white);

        // Head.
        add(0.6f, 0.0f, white);
        add(0.2f, 0.075f, white);
        add(0.6f, 0.0f, white);
        add(0.2f, -0.075f, white);
        add(0.2f, 0.075f, white);
        add(0.2f, -0.075f, white);

        // Feathers, white then red between them.
        for (int pass = 0; pass < 2; ++pass)
        {
            const float x0 = pass == 0 ? -1.4f : -1.35f;
            const qxColor& c = pass == 0 ? white : red;
            for (int k = 0; k < 3; ++k)
            {
                const float x = x0 + 0.1f * static_cast<float>(k);
                add(x, 0.0f, c);
                add(x - 0.1f, 0.1f, c);
                add(x, 0.0f, c);
                add(x - 0.1f, -0.1f, c);
            }
        }
    }

    void DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override
    {
        if (!g_showArrowGraphic || !LooksLikeArrow(vertices, vertexCount))
        {
            SceneDraw::DrawSolidPolygon(vertices, vertexCount, color);
            return;
        }

        const qxVec2 side = vertices[3] - vertices[1];
        qxVec2 graphic[k_graphicVertexCount];
        qxColor colors[k_graphicVertexCount];
        ArrowGraphic(graphic, colors);

        SceneLineList lines;
        lines.vertices = graphic;
        lines.colors = colors;
        lines.count = k_graphicVertexCount;
        lines.placed = true;
        lines.origin = 0.5f * (vertices[1] + vertices[3]);
        lines.degrees = qxAtan2(side.y, side.x) * 57.29578f + 90.0f;
        DrawLineList(lines);
    }
};

// The one program-wide instance; the scene draws its world through it.
extern StickyProjectilesDebugDraw spDebugDraw;

// Arrows fired from a wheel turn point-first in flight under a drag force at their tail and stick into a
// target they hit faster than its hardness: welded to it, or turned into a fixture of it.
class kestro_StickyProjectiles : public Test
{
public:
    // One arrow to join to one target after the step; records compare by arrow alone.
    struct StickyInfo
    {
        qxBody* arrowBody;
        qxBody* targetBody;

        bool operator<(const StickyInfo& other) const { return std::less<qxBody*>()(arrowBody, other.arrowBody); }
        bool operator==(const StickyInfo& other) const { return arrowBody == other.arrowBody; }
    };

    static constexpr int k_arrowVertexCount = 4;
    static constexpr float k_dragConstant = 0.1f;

    kestro_StickyProjectiles()
    {
        m_world->SetDebugDraw(&spDebugDraw);

        m_hardnessSoft = 1.0f;
        m_hardnessMedium = 5.0f;
        m_hardnessHard = 100.0f;

        // The room; the left wall is the hard one.
        {
            qxFixtureDef fd;
            fd.friction = 0.2f;
            fd.density = 0.0f;
            void* const hardness[4] = {&m_hardnessMedium, &m_hardnessMedium, &m_hardnessHard, &m_hardnessMedium};
            AddBoxRoom(m_ground, fd, 50.0f, hardness);
        }

        m_launcherWheel = CreateLauncherWheel(m_world, m_ground, qxVec2(-35.0f, 5.0f), 0.2f);

        // Targets.
        {
            qxPolygonShape box;
            box.SetAsBox(0.5f, 4.0f);
            qxFixtureDef fd;
            fd.shape = &box;
            fd.density = 2.0f;
            fd.friction = 0.2f;

            fd.userData = &m_hardnessSoft;
            CreateTarget(staticBody, qxVec2(0.0f, 5.0f), -qx_pi / 18.0f, &fd);

            fd.userData = &m_hardnessMedium;
            HangFromGround(CreateTarget(dynamicBody, qxVec2(15.0f, 20.0f), 0.0f, &fd), qxVec2(15.0f, 25.0f));
            HangFromGround(CreateTarget(dynamicBody, qxVec2(25.0f, 40.0f), 0.0f, &fd), qxVec2(25.0f, 45.0f));
            m_movingTarget = CreateTarget(kinematicBody, qxVec2(40.0f, 50.0f), 0.0f, &fd);
        }

        // A ball resting on the moving target.
        {
            qxCircleShape circle;
            circle.m_radius = 0.75f;
            qxFixtureDef fd;
            fd.shape = &circle;
            fd.density = 10.0f;
            fd.friction = 0.2f;
            fd.userData = &m_hardnessSoft;
            CreateTarget(dynamicBody, qxVec2(40.0f, 54.75f), 0.0f, &fd);
        }

        m_stickWithWeld = true;
        m_launchSpeed = 50.0f;

        loadOneArrow();
    }

    static Test* Create() { return new kestro_StickyProjectiles; }

    // The arrow's points in its own frame: tail at x = -1.4, tip at +0.6.
    static void ArrowVertices(qxVec2* vertices)
    {
        vertices[0].Set(-1.4f, 0.0f);
        vertices[1].Set(0.0f, -0.1f);
        vertices[2].Set(0.6f, 0.0f);
        vertices[3].Set(0.0f, 0.1f);
    }

    void loadOneArrow()
    {
        qxVec2 vertices[k_arrowVertexCount];
        ArrowVertices(vertices);
        qxPolygonShape polygon;
        polygon.Set(vertices, k_arrowVertexCount);

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(0.0f, 5.0f);
        m_arrowBody = m_world->CreateBody(&bd);

        qxFixtureDef fd;
        fd.shape = &polygon;
        fd.density = 1.0f;
        fd.friction = 0.2f;
        m_arrowBody->CreateFixture(&fd);

        m_arrowBody->SetAngularDamping(3.0f);
        // No gravity until fired; the step keeps it at the launcher.
        m_arrowBody->SetGravityScale(0.0f);
    }

    // Hardness the fixture's user data points at, or none: only targets carry user data.
    static const float* HardnessOf(const qxFixture* fixture)
    {
        return static_cast<const float*>(fixture->GetUserData());
    }

    static bool IsCircle(const qxFixture* fixture) { return fixture->GetShape()->GetType() == qxShape::circle; }

    // Only records and disables: the world cannot change here. Replaces the harness's recording.
    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override
    {
        (void)oldManifold;
        qxFixture* fixtureA = contact->GetFixtureA();
        qxFixture* fixtureB = contact->GetFixtureB();
        const float* hardnessA = HardnessOf(fixtureA);
        const float* hardnessB = HardnessOf(fixtureB);

        // Circles never stick.
        if (hardnessB != nullptr && IsCircle(fixtureA))
        {
            return;
        }

        if (hardnessA != nullptr)
        {
            if (IsCircle(fixtureB))
            {
                return;
            }
            if (fixtureB->GetBody()->GetLinearVelocity().Length() > *hardnessA)
            {
                m_collisionsToProcess.push_back({fixtureB->GetBody(), fixtureA->GetBody()});
                contact->SetEnabled(false);
                return;
            }
        }

        if (hardnessB != nullptr && fixtureA->GetBody()->GetLinearVelocity().Length() > *hardnessB)
        {
            m_collisionsToProcess.push_back({fixtureA->GetBody(), fixtureB->GetBody()});
            contact->SetEnabled(false);
        }
    }

    void Step(Settings* settings) override
    {
        // The loaded arrow waits at the wheel's rim.
        m_arrowBody->SetTransform(m_launcherWheel->GetWorldPoint(qxVec2(3.5f, 0.0f)), m_launcherWheel->GetAngle());

        for (qxBody* arrow : m_firedArrows)
        {
            ApplyDrag(arrow);
        }

        // Up and down; the velocity closes the gap to the wished position in one second.
        {
            const float t = static_cast<float>(m_stepIndex);
            const qxVec2 wished(40.0f, 50.0f + 25.0f * qxSin(0.01f * t));
            m_movingTarget->SetLinearVelocity(wished - m_movingTarget->GetPosition());
        }

        spDebugDraw.SetFlags(DrawFlagsOf(*settings));

        Test::Step(settings);

        // Each arrow once per step, whichever of its hits comes first.
        std::sort(m_collisionsToProcess.begin(), m_collisionsToProcess.end());
        m_collisionsToProcess.erase(std::unique(m_collisionsToProcess.begin(), m_collisionsToProcess.end()),
                                    m_collisionsToProcess.end());

        // Bodies that became fixtures in this pass; a later record naming one of them is stale.
        std::vector<qxBody*> destroyed;
        for (const StickyInfo& info : m_collisionsToProcess)
        {
            if (std::find(destroyed.begin(), destroyed.end(), info.arrowBody) != destroyed.end() ||
                std::find(destroyed.begin(), destroyed.end(), info.targetBody) != destroyed.end())
            {
                continue;
            }

            if (m_stickWithWeld)
            {
                Weld(info);
            }
            else if (info.arrowBody != m_movingTarget)
            {
                // The moving target, fast enough to stick into another target, stays the scene's body.
                MakeFixture(info);
                destroyed.push_back(info.arrowBody);
            }
        }
        m_collisionsToProcess.clear();

        m_renderer.DrawString(5, m_textY, "Use q to fire an arrow");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Use a/s to change the launch velocity");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Use m to toggle stick-in mode");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Use w to toggle arrow draw");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Current launch velocity: %.1f", m_launchSpeed);
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Number of arrows: %d", static_cast<int>(m_firedArrows.size()));
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Current stick-in mode: %s",
                              m_stickWithWeld ? "weld joint" : "create new fixture");
        m_textY += k_textLineHeight;
    }

    std::vector<SceneKey> Keys() const override
    {
        return {{"q", "fire an arrow"},
                {"as", "launch speed down, up"},
                {"m", "stick-in mode"},
                {"w", "arrow drawing on/off"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'q':
            Fire();
            break;
        case 'm':
            m_stickWithWeld = !m_stickWithWeld;
            break;
        case 'w':
            g_showArrowGraphic = !g_showArrowGraphic;
            break;
        default:
            AdjustLaunchSpeed(key, &m_launchSpeed);
            break;
        }
    }

    // Sideways flight pushes the tail back, which swings the tip into the wind; point-first flight feels none.
    static void ApplyDrag(qxBody* arrow)
    {
        const qxVec2 velocity = arrow->GetLinearVelocity();
        qxVec2 direction = velocity;
        float flightSpeed = velocity.Length();
        if (flightSpeed < qx_epsilon)
        {
            flightSpeed = 0.0f;
        }
        else
        {
            direction.Set(velocity.x / flightSpeed, velocity.y / flightSpeed);
        }

        const qxVec2 pointing = arrow->GetWorldVector(qxVec2(1.0f, 0.0f));
        const float dot = qxDot(pointing, direction);

        const float drag = (1.0f - dot) * flightSpeed * flightSpeed * k_dragConstant * arrow->GetMass();
        arrow->ApplyForce(-drag * direction, arrow->GetWorldPoint(qxVec2(-1.4f, 0.0f)));
    }

    qxBody* m_arrowBody;
    std::vector<qxBody*> m_firedArrows;
    qxBody* m_launcherWheel;
    float m_launchSpeed;
    float m_hardnessSoft;
    float m_hardnessMedium;
    float m_hardnessHard;
    std::vector<StickyInfo> m_collisionsToProcess;
    qxBody* m_movingTarget;
    bool m_stickWithWeld;

private:
    qxBody* CreateTarget(qxBodyType type, const qxVec2& position, float angle, const qxFixtureDef* fd)
    {
        qxBodyDef bd;
        bd.type = type;
        bd.position = position;
        bd.angle = angle;
        qxBody* body = m_world->CreateBody(&bd);
        body->CreateFixture(fd);
        return body;
    }

    // A rigid rod of length 1 from a point of the ground to the target's top.
    void HangFromGround(qxBody* target, const qxVec2& groundAnchor)
    {
        qxDistanceJointDef jd;
        jd.bodyA = m_ground;
        jd.bodyB = target;
        jd.localAnchorA = groundAnchor;
        jd.localAnchorB.Set(0.0f, 3.5f);
        jd.length = 1.0f;
        jd.frequencyHz = 0.0f;
        jd.dampingRatio = 0.0f;
        m_world->CreateJoint(&jd);
    }

    void Fire()
    {
        m_arrowBody->SetAwake(true);
        m_arrowBody->SetGravityScale(1.0f);
        m_arrowBody->SetAngularVelocity(0.0f);
        m_arrowBody->SetTransform(m_launcherWheel->GetWorldPoint(qxVec2(3.0f, 0.0f)), m_launcherWheel->GetAngle());
        m_arrowBody->SetLinearVelocity(m_launcherWheel->GetWorldVector(qxVec2(m_launchSpeed, 0.0f)));
        m_firedArrows.push_back(m_arrowBody);
        loadOneArrow();
    }

    // Rigid, at the arrow's tip, keeping the angle between the two as it is now.
    void Weld(const StickyInfo& info)
    {
        const qxVec2 tip = info.arrowBody->GetWorldPoint(qxVec2(0.6f, 0.0f));

        qxWeldJointDef jd;
        jd.bodyA = info.targetBody;
        jd.bodyB = info.arrowBody;
        jd.collideConnected = false;
        jd.localAnchorA = info.targetBody->GetLocalPoint(tip);
        jd.localAnchorB = info.arrowBody->GetLocalPoint(tip);
        jd.referenceAngle = info.arrowBody->GetAngle() - info.targetBody->GetAngle();
        jd.frequencyHz = 0.0f;
        jd.dampingRatio = 0.0f;
        m_world->CreateJoint(&jd);
    }

    // The arrow's polygon, carried into the target's frame, joins the target; the arrow body goes.
    void MakeFixture(const StickyInfo& info)
    {
        qxVec2 vertices[k_arrowVertexCount];
        ArrowVertices(vertices);
        for (qxVec2& v : vertices)
        {
            v = info.targetBody->GetLocalPoint(info.arrowBody->GetWorldPoint(v));
        }
        qxPolygonShape polygon;
        polygon.Set(vertices, k_arrowVertexCount);

        qxFixtureDef fd;
        fd.shape = &polygon;
        fd.density = 1.0f;
        fd.friction = 0.2f;
        fd.restitution = 0.0f;
        info.targetBody->CreateFixture(&fd);

        m_firedArrows.erase(std::remove(m_firedArrows.begin(), m_firedArrows.end(), info.arrowBody),
                            m_firedArrows.end());
        const bool loaded = info.arrowBody == m_arrowBody;
        m_world->DestroyBody(info.arrowBody);
        // The loaded arrow itself can be knocked into a target; the launcher then needs a new one.
        if (loaded)
        {
            loadOneArrow();
        }
    }
};
