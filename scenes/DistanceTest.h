#pragma once

#include "engine/collision/qxDistance.h"
#include "scenes/framework/Test.h"
#include "scenes/common/PolygonOutline.h"
#include "scenes/common/PoseKeys.h"

// Closest points between a long thin box and a small box the user moves with the keys.
class DistanceTest : public Test
{
public:
    DistanceTest()
    {
        m_transformA.position.Set(0.0f, -0.2f);
        m_transformA.rotation.SetIdentity();
        m_polygonA.SetAsBox(10.0f, 0.2f);

        // Just off the long box's right end, nearly touching it.
        m_positionB.Set(12.017401f, 0.13678508f);
        m_angleB = -0.0109265f;
        m_transformB.Set(m_positionB, m_angleB);
        m_polygonB.SetAsBox(2.0f, 0.1f);
    }

    static Test* Create() { return new DistanceTest; }

    void Step(Settings* settings) override
    {
        Test::Step(settings);

        qxDistanceInput input;
        input.proxyA.Set(&m_polygonA, 0);
        input.proxyB.Set(&m_polygonB, 0);
        input.transformA = m_transformA;
        input.transformB = m_transformB;
        input.useRadii = true;
        qxSimplexCache cache;
        cache.count = 0;
        qxDistanceOutput output;
        qxDistance(&output, &cache, &input);

        m_renderer.DrawString(5, m_textY, "distance = %g", output.distance);
        m_textY += k_textLineHeight;

        m_renderer.DrawString(5, m_textY, "iterations = %d", output.iterations);
        m_textY += k_textLineHeight;

        const qxColor outline(0.9f, 0.9f, 0.9f);
        DrawPolygonOutline(&m_renderer, m_polygonA, m_transformA, outline);
        DrawPolygonOutline(&m_renderer, m_polygonB, m_transformB, outline);

        m_renderer.DrawPoint(output.pointA, 4.0f, qxColor(1.0f, 0.0f, 0.0f));
        m_renderer.DrawPoint(output.pointB, 4.0f, qxColor(1.0f, 1.0f, 0.0f));
    }

    std::vector<SceneKey> Keys() const override { return {{"adsw", "move shape B"}, {"qe", "turn shape B"}}; }

    void Keyboard(unsigned char key) override
    {
        ApplyPoseKey(key, &m_positionB, &m_angleB);
        m_transformB.Set(m_positionB, m_angleB);
    }

    qxVec2 m_positionB;
    float m_angleB;
    qxTransform m_transformA;
    qxTransform m_transformB;
    qxPolygonShape m_polygonA;
    qxPolygonShape m_polygonB;
};
