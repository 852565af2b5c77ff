#pragma once

#include "engine/collision/qxCollision.h"
#include "scenes/framework/Test.h"
#include "scenes/common/PolygonOutline.h"
#include "scenes/common/PoseKeys.h"

// The contact manifold of two boxes the scene holds itself; the user moves the second with the keys. The world is
// neither stepped nor drawn.
class PolyCollision : public Test
{
public:
    PolyCollision()
    {
        m_polygonA.SetAsBox(0.2f, 0.4f);
        m_transformA.SetIdentity();

        m_polygonB.SetAsBox(0.5f, 0.5f);
        m_positionB.Set(19.345284f, 1.5632932f);
        m_angleB = 1.9160721f;
        m_transformB.Set(m_positionB, m_angleB);
    }

    static Test* Create() { return new PolyCollision; }

    void Step(Settings* settings) override
    {
        (void)settings;

        qxManifold manifold;
        qxCollidePolygons(&manifold, &m_polygonA, m_transformA, &m_polygonB, m_transformB);

        qxWorldManifold worldManifold;
        worldManifold.Initialize(&manifold, m_transformA, m_polygonA.m_radius, m_transformB, m_polygonB.m_radius);

        m_renderer.DrawString(5, m_textY, "point count = %d", manifold.pointCount);
        m_textY += k_textLineHeight;

        const qxColor outline(0.9f, 0.9f, 0.9f);
        DrawPolygonOutline(&m_renderer, m_polygonA, m_transformA, outline);
        DrawPolygonOutline(&m_renderer, m_polygonB, m_transformB, outline);

        for (int32 i = 0; i < manifold.pointCount; ++i)
        {
            m_renderer.DrawPoint(worldManifold.points[i], 4.0f, qxColor(0.9f, 0.3f, 0.3f));
        }
    }

    std::vector<SceneKey> Keys() const override { return {{"adsw", "move polygon B"}, {"qe", "turn polygon B"}}; }

    void Keyboard(unsigned char key) override
    {
        ApplyPoseKey(key, &m_positionB, &m_angleB);
        m_transformB.Set(m_positionB, m_angleB);
    }

    qxPolygonShape m_polygonA;
    qxPolygonShape m_polygonB;
    qxTransform m_transformA;
    qxTransform m_transformB;
    qxVec2 m_positionB;
    float m_angleB;
};
