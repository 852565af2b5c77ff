#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/ShipTriangles.h"

// Bodies made of several fixtures: circle pairs, crossed boxes, triangle pairs and an open box.
class CompoundShapes : public Test
{
public:
    static constexpr int k_bodiesPerKind = 10;

    CompoundShapes()
    {
        CreateGroundEdge(m_world, qxVec2(50.0f, 0.0f), qxVec2(-50.0f, 0.0f));

        {
            qxCircleShape circleA;
            circleA.m_radius = 0.5f;
            circleA.m_p.Set(-0.5f, 0.5f);

            qxCircleShape circleB;
            circleB.m_radius = 0.5f;
            circleB.m_p.Set(0.5f, 0.5f);

            for (int i = 0; i < k_bodiesPerKind; ++i)
            {
                qxBody* body = CreateTumbledBody(5.0f, i);
                body->CreateFixture(&circleA, 2.0f);
                body->CreateFixture(&circleB, 0.0f);
            }
        }

        {
            qxPolygonShape boxP;
            boxP.SetAsBox(0.25f, 0.5f);

            qxPolygonShape boxQ;
            boxQ.SetAsBox(0.25f, 0.5f, qxVec2(0.0f, -0.5f), 0.5f * qx_pi);

            for (int i = 0; i < k_bodiesPerKind; ++i)
            {
                qxBody* body = CreateTumbledBody(-5.0f, i);
                body->CreateFixture(&boxP, 2.0f);
                body->CreateFixture(&boxQ, 2.0f);
            }
        }

        {
            qxPolygonShape right;
            qxPolygonShape left;
            SetShipTriangles(&right, &left);

            for (int i = 0; i < k_bodiesPerKind; ++i)
            {
                const float x = RandomRange(-0.1f, 0.1f);

                qxBodyDef bd;
                bd.type = dynamicBody;
                bd.position.Set(x, 2.05f + 2.5f * static_cast<float>(i));
                bd.angle = 0.0f;
                qxBody* body = m_world->CreateBody(&bd);
                body->CreateFixture(&right, 2.0f);
                body->CreateFixture(&left, 2.0f);
            }
        }

        {
            qxPolygonShape bottom;
            bottom.SetAsBox(1.5f, 0.15f);

            qxPolygonShape leftSide;
            leftSide.SetAsBox(0.15f, 2.7f, qxVec2(-1.45f, 2.35f), 0.2f);

            qxPolygonShape rightSide;
            rightSide.SetAsBox(0.15f, 2.7f, qxVec2(1.45f, 2.35f), -0.2f);

            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.0f, 2.0f);
            qxBody* body = m_world->CreateBody(&bd);
            body->CreateFixture(&bottom, 4.0f);
            body->CreateFixture(&leftSide, 4.0f);
            body->CreateFixture(&rightSide, 4.0f);
        }
    }

    static Test* Create() { return new CompoundShapes; }

    // Body i of a column near x = centerX, tipped at random; two draws in this order: x first, then the angle.
    qxBody* CreateTumbledBody(float centerX, int i)
    {
        const float x = RandomRange(-0.1f, 0.1f) + centerX;
        const float angle = RandomRange(-qx_pi, qx_pi);

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(x, 1.05f + 2.5f * static_cast<float>(i));
        bd.angle = angle;
        return m_world->CreateBody(&bd);
    }
};
