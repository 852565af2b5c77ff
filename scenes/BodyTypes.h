#pragma once

#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "scenes/framework/Test.h"

// A platform on a slider, switched by key between dynamic, static and a kinematic shuttle.
class BodyTypes : public Test
{
public:
    static constexpr float k_shuttleBound = 10.0f;

    BodyTypes()
    {
        qxBody* ground = nullptr;
        {
            qxBodyDef bd;
            ground = m_world->CreateBody(&bd);

            qxEdgeShape shape;
            shape.Set(qxVec2(-20.0f, 0.0f), qxVec2(20.0f, 0.0f));
            qxFixtureDef fd;
            fd.shape = &shape;
            ground->CreateFixture(&fd);
        }

        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.0f, 3.0f);
            m_attachment = m_world->CreateBody(&bd);

            qxPolygonShape shape;
            shape.SetAsBox(0.5f, 2.0f);
            m_attachment->CreateFixture(&shape, 2.0f);
        }

        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(-4.0f, 5.0f);
            m_platform = m_world->CreateBody(&bd);

            // Turned a quarter so that it lies level to the right of the hinge.
            qxPolygonShape shape;
            shape.SetAsBox(0.5f, 4.0f, qxVec2(4.0f, 0.0f), 0.5f * qx_pi);
            qxFixtureDef fd;
            fd.shape = &shape;
            fd.friction = 0.6f;
            fd.density = 2.0f;
            m_platform->CreateFixture(&fd);

            qxRevoluteJointDef rjd;
            rjd.Initialize(m_attachment, m_platform, qxVec2(0.0f, 5.0f));
            rjd.maxMotorTorque = 50.0f;
            rjd.enableMotor = true;
            m_world->CreateJoint(&rjd);

            qxPrismaticJointDef pjd;
            pjd.Initialize(ground, m_platform, qxVec2(0.0f, 5.0f), qxVec2(1.0f, 0.0f));
            pjd.maxMotorForce = 1000.0f;
            pjd.enableMotor = true;
            pjd.lowerTranslation = -10.0f;
            pjd.upperTranslation = 10.0f;
            pjd.enableLimit = true;
            m_world->CreateJoint(&pjd);

            m_platformSpeed = 3.0f;
        }

        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.0f, 8.0f);
            qxBody* body = m_world->CreateBody(&bd);

            qxPolygonShape shape;
            shape.SetAsBox(0.75f, 0.75f);
            qxFixtureDef fd;
            fd.shape = &shape;
            fd.friction = 0.6f;
            fd.density = 2.0f;
            body->CreateFixture(&fd);
        }
    }

    static Test* Create() { return new BodyTypes; }

    std::vector<SceneKey> Keys() const override
    {
        return {{"d", "platform dynamic"}, {"s", "platform static"}, {"k", "platform kinematic"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'd':
            m_platform->SetType(dynamicBody);
            break;
        case 's':
            m_platform->SetType(staticBody);
            break;
        case 'k':
            m_platform->SetType(kinematicBody);
            m_platform->SetLinearVelocity(qxVec2(-m_platformSpeed, 0.0f));
            m_platform->SetAngularVelocity(0.0f);
            break;
        default:
            break;
        }
    }

    void Step(Settings* settings) override
    {
        // The kinematic shuttle turns round once it has passed a bound moving outward.
        if (m_platform->GetType() == kinematicBody)
        {
            qxVec2 p = m_platform->GetPosition();
            qxVec2 v = m_platform->GetLinearVelocity();
            if ((p.x < -k_shuttleBound && v.x < 0.0f) || (p.x > k_shuttleBound && v.x > 0.0f))
            {
                v.x = -v.x;
                m_platform->SetLinearVelocity(v);
            }
        }

        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "Keys: (d) dynamic, (s) static, (k) kinematic");
        m_textY += k_textLineHeight;
    }

    qxBody* m_attachment;
    qxBody* m_platform;
    float m_platformSpeed;
};
