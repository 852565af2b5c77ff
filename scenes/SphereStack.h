#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/ShapeBodies.h"

// A column of balls thrown down onto the ground, each hitting the one below.
class SphereStack : public Test
{
public:
    static constexpr int k_ballCount = 10;

    SphereStack()
    {
        CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));

        qxCircleShape circle;
        circle.m_radius = 1.0f;
        for (int i = 0; i < k_ballCount; ++i)
        {
            const qxVec2 position(0.0f, 4.0f + 3.0f * static_cast<float>(i));
            m_balls[i] = CreateShapeBody(m_world, dynamicBody, position, circle, 1.0f);
            m_balls[i]->SetLinearVelocity(qxVec2(0.0f, -50.0f));
        }
    }

    static Test* Create() { return new SphereStack; }

    qxBody* m_balls[k_ballCount];
};
