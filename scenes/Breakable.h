#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// A body of two square halves that splits in two, after the step, when any contact in the world takes a hard hit.
class Breakable : public Test
{
public:
    static constexpr float k_breakImpulse = 40.0f;

    Breakable()
    {
        CreateFloorEdge(m_world);

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(0.0f, 40.0f);
        bd.angle = 0.25f * qx_pi;
        m_body1 = m_world->CreateBody(&bd);

        m_shape1.SetAsBox(0.5f, 0.5f, qxVec2(-0.5f, 0.0f), 0.0f);
        m_piece1 = m_body1->CreateFixture(&m_shape1, 1.0f);
        m_shape2.SetAsBox(0.5f, 0.5f, qxVec2(0.5f, 0.0f), 0.0f);
        m_piece2 = m_body1->CreateFixture(&m_shape2, 1.0f);

        m_velocity.SetZero();
        m_angularVelocity = 0.0f;
        m_break = false;
        m_broke = false;
    }

    static Test* Create() { return new Breakable; }

    using Test::PostSolve;

    // Only records the request: the world is locked here, so the split waits for the next step.
    void PostSolve(qxContact* contact, const qxContactImpulse* impulse) override
    {
        if (m_broke)
        {
            return;
        }

        const int count = contact->GetManifold()->pointCount;
        float maxImpulse = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            maxImpulse = qxMax(maxImpulse, impulse->normalImpulses[i]);
        }
        if (maxImpulse > k_breakImpulse)
        {
            m_break = true;
        }
    }

    // Moves the right half onto a body of its own; both halves carry on with the whole's motion from before the hit.
    void Break()
    {
        qxBody* body1 = m_piece1->GetBody();
        qxVec2 center = body1->GetWorldCenter();

        body1->DestroyFixture(m_piece2);
        m_piece2 = nullptr;

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position = body1->GetPosition();
        bd.angle = body1->GetAngle();
        qxBody* body2 = m_world->CreateBody(&bd);
        m_piece2 = body2->CreateFixture(&m_shape2, 1.0f);

        qxVec2 center1 = body1->GetWorldCenter();
        qxVec2 center2 = body2->GetWorldCenter();
        qxVec2 velocity1 = m_velocity + qxCross(m_angularVelocity, center1 - center);
        qxVec2 velocity2 = m_velocity + qxCross(m_angularVelocity, center2 - center);

        body1->SetAngularVelocity(m_angularVelocity);
        body1->SetLinearVelocity(velocity1);
        body2->SetAngularVelocity(m_angularVelocity);
        body2->SetLinearVelocity(velocity2);
    }

    void Step(Settings* settings) override
    {
        if (m_break)
        {
            Break();
            m_broke = true;
            m_break = false;
        }
        else if (!m_broke)
        {
            // Cached before the step, so a break uses the motion from before the impact.
            m_velocity = m_body1->GetLinearVelocity();
            m_angularVelocity = m_body1->GetAngularVelocity();
        }

        Test::Step(settings);
    }

    qxBody* m_body1;
    qxVec2 m_velocity;
    float m_angularVelocity;
    qxPolygonShape m_shape1;
    qxPolygonShape m_shape2;
    qxFixture* m_piece1;
    qxFixture* m_piece2;
    bool m_broke;
    bool m_break;
};
