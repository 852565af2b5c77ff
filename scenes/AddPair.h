#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/ShapeBodies.h"

// A heavy bullet box fired into a weightless cloud of tiny circles: many new broad-phase pairs at once.
class AddPair : public Test
{
public:
    static constexpr int k_circleCount = 400;

    AddPair()
    {
        m_world->SetGravity(qxVec2(0.0f, 0.0f));

        {
            qxCircleShape circle;
            circle.m_radius = 0.1f;
            for (int i = 0; i < k_circleCount; ++i)
            {
                // Two draws in this order: height first.
                const float y = RandomRange(4.0f, 6.0f);
                const float x = RandomRange(-6.0f, 0.0f);

                CreateShapeBody(m_world, dynamicBody, qxVec2(x, y), circle, 0.01f);
            }
        }

        {
            qxPolygonShape box;
            box.SetAsBox(1.5f, 1.5f);

            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(-40.0f, 5.0f);
            bd.bullet = true;
            qxBody* body = m_world->CreateBody(&bd);
            body->CreateFixture(&box, 1.0f);
            body->SetLinearVelocity(qxVec2(150.0f, 0.0f));
        }
    }

    static Test* Create() { return new AddPair; }
};
