#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/CollisionCounters.h"
#include "scenes/common/ImpactTargets.h"

// A small heavy bullet fired down at a thin bar lying over an edge, relaunched from a new x every second.
class BulletTest : public Test
{
public:
    static constexpr int k_launchPeriod = 60;

    BulletTest()
    {
        CreateImpactGround(m_world);

        m_body = CreateThinBar(m_world, qxVec2(0.0f, 4.0f));

        {
            m_x = 0.20352793f;
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(m_x, 10.0f);
            bd.bullet = true;
            m_bullet = m_world->CreateBody(&bd);

            qxPolygonShape box;
            box.SetAsBox(0.25f, 0.25f);
            m_bullet->CreateFixture(&box, 100.0f);
            m_bullet->SetLinearVelocity(qxVec2(0.0f, -50.0f));
        }
    }

    static Test* Create() { return new BulletTest; }

    // Puts the bar back, fires the bullet again from a new x, and starts the counters afresh.
    void Launch()
    {
        m_body->SetTransform(qxVec2(0.0f, 4.0f), 0.0f);
        m_body->SetLinearVelocity(qxVec2(0.0f, 0.0f));
        m_body->SetAngularVelocity(0.0f);

        m_x = RandomRange(-1.0f, 1.0f);
        m_bullet->SetTransform(qxVec2(m_x, 10.0f), 0.0f);
        m_bullet->SetLinearVelocity(qxVec2(0.0f, -50.0f));
        m_bullet->SetAngularVelocity(0.0f);

        ResetCollisionCounters();
    }

    // Only positive steps count, so a scene paused on a multiple of the period relaunches every frame.
    void Step(Settings* settings) override
    {
        Test::Step(settings);
        DrawCollisionCounters(m_renderer, m_textY);

        if (m_stepIndex % k_launchPeriod == 0)
        {
            Launch();
        }
    }

    qxBody* m_body;
    qxBody* m_bullet;
    float m_x;
};
