#pragma once

#include "engine/joints/qxPulleyJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/ShapeBodies.h"

// Two boxes hung from two wheels by one rope with a block and tackle of ratio 1.5 on one side.
class Pulleys : public Test
{
public:
    static constexpr float k_boxY = 16.0f;
    static constexpr float k_ropeLength = 12.0f;
    static constexpr float k_halfWidth = 1.0f;
    static constexpr float k_halfHeight = 2.0f;
    static constexpr float k_ratio = 1.5f;

    Pulleys()
    {
        const float y = k_boxY;
        const float wheelY = y + k_halfHeight + k_ropeLength;

        // The wheels, drawn only; nothing stands on the floor because there is none.
        {
            qxBodyDef bd;
            qxBody* ground = m_world->CreateBody(&bd);
            qxCircleShape wheel;
            wheel.m_radius = 2.0f;
            wheel.m_p.Set(-10.0f, wheelY);
            ground->CreateFixture(&wheel, 0.0f);
            wheel.m_p.Set(10.0f, wheelY);
            ground->CreateFixture(&wheel, 0.0f);
        }

        qxBody* boxA = CreateBoxBody(m_world, dynamicBody, qxVec2(-10.0f, y), k_halfWidth, k_halfHeight, 5.0f);
        qxBody* boxB = CreateBoxBody(m_world, dynamicBody, qxVec2(10.0f, y), k_halfWidth, k_halfHeight, 5.0f);

        qxPulleyJointDef pulleyDef;
        pulleyDef.Initialize(boxA, boxB, qxVec2(-10.0f, wheelY), qxVec2(10.0f, wheelY),
                             qxVec2(-10.0f, y + k_halfHeight), qxVec2(10.0f, y + k_halfHeight), k_ratio);
        m_pulley = static_cast<qxPulleyJoint*>(m_world->CreateJoint(&pulleyDef));
    }

    static Test* Create() { return new Pulleys; }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        const float ratio = m_pulley->GetRatio();
        const float length = m_pulley->GetCurrentLengthA() + ratio * m_pulley->GetCurrentLengthB();
        m_renderer.DrawString(5, m_textY, "L1 + %4.2f * L2 = %4.2f", ratio, length);
        m_textY += k_textLineHeight;
    }

    qxPulleyJoint* m_pulley;
};
