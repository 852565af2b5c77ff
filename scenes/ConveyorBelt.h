#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/ShapeBodies.h"

// A static box whose surface moves: pre-solve gives every contact with it a tangent speed.
class ConveyorBelt : public Test
{
public:
    ConveyorBelt()
    {
        CreateGroundEdge(m_world, qxVec2(-20.0f, 0.0f), qxVec2(20.0f, 0.0f));

        // The belt.
        {
            qxBodyDef bd;
            bd.position.Set(-5.0f, 5.0f);
            qxBody* body = m_world->CreateBody(&bd);

            qxPolygonShape shape;
            shape.SetAsBox(10.0f, 0.5f);

            qxFixtureDef fd;
            fd.shape = &shape;
            fd.friction = 0.8f;
            m_platform = body->CreateFixture(&fd);
        }

        // Boxes riding it.
        for (int i = 0; i < 5; ++i)
        {
            CreateBoxBody(m_world, dynamicBody, qxVec2(-10.0f + 2.0f * static_cast<float>(i), 7.0f), 0.5f, 0.5f, 20.0f);
        }
    }

    static Test* Create() { return new ConveyorBelt; }

    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override
    {
        Test::PreSolve(contact, oldManifold);

        // The tangent runs the solver's way from A to B, so the belt's side of the contact decides the sign.
        if (contact->GetFixtureA() == m_platform)
        {
            contact->SetTangentSpeed(5.0f);
        }
        if (contact->GetFixtureB() == m_platform)
        {
            contact->SetTangentSpeed(-5.0f);
        }
    }

    void Step(Settings* settings) override { Test::Step(settings); }

    qxFixture* m_platform;
};
