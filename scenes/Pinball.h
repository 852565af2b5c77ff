#pragma once

#include "engine/joints/qxRevoluteJoint.h"
#include "scenes/framework/Test.h"

// Two motor-driven flippers inside a closed table, and a bullet ball.
class Pinball : public Test
{
public:
    Pinball()
    {
        qxBody* table;
        {
            qxBodyDef bd;
            table = m_world->CreateBody(&bd);
            const qxVec2 vertices[5] = {qxVec2(0.0f, -2.0f), qxVec2(8.0f, 6.0f), qxVec2(8.0f, 20.0f),
                                        qxVec2(-8.0f, 20.0f), qxVec2(-8.0f, 6.0f)};
            qxChainShape loop;
            loop.CreateLoop(vertices, 5);
            table->CreateFixture(&loop, 0.0f);
        }

        {
            const qxVec2 leftPosition(-2.0f, 0.0f);
            const qxVec2 rightPosition(2.0f, 0.0f);

            qxBodyDef bd;
            bd.type = dynamicBody;
            qxPolygonShape flipper;
            flipper.SetAsBox(1.75f, 0.1f);
            bd.position = leftPosition;
            qxBody* left = m_world->CreateBody(&bd);
            left->CreateFixture(&flipper, 1.0f);
            bd.position = rightPosition;
            qxBody* right = m_world->CreateBody(&bd);
            right->CreateFixture(&flipper, 1.0f);

            qxRevoluteJointDef jd;
            jd.bodyA = table;
            jd.localAnchorB.SetZero();
            jd.referenceAngle = 0.0f;
            jd.enableMotor = true;
            jd.maxMotorTorque = 1000.0f;
            jd.motorSpeed = 0.0f;
            jd.enableLimit = true;

            // -30 to +5 degrees on the left, mirrored on the right.
            jd.bodyB = left;
            jd.localAnchorA = leftPosition;
            jd.lowerAngle = -0.5235988f;
            jd.upperAngle = 0.08726647f;
            m_leftJoint = static_cast<qxRevoluteJoint*>(m_world->CreateJoint(&jd));

            jd.bodyB = right;
            jd.localAnchorA = rightPosition;
            jd.lowerAngle = -0.08726647f;
            jd.upperAngle = 0.5235988f;
            m_rightJoint = static_cast<qxRevoluteJoint*>(m_world->CreateJoint(&jd));
        }

        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(1.0f, 15.0f);
            bd.bullet = true;
            m_ball = m_world->CreateBody(&bd);
            qxCircleShape ball;
            ball.m_radius = 0.2f;
            m_ball->CreateFixture(&ball, 1.0f);
        }

        m_button = false;
    }

    static Test* Create() { return new Pinball; }

    void Step(Settings* settings) override
    {
        // Driven every step, so a held key keeps the flippers up against their limits.
        if (m_button)
        {
            m_leftJoint->SetMotorSpeed(20.0f);
            m_rightJoint->SetMotorSpeed(-20.0f);
        }
        else
        {
            m_leftJoint->SetMotorSpeed(-10.0f);
            m_rightJoint->SetMotorSpeed(10.0f);
        }

        Test::Step(settings);

        m_renderer.DrawString(5, m_textY, "Press 'a' to control the flippers");
        m_textY += k_textLineHeight;
    }

    std::vector<SceneKey> Keys() const override { return {{"aA", "flippers (hold)"}}; }

    void Keyboard(unsigned char key) override
    {
        if (key == 'a' || key == 'A')
        {
            m_button = true;
        }
    }

    void KeyboardUp(unsigned char key) override
    {
        if (key == 'a' || key == 'A')
        {
            m_button = false;
        }
    }

    qxRevoluteJoint* m_leftJoint;
    qxRevoluteJoint* m_rightJoint;
    qxBody* m_ball;
    bool m_button;
};
