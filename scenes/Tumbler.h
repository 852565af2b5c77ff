#pragma once

#include "engine/joints/qxRevoluteJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/ShapeBodies.h"

// A slowly turning square drum that fills with small boxes, one per frame.
class Tumbler : public Test
{
public:
    static constexpr int k_debrisLimit = 800;

    Tumbler()
    {
        qxBody* hinge = nullptr;
        {
            qxBodyDef bd;
            hinge = m_world->CreateBody(&bd);
        }

        qxBody* drum = nullptr;
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.allowSleep = false;
            bd.position.Set(0.0f, 10.0f);
            drum = m_world->CreateBody(&bd);

            qxPolygonShape side;
            side.SetAsBox(0.5f, 10.0f, qxVec2(10.0f, 0.0f), 0.0f);
            drum->CreateFixture(&side, 5.0f);
            side.SetAsBox(0.5f, 10.0f, qxVec2(-10.0f, 0.0f), 0.0f);
            drum->CreateFixture(&side, 5.0f);
            side.SetAsBox(10.0f, 0.5f, qxVec2(0.0f, 10.0f), 0.0f);
            drum->CreateFixture(&side, 5.0f);
            side.SetAsBox(10.0f, 0.5f, qxVec2(0.0f, -10.0f), 0.0f);
            drum->CreateFixture(&side, 5.0f);
        }

        qxRevoluteJointDef jd;
        jd.bodyA = hinge;
        jd.bodyB = drum;
        jd.localAnchorA.Set(0.0f, 10.0f);
        jd.localAnchorB.Set(0.0f, 0.0f);
        jd.referenceAngle = 0.0f;
        jd.motorSpeed = 0.05f * qx_pi;
        jd.maxMotorTorque = 1.0e8f;
        jd.enableMotor = true;
        m_drumJoint = static_cast<qxRevoluteJoint*>(m_world->CreateJoint(&jd));

        m_debrisCount = 0;
    }

    static Test* Create() { return new Tumbler; }

    void Step(Settings* settings) override
    {
        Test::Step(settings);

        // Also while paused: the frame still comes here with a zero time step.
        if (m_debrisCount < k_debrisLimit)
        {
            CreateBoxBody(m_world, dynamicBody, qxVec2(0.0f, 10.0f), 0.125f, 0.125f, 1.0f);
            ++m_debrisCount;
        }
    }

    qxRevoluteJoint* m_drumJoint;
    int32 m_debrisCount;
};
