#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/DropShapes.h"
#include "scenes/common/DroppedBodies.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/TurningRay.h"

#include <cmath>

// Keeps the last fixture reported; returning the fraction clips the ray there, so the last is the closest.
class EdgeShapesCallback : public qxRayCastCallback
{
public:
    float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        m_fixture = fixture;
        m_point = point;
        m_normal = normal;
        return fraction;
    }

    qxFixture* m_fixture = nullptr;
    qxVec2 m_point = qxVec2(0.0f, 0.0f);
    qxVec2 m_normal = qxVec2(0.0f, 0.0f);
};

// Shapes dropped onto ground made of many edges along a cosine, and a turning ray that always points downward.
class EdgeShapes : public Test
{
public:
    static constexpr int32 k_maxBodies = 256;

    EdgeShapes()
    {
        {
            qxBody* ground = CreateGroundBody(m_world);

            float x1 = -20.0f;
            float y1 = 2.0f * qxCos(x1 / 10.0f * qx_pi);
            for (int32 i = 0; i < 80; ++i)
            {
                float x2 = x1 + 0.5f;
                float y2 = 2.0f * qxCos(x2 / 10.0f * qx_pi);
                AddGroundEdge(ground, qxVec2(x1, y1), qxVec2(x2, y2));
                x1 = x2;
                y1 = y2;
            }
        }

        SetDropShapes(m_polygons, &m_circle);

        m_bodyIndex = 0;
        for (qxBody*& body : m_bodies)
        {
            body = nullptr;
        }

        m_angle = 0.0f;
    }

    static Test* Create() { return new EdgeShapes; }

    std::vector<SceneKey> Keys() const override
    {
        return {{"12345", "drop a shape"}, {"d", "destroy a dropped shape"}};
    }

    void Keyboard(unsigned char key) override
    {
        HandleDropKey(key, m_world, m_bodies, k_maxBodies, [this](int32 k) { Drop(k); });
    }

    void Step(Settings* settings) override
    {
        bool advanceRay = RayAdvancesThisFrame(*settings);

        Test::Step(settings);

        m_renderer.DrawString(5, m_textY, "Press 1-5 to drop stuff");
        m_textY += k_textLineHeight;

        const float length = 25.0f;
        qxVec2 point1(0.0f, 10.0f);
        const qxRot direction(m_angle);
        qxVec2 d(length * direction.cosine, -length * qxAbs(direction.sine));
        qxVec2 point2 = point1 + d;

        EdgeShapesCallback callback;
        m_world->RayCast(&callback, point1, point2);

        if (callback.m_fixture != nullptr)
        {
            DrawRayHit(&m_renderer, point1, callback.m_point, callback.m_normal);
        }
        else
        {
            DrawWholeRay(&m_renderer, point1, point2);
        }

        if (advanceRay)
        {
            m_angle += k_rayTurnPerStep;
        }
    }

    int32 m_bodyIndex;
    qxBody* m_bodies[k_maxBodies];
    qxPolygonShape m_polygons[k_dropPolygonCount];
    qxCircleShape m_circle;
    float m_angle;

private:
    // Drops shape k as a dynamic body at a random place and angle above the ground.
    void Drop(int32 k)
    {
        qxBodyDef bd = DropBodyDef(dynamicBody, 10.0f, 20.0f, k);
        qxFixtureDef fd = DropFixtureDef(m_polygons, &m_circle, k, 20.0f);
        DropBodyIntoRing(m_world, m_bodies, &m_bodyIndex, k_maxBodies, bd, fd);
    }
};
