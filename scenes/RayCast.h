#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/DropShapes.h"
#include "scenes/common/DroppedBodies.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/TurningRay.h"

// Bodies dropped with key '1' carry user data pointing at 0; every ray-cast callback of this scene passes over them.
inline bool RayCastIgnores(const qxFixture* fixture)
{
    const void* userData = fixture->GetBody()->GetUserData();
    return userData != nullptr && *static_cast<const int32*>(userData) == 0;
}

// Keeps the last fixture reported; returning the fraction clips the ray there, so the last is the closest.
class RayCastClosestCallback : public qxRayCastCallback
{
public:
    float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        if (RayCastIgnores(fixture))
        {
            return -1.0f;
        }

        m_hit = true;
        m_point = point;
        m_normal = normal;
        return fraction;
    }

    bool m_hit = false;
    qxVec2 m_point = qxVec2(0.0f, 0.0f);
    qxVec2 m_normal = qxVec2(0.0f, 0.0f);
};

// Stops at the first fixture found, which need not be the closest: enough to tell whether the ray is obstructed.
class RayCastAnyCallback : public qxRayCastCallback
{
public:
    float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        (void)fraction;
        if (RayCastIgnores(fixture))
        {
            return -1.0f;
        }

        m_hit = true;
        m_point = point;
        m_normal = normal;
        return 0.0f;
    }

    bool m_hit = false;
    qxVec2 m_point = qxVec2(0.0f, 0.0f);
    qxVec2 m_normal = qxVec2(0.0f, 0.0f);
};

// Gathers up to three hits in the order the world reports them, each time going on along the whole ray.
class RayCastMultipleCallback : public qxRayCastCallback
{
public:
    static constexpr int32 k_maxCount = 3;

    float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        (void)fraction;
        if (RayCastIgnores(fixture))
        {
            return -1.0f;
        }

        // The world stops at the 0 answered for the third hit; should it ever report more, nothing is overrun.
        if (m_count >= k_maxCount)
        {
            return 0.0f;
        }

        m_points[m_count] = point;
        m_normals[m_count] = normal;
        ++m_count;

        if (m_count == k_maxCount)
        {
            return 0.0f;
        }

        return 1.0f;
    }

    qxVec2 m_points[k_maxCount];
    qxVec2 m_normals[k_maxCount];
    int32 m_count = 0;
};

// A turning ray cast into static shapes the user drops, in three modes: closest hit, any hit, several hits.
class RayCast : public Test
{
public:
    static constexpr int32 k_maxBodies = 256;

    enum Mode
    {
        closestMode = 0,
        anyMode = 1,
        multipleMode = 2
    };

    RayCast()
    {
        CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));

        SetDropShapes(m_polygons, &m_circle);

        m_bodyIndex = 0;
        for (qxBody*& body : m_bodies)
        {
            body = nullptr;
        }
        for (int32& data : m_userData)
        {
            data = 0;
        }

        m_angle = 0.0f;
        m_mode = closestMode;
    }

    static Test* Create() { return new RayCast; }

    std::vector<SceneKey> Keys() const override
    {
        return {{"12345", "drop a shape"}, {"d", "destroy a shape"}, {"m", "next ray mode"}};
    }

    void Keyboard(unsigned char key) override
    {
        bool dropKey = HandleDropKey(key, m_world, m_bodies, k_maxBodies, [this](int32 k) { Drop(k); });
        if (!dropKey && key == 'm')
        {
            m_mode = static_cast<Mode>((m_mode + 1) % 3);
        }
    }

    void Step(Settings* settings) override
    {
        bool advanceRay = RayAdvancesThisFrame(*settings);

        Test::Step(settings);

        m_renderer.DrawString(5, m_textY, "Press 1-5 to drop stuff, m to change the mode");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "%s", ModeText(m_mode));
        m_textY += k_textLineHeight;

        const float length = 11.0f;
        qxVec2 point1(0.0f, 10.0f);
        qxVec2 d = length * qxRot(m_angle).GetXAxis();
        qxVec2 point2 = point1 + d;

        if (m_mode == closestMode)
        {
            RayCastClosestCallback callback;
            m_world->RayCast(&callback, point1, point2);
            DrawSingleHit(callback.m_hit, point1, point2, callback.m_point, callback.m_normal);
        }
        else if (m_mode == anyMode)
        {
            RayCastAnyCallback callback;
            m_world->RayCast(&callback, point1, point2);
            DrawSingleHit(callback.m_hit, point1, point2, callback.m_point, callback.m_normal);
        }
        else if (m_mode == multipleMode)
        {
            RayCastMultipleCallback callback;
            m_world->RayCast(&callback, point1, point2);
            DrawWholeRay(&m_renderer, point1, point2);
            for (int32 i = 0; i < callback.m_count; ++i)
            {
                DrawRayHit(&m_renderer, point1, callback.m_points[i], callback.m_normals[i]);
            }
        }

        if (advanceRay)
        {
            m_angle += k_rayTurnPerStep;
        }
    }

    // The overlay line naming a mode.
    static const char* ModeText(Mode mode)
    {
        switch (mode)
        {
        case closestMode:
            return "Ray-cast mode: closest - find closest fixture along the ray";
        case anyMode:
            return "Ray-cast mode: any - check for obstruction";
        case multipleMode:
            return "Ray-cast mode: multiple - gather multiple fixtures";
        }
        return "";
    }

    int32 m_bodyIndex;
    qxBody* m_bodies[k_maxBodies];
    int32 m_userData[k_maxBodies];
    qxPolygonShape m_polygons[k_dropPolygonCount];
    qxCircleShape m_circle;
    float m_angle;
    Mode m_mode;

private:
    // Drops shape k as a static body at a random place and angle; its user data records k.
    void Drop(int32 k)
    {
        qxBodyDef bd = DropBodyDef(staticBody, 0.0f, 20.0f, k);
        m_userData[m_bodyIndex] = k;
        bd.userData = m_userData + m_bodyIndex;
        qxFixtureDef fd = DropFixtureDef(m_polygons, &m_circle, k, 0.0f);
        DropBodyIntoRing(m_world, m_bodies, &m_bodyIndex, k_maxBodies, bd, fd);
    }

    void DrawSingleHit(bool hit, const qxVec2& point1, const qxVec2& point2, const qxVec2& point, const qxVec2& normal)
    {
        if (hit)
        {
            DrawRayHit(&m_renderer, point1, point, normal);
        }
        else
        {
            DrawWholeRay(&m_renderer, point1, point2);
        }
    }
};
