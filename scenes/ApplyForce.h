#pragma once

#include "engine/joints/qxFrictionJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/ShipTriangles.h"

#include <cmath>

// A ship steered by a thrust force and torques in a walled room seen from above; the boxes drag on the floor
// through friction joints.
class ApplyForce : public Test
{
public:
    static constexpr int k_boxCount = 10;
    // The weight the boxes would have standing up, which the floor's friction resists.
    static constexpr float k_tableGravity = 10.0f;

    ApplyForce()
    {
        m_world->SetGravity(qxVec2(0.0f, 0.0f));

        qxBody* walls = nullptr;
        {
            qxBodyDef bd;
            bd.position.Set(0.0f, 20.0f);
            walls = m_world->CreateBody(&bd);

            qxEdgeShape shape;
            qxFixtureDef fd;
            fd.shape = &shape;
            fd.density = 0.0f;
            fd.friction = 0.2f;
            fd.restitution = 0.4f;

            const qxVec2 ends[4][2] = {
                {qxVec2(-20.0f, -20.0f), qxVec2(-20.0f, 20.0f)},
                {qxVec2(20.0f, -20.0f), qxVec2(20.0f, 20.0f)},
                {qxVec2(-20.0f, 20.0f), qxVec2(20.0f, 20.0f)},
                {qxVec2(-20.0f, -20.0f), qxVec2(20.0f, -20.0f)},
            };
            for (const auto& wall : ends)
            {
                shape.Set(wall[0], wall[1]);
                walls->CreateFixture(&fd);
            }
        }

        {
            qxPolygonShape right;
            qxPolygonShape left;
            SetShipTriangles(&right, &left);

            qxFixtureDef rightDef;
            rightDef.shape = &right;
            rightDef.density = 4.0f;
            rightDef.friction = 0.2f;

            qxFixtureDef leftDef;
            leftDef.shape = &left;
            leftDef.density = 2.0f;
            leftDef.friction = 0.2f;

            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.angularDamping = 5.0f;
            bd.linearDamping = 0.1f;
            bd.position.Set(0.0f, 2.0f);
            bd.angle = qx_pi;
            bd.allowSleep = false;
            m_ship = m_world->CreateBody(&bd);
            m_ship->CreateFixture(&rightDef);
            m_ship->CreateFixture(&leftDef);
        }

        {
            qxPolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            qxFixtureDef fd;
            fd.shape = &box;
            fd.density = 1.0f;
            fd.friction = 0.3f;

            for (int i = 0; i < k_boxCount; ++i)
            {
                qxBodyDef bd;
                bd.type = dynamicBody;
                bd.position.Set(0.0f, 5.0f + 1.54f * static_cast<float>(i));
                qxBody* body = m_world->CreateBody(&bd);
                body->CreateFixture(&fd);

                // The radius of gyration about the body origin.
                const float inertia = body->GetInertia();
                const float mass = body->GetMass();
                const float radius = sqrtf(2.0f * inertia / mass);

                qxFrictionJointDef jd;
                jd.localAnchorA.SetZero();
                jd.localAnchorB.SetZero();
                jd.bodyA = walls;
                jd.bodyB = body;
                jd.collideConnected = true;
                jd.maxForce = mass * k_tableGravity;
                jd.maxTorque = mass * radius * k_tableGravity;
                m_world->CreateJoint(&jd);
            }
        }
    }

    static Test* Create() { return new ApplyForce; }

    std::vector<SceneKey> Keys() const override { return {{"w", "thrust"}, {"a", "turn left"}, {"d", "turn right"}}; }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'w':
        {
            qxVec2 f = m_ship->GetWorldVector(qxVec2(0.0f, -200.0f));
            qxVec2 p = m_ship->GetWorldPoint(qxVec2(0.0f, 2.0f));
            m_ship->ApplyForce(f, p);
            break;
        }
        case 'a':
            m_ship->ApplyTorque(50.0f);
            break;
        case 'd':
            m_ship->ApplyTorque(-50.0f);
            break;
        default:
            break;
        }
    }

    qxBody* m_ship;
};
