#pragma once

#include "engine/joints/qxPrismaticJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/JointToggles.h"

// A box on a slanted, limited slide, driven by a motor.
class Prismatic : public Test
{
public:
    Prismatic()
    {
        qxBody* ground = CreateFloorEdge(m_world);

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(-10.0f, 10.0f);
        bd.angle = 0.5f * qx_pi;
        bd.allowSleep = false;
        qxBody* body = m_world->CreateBody(&bd);
        qxPolygonShape box;
        box.SetAsBox(2.0f, 0.5f);
        body->CreateFixture(&box, 5.0f);

        qxVec2 axis(2.0f, 1.0f);
        axis.Normalize();
        qxPrismaticJointDef pjd;
        pjd.Initialize(ground, body, qxVec2(0.0f, 0.0f), axis);
        pjd.motorSpeed = 10.0f;
        pjd.maxMotorForce = 10000.0f;
        pjd.enableMotor = true;
        pjd.lowerTranslation = 0.0f;
        pjd.upperTranslation = 20.0f;
        pjd.enableLimit = true;
        m_slider = static_cast<qxPrismaticJoint*>(m_world->CreateJoint(&pjd));
    }

    static Test* Create() { return new Prismatic; }

    std::vector<SceneKey> Keys() const override
    {
        return {{"l", "limits on/off"}, {"m", "motor on/off"}, {"s", "motor direction"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'l':
            ToggleLimit(m_slider);
            break;
        case 'm':
            ToggleMotor(m_slider);
            break;
        case 's':
            m_slider->SetMotorSpeed(-m_slider->GetMotorSpeed());
            break;
        default:
            break;
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "Keys: (l) limits, (m) motors, (s) speed");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Motor Force = %4.0f", m_slider->GetMotorForce(settings->stepHz));
        m_textY += k_textLineHeight;
    }

    qxPrismaticJoint* m_slider;
};
