#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// Seven balls dropped side by side, from dead (restitution 0) to perfectly elastic (1).
class VaryingRestitution : public Test
{
public:
    static constexpr int k_ballCount = 7;

    VaryingRestitution()
    {
        CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));

        qxCircleShape circle;
        circle.m_radius = 1.0f;
        qxFixtureDef fd;
        fd.shape = &circle;
        fd.density = 1.0f;
        fd.friction = 0.2f;

        const float restitution[k_ballCount] = {0.0f, 0.1f, 0.3f, 0.5f, 0.75f, 0.9f, 1.0f};
        for (int i = 0; i < k_ballCount; ++i)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(-10.0f + 3.0f * static_cast<float>(i), 20.0f);
            qxBody* body = m_world->CreateBody(&bd);

            fd.restitution = restitution[i];
            body->CreateFixture(&fd);
        }
    }

    static Test* Create() { return new VaryingRestitution; }
};
