#pragma once

#include "engine/joints/qxRevoluteJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"
#include "scenes/common/JointToggles.h"
#include "scenes/common/ShapeBodies.h"

// A fast-spinning ball on a limited hinge that may hit its own ground, a big ball, and a hinged platform
// that a falling sliver lands on.
class Revolute : public Test
{
public:
    Revolute()
    {
        qxBody* ground = CreateFloorEdge(m_world);

        {
            qxCircleShape circle;
            circle.m_radius = 0.5f;
            qxBody* ball = CreateShapeBody(m_world, dynamicBody, qxVec2(-10.0f, 20.0f), circle, 5.0f);

            const float w = 100.0f;
            ball->SetAngularVelocity(w);
            ball->SetLinearVelocity(qxVec2(-8.0f * w, 0.0f));

            qxRevoluteJointDef rjd;
            rjd.Initialize(ground, ball, qxVec2(-10.0f, 12.0f));
            rjd.motorSpeed = qx_pi;
            rjd.maxMotorTorque = 10000.0f;
            rjd.enableMotor = false;
            rjd.lowerAngle = -0.25f * qx_pi;
            rjd.upperAngle = 0.5f * qx_pi;
            rjd.enableLimit = true;
            rjd.collideConnected = true;
            m_hinge = static_cast<qxRevoluteJoint*>(m_world->CreateJoint(&rjd));
        }

        {
            qxCircleShape circle;
            circle.m_radius = 3.0f;
            qxFixtureDef fd;
            fd.shape = &circle;
            fd.density = 5.0f;
            fd.friction = 0.2f;
            fd.filter.categoryBits = 0x0001;
            fd.filter.maskBits = 0x0001;
            fd.filter.groupIndex = 0;

            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(5.0f, 30.0f);
            m_bigBall = m_world->CreateBody(&bd);
            m_bigBall->CreateFixture(&fd);
        }

        {
            // Hinged at its right end, it swings down by up to 45 degrees.
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(20.0f, 10.0f);
            bd.bullet = true;
            qxBody* platform = m_world->CreateBody(&bd);
            qxPolygonShape box;
            box.SetAsBox(10.0f, 0.2f, qxVec2(-10.0f, 0.0f), 0.0f);
            platform->CreateFixture(&box, 2.0f);

            qxRevoluteJointDef rjd;
            rjd.Initialize(ground, platform, qxVec2(20.0f, 10.0f));
            rjd.lowerAngle = -0.25f * qx_pi;
            rjd.upperAngle = 0.0f;
            rjd.enableLimit = true;
            m_world->CreateJoint(&rjd);
        }

        {
            const qxVec2 vertices[3] = {qxVec2(17.63f, 36.31f), qxVec2(17.52f, 36.69f), qxVec2(17.19f, 36.36f)};
            qxPolygonShape sliver;
            sliver.Set(vertices, 3);
            qxFixtureDef fd;
            fd.shape = &sliver;
            fd.density = 1.0f;
            fd.friction = 0.2f;

            qxBodyDef bd;
            bd.type = dynamicBody;
            m_world->CreateBody(&bd)->CreateFixture(&fd);
        }
    }

    static Test* Create() { return new Revolute; }

    std::vector<SceneKey> Keys() const override { return {{"l", "limits on/off"}, {"m", "motor on/off"}}; }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'l':
            ToggleLimit(m_hinge);
            break;
        case 'm':
            ToggleMotor(m_hinge);
            break;
        default:
            break;
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "Keys: (l) limits, (m) motor");
        m_textY += k_textLineHeight;
    }

    qxBody* m_bigBall;
    qxRevoluteJoint* m_hinge;
};
