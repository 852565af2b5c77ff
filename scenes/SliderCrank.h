#pragma once

#include "engine/joints/qxPrismaticJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/JointToggles.h"
#include "scenes/common/PointJoints.h"
#include "scenes/common/ShapeBodies.h"

// A motor-driven crank pushes a piston up and down a vertical slide, with a loose payload on top.
class SliderCrank : public Test
{
public:
    SliderCrank()
    {
        qxBody* ground = CreateFloorEdge(m_world);

        qxBody* crank = CreateBoxBody(m_world, dynamicBody, qxVec2(0.0f, 7.0f), 0.5f, 2.0f, 2.0f);
        {
            qxRevoluteJointDef rjd;
            rjd.Initialize(ground, crank, qxVec2(0.0f, 5.0f));
            rjd.motorSpeed = qx_pi;
            rjd.maxMotorTorque = 10000.0f;
            rjd.enableMotor = true;
            m_crankHinge = static_cast<qxRevoluteJoint*>(m_world->CreateJoint(&rjd));
        }

        qxBody* follower = CreateBoxBody(m_world, dynamicBody, qxVec2(0.0f, 13.0f), 0.5f, 4.0f, 2.0f);
        CreateRevoluteAt(m_world, crank, follower, qxVec2(0.0f, 9.0f));

        qxBody* piston;
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.fixedRotation = true;
            bd.position.Set(0.0f, 17.0f);
            piston = m_world->CreateBody(&bd);
            qxPolygonShape box;
            box.SetAsBox(1.5f, 1.5f);
            piston->CreateFixture(&box, 2.0f);
        }
        CreateRevoluteAt(m_world, follower, piston, qxVec2(0.0f, 17.0f));
        {
            // With speed 0 the motor only resists sliding: friction.
            qxPrismaticJointDef pjd;
            pjd.Initialize(ground, piston, qxVec2(0.0f, 17.0f), qxVec2(0.0f, 1.0f));
            pjd.maxMotorForce = 1000.0f;
            pjd.enableMotor = true;
            m_pistonSlider = static_cast<qxPrismaticJoint*>(m_world->CreateJoint(&pjd));
        }

        CreateBoxBody(m_world, dynamicBody, qxVec2(0.0f, 23.0f), 1.5f, 1.5f, 2.0f);
    }

    static Test* Create() { return new SliderCrank; }

    std::vector<SceneKey> Keys() const override { return {{"f", "friction on/off"}, {"m", "motor on/off"}}; }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'f':
            ToggleMotor(m_pistonSlider);
            m_pistonSlider->GetBodyB()->SetAwake(true);
            break;
        case 'm':
            ToggleMotor(m_crankHinge);
            m_crankHinge->GetBodyB()->SetAwake(true);
            break;
        default:
            break;
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "Keys: (f) toggle friction, (m) toggle motor");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Motor Torque = %5.0f", m_crankHinge->GetMotorTorque(settings->stepHz));
        m_textY += k_textLineHeight;
    }

    qxRevoluteJoint* m_crankHinge;
    qxPrismaticJoint* m_pistonSlider;
};
