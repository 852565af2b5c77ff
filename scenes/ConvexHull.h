#pragma once

#include "scenes/framework/Test.h"

// The convex hull the polygon shape computes from eight random points, drawn with the numbered points.
class ConvexHull : public Test
{
public:
    static constexpr int k_hullPointCount = 8;
    // Points drawn further out pile up on this square's border.
    static constexpr float k_pointBound = 8.0f;

    ConvexHull()
    {
        Generate();
        m_autoRegenerate = false;
    }

    static Test* Create() { return new ConvexHull; }

    void Generate()
    {
        const qxVec2 lower(-k_pointBound, -k_pointBound);
        const qxVec2 upper(k_pointBound, k_pointBound);
        for (int i = 0; i < k_hullPointCount; ++i)
        {
            // Two draws in this order: x first.
            const float x = 10.0f * RandomSigned();
            const float y = 10.0f * RandomSigned();
            m_hullPoints[i] = qxClamp(qxVec2(x, y), lower, upper);
        }
    }

    std::vector<SceneKey> Keys() const override
    {
        return {{"g", "generate a new hull"}, {"a", "automatic regeneration on/off"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'g':
            Generate();
            break;
        case 'a':
            m_autoRegenerate = !m_autoRegenerate;
            break;
        default:
            break;
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);

        qxPolygonShape hull;
        hull.Set(m_hullPoints, k_hullPointCount);

        m_renderer.DrawString(5, m_textY, "Press g to generate a new random convex hull");
        m_textY += k_textLineHeight;

        m_renderer.DrawPolygon(hull.m_vertices, hull.m_count, qxColor(0.9f, 0.9f, 0.9f));

        for (int i = 0; i < k_hullPointCount; ++i)
        {
            m_renderer.DrawPoint(m_hullPoints[i], 2.0f, qxColor(0.9f, 0.5f, 0.5f));
            m_renderer.DrawString(m_hullPoints[i] + qxVec2(0.05f, 0.05f), "%d", i);
        }

        // Also while paused: new points every frame.
        if (m_autoRegenerate)
        {
            Generate();
        }
    }

    qxVec2 m_hullPoints[k_hullPointCount];
    bool m_autoRegenerate;
};
