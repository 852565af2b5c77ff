#pragma once

#include "engine/foundation/qxTimer.h"
#include "scenes/framework/Test.h"
#include "scenes/common/BoxPyramid.h"

#include <cmath>

// A floor of 2000 static tiles under the box pyramid: many proxies in one broad-phase tree.
class Tiles : public Test
{
public:
    static constexpr int k_tileRows = 10;
    static constexpr int k_tileColumns = 200;

    Tiles()
    {
        m_fixtureTotal = 0;
        qxTimer timer;

        {
            qxBodyDef bd;
            bd.position.Set(0.0f, -0.5f);
            qxBody* ground = m_world->CreateBody(&bd);

            // Rows go down from local y = 0, so the top surface lies at world y = 0.
            qxPolygonShape tile;
            for (int r = 0; r < k_tileRows; ++r)
            {
                for (int c = 0; c < k_tileColumns; ++c)
                {
                    qxVec2 center(-100.0f + static_cast<float>(c), -static_cast<float>(r));
                    tile.SetAsBox(0.5f, 0.5f, center, 0.0f);
                    ground->CreateFixture(&tile, 0.0f);
                    ++m_fixtureTotal;
                }
            }
        }

        m_fixtureTotal += CreateBoxPyramid(m_world);

        m_buildMs = timer.GetMilliseconds();
    }

    static Test* Create() { return new Tiles; }

    void Step(Settings* settings) override
    {
        const int32 height = m_world->GetTreeHeight();
        const int32 leafCount = m_world->GetProxyCount();
        // A perfectly balanced tree with n leaves has 2n - 1 nodes.
        const int32 minimumNodeCount = 2 * leafCount - 1;
        const int32 minimumHeight = static_cast<int32>(ceilf(logf(static_cast<float>(minimumNodeCount)) / logf(2.0f)));
        m_renderer.DrawString(5, m_textY, "dynamic tree height = %d, min = %d", height, minimumHeight);
        m_textY += k_textLineHeight;

        Test::Step(settings);

        m_renderer.DrawString(5, m_textY, "create time = %6.2f ms, fixture count = %d", m_buildMs, m_fixtureTotal);
        m_textY += k_textLineHeight;
    }

    int32 m_fixtureTotal;
    float m_buildMs;
};
