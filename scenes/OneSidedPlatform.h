#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// A platform a character can jump through from below and stand on from above: pre-solve disables the
// contact while the character is not clear above the platform's top face.
class OneSidedPlatform : public Test
{
public:
    OneSidedPlatform()
    {
        CreateGroundEdge(m_world, qxVec2(-20.0f, 0.0f), qxVec2(20.0f, 0.0f));

        // The platform.
        {
            qxBodyDef bd;
            bd.position.Set(0.0f, 10.0f);
            qxBody* body = m_world->CreateBody(&bd);

            qxPolygonShape shape;
            shape.SetAsBox(3.0f, 0.5f);
            m_platform = body->CreateFixture(&shape, 0.0f);

            m_top = 10.5f;
        }

        // The character, thrown down onto the platform.
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.0f, 12.0f);
            qxBody* body = m_world->CreateBody(&bd);

            m_radius = 0.5f;
            qxCircleShape shape;
            shape.m_radius = m_radius;
            m_character = body->CreateFixture(&shape, 20.0f);

            body->SetLinearVelocity(qxVec2(0.0f, -50.0f));
        }
    }

    static Test* Create() { return new OneSidedPlatform; }

    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override
    {
        Test::PreSolve(contact, oldManifold);

        qxFixture* fixtureA = contact->GetFixtureA();
        qxFixture* fixtureB = contact->GetFixtureB();
        const bool platformAndCharacter =
            (fixtureA == m_platform && fixtureB == m_character) || (fixtureA == m_character && fixtureB == m_platform);
        if (!platformAndCharacter)
        {
            return;
        }

        // Held only once its centre is clear of the top face, with a margin of three linear slops.
        const qxVec2 position = m_character->GetBody()->GetPosition();
        if (position.y < m_top + m_radius - 3.0f * qx_linearTolerance)
        {
            contact->SetEnabled(false);
        }
    }

    void Step(Settings* settings) override { Test::Step(settings); }

    float m_radius;
    float m_top;
    qxFixture* m_platform;
    qxFixture* m_character;
};
