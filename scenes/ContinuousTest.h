#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/CollisionCounters.h"
#include "scenes/common/ImpactTargets.h"

// A thin spinning bar thrown down at 100 m/s onto an edge; time of impact must stop it at the surface.
class ContinuousTest : public Test
{
public:
    ContinuousTest()
    {
        CreateImpactGround(m_world);

        m_body = CreateThinBar(m_world, qxVec2(0.0f, 20.0f));

        m_angularVelocity = RandomRange(-50.0f, 50.0f);
        m_body->SetLinearVelocity(qxVec2(0.0f, -100.0f));
        m_body->SetAngularVelocity(m_angularVelocity);
    }

    static Test* Create() { return new ContinuousTest; }

    // The counters are never reset here: they add up everything since start-up or the last reset elsewhere.
    void Step(Settings* settings) override
    {
        Test::Step(settings);
        DrawCollisionCounters(m_renderer, m_textY);
    }

    qxBody* m_body;
    float m_angularVelocity;
};
