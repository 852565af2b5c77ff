#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// A circle and a box on six separate edges that know their neighbours, so the ground acts as one surface.
class EdgeTest : public Test
{
public:
    static constexpr int k_pointCount = 7;

    EdgeTest()
    {
        {
            qxBody* ground = CreateGroundBody(m_world);

            // Each edge is told the vertex beyond either end, except at the two outer ends.
            const qxVec2 points[k_pointCount] = {qxVec2(-10.0f, 0.0f), qxVec2(-7.0f, -2.0f), qxVec2(-4.0f, 0.0f),
                                                 qxVec2(0.0f, 0.0f),   qxVec2(4.0f, 0.0f),   qxVec2(7.0f, 2.0f),
                                                 qxVec2(10.0f, 0.0f)};
            qxEdgeShape shape;
            for (int i = 0; i + 1 < k_pointCount; ++i)
            {
                shape.Set(points[i], points[i + 1]);
                if (i > 0)
                {
                    shape.m_hasVertex0 = true;
                    shape.m_vertex0 = points[i - 1];
                }
                if (i + 2 < k_pointCount)
                {
                    shape.m_hasVertex3 = true;
                    shape.m_vertex3 = points[i + 2];
                }
                ground->CreateFixture(&shape, 0.0f);
            }
        }

        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(-0.5f, 0.6f);
            bd.allowSleep = false;
            qxBody* body = m_world->CreateBody(&bd);

            qxCircleShape shape;
            shape.m_radius = 0.5f;
            body->CreateFixture(&shape, 1.0f);
        }

        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(1.0f, 0.6f);
            bd.allowSleep = false;
            qxBody* body = m_world->CreateBody(&bd);

            qxPolygonShape shape;
            shape.SetAsBox(0.5f, 0.5f);
            body->CreateFixture(&shape, 1.0f);
        }
    }

    static Test* Create() { return new EdgeTest; }
};
