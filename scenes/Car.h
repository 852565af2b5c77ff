#pragma once

#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxWheelJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// A car on sprung wheel joints, rear-wheel drive, over a long track: bumps, a teeter, a bridge, a stack of
// boxes and a jump. The view follows the car along x.
class Car : public Test
{
public:
    static constexpr int k_bumpCount = 10;
    static constexpr int k_plankCount = 20;
    static constexpr int k_boxCount = 5;

    Car()
    {
        m_hz = 4.0f;
        m_zeta = 0.7f;
        m_speed = 50.0f;

        qxBody* track = CreateTrack();
        CreateTeeter(track);
        CreateBridge(track);
        CreateBoxStack();
        CreateCar();
    }

    static Test* Create() { return new Car; }

    void Step(Settings* settings) override
    {
        m_renderer.DrawString(5, m_textY, "Keys: left = a, brake = s, right = d, hz down = q, hz up = e");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "frequency = %g hz, damping ratio = %g", m_hz, m_zeta);
        m_textY += k_textLineHeight;

        settings->cameraCenter.x = m_car->GetPosition().x;
        Test::Step(settings);
    }

    std::vector<SceneKey> Keys() const override
    {
        return {{"a", "drive left"},
                {"s", "brake"},
                {"d", "drive right"},
                {"q", "suspension frequency down"},
                {"e", "suspension frequency up"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'a':
            m_spring1->SetMotorSpeed(m_speed);
            break;
        case 's':
            m_spring1->SetMotorSpeed(0.0f);
            break;
        case 'd':
            m_spring1->SetMotorSpeed(-m_speed);
            break;
        case 'q':
            m_hz = qxMax(m_hz - 1.0f, 0.0f);
            SetSpringFrequency();
            break;
        case 'e':
            m_hz += 1.0f;
            SetSpringFrequency();
            break;
        default:
            break;
        }
    }

    qxBody* m_car;
    qxBody* m_wheel1;
    qxBody* m_wheel2;
    float m_hz;
    float m_zeta;
    float m_speed;
    qxWheelJoint* m_spring1;
    qxWheelJoint* m_spring2;

private:
    qxBody* CreateTrack()
    {
        qxBody* track = CreateGroundBody(m_world);

        qxEdgeShape shape;
        qxFixtureDef fd;
        fd.shape = &shape;
        fd.density = 0.0f;
        fd.friction = 0.6f;

        shape.Set(qxVec2(-20.0f, 0.0f), qxVec2(20.0f, 0.0f));
        track->CreateFixture(&fd);

        const float hs[k_bumpCount] = {0.25f, 1.0f, 4.0f, 0.0f, 0.0f, -1.0f, -2.0f, -2.0f, -1.25f, 0.0f};
        float x = 20.0f;
        float y1 = 0.0f;
        const float dx = 5.0f;
        for (int run = 0; run < 2; ++run)
        {
            for (int i = 0; i < k_bumpCount; ++i)
            {
                float y2 = hs[i];
                shape.Set(qxVec2(x, y1), qxVec2(x + dx, y2));
                track->CreateFixture(&fd);
                y1 = y2;
                x += dx;
            }
        }

        // The bridge spans the gap from 160 to 200; a jump ramp and an end wall follow.
        const qxVec2 pieces[][2] = {
            {qxVec2(120.0f, 0.0f), qxVec2(160.0f, 0.0f)},  {qxVec2(200.0f, 0.0f), qxVec2(240.0f, 0.0f)},
            {qxVec2(240.0f, 0.0f), qxVec2(250.0f, 5.0f)},  {qxVec2(260.0f, 0.0f), qxVec2(300.0f, 0.0f)},
            {qxVec2(300.0f, 0.0f), qxVec2(300.0f, 20.0f)},
        };
        for (const auto& piece : pieces)
        {
            shape.Set(piece[0], piece[1]);
            track->CreateFixture(&fd);
        }
        return track;
    }

    void CreateTeeter(qxBody* track)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(140.0f, 1.0f);
        qxBody* teeter = m_world->CreateBody(&bd);

        qxPolygonShape box;
        box.SetAsBox(10.0f, 0.25f);
        teeter->CreateFixture(&box, 1.0f);

        qxRevoluteJointDef jd;
        jd.Initialize(track, teeter, teeter->GetPosition());
        jd.lowerAngle = -8.0f * qx_pi / 180.0f;
        jd.upperAngle = 8.0f * qx_pi / 180.0f;
        jd.enableLimit = true;
        m_world->CreateJoint(&jd);

        teeter->ApplyAngularImpulse(100.0f);
    }

    void CreateBridge(qxBody* track)
    {
        qxPolygonShape plank;
        plank.SetAsBox(1.0f, 0.125f);

        qxFixtureDef fd;
        fd.shape = &plank;
        fd.density = 1.0f;
        fd.friction = 0.6f;

        qxRevoluteJointDef jd;
        qxBody* previous = track;
        for (int i = 0; i < k_plankCount; ++i)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(161.0f + 2.0f * i, -0.125f);
            qxBody* body = m_world->CreateBody(&bd);
            body->CreateFixture(&fd);

            jd.Initialize(previous, body, qxVec2(160.0f + 2.0f * i, -0.125f));
            m_world->CreateJoint(&jd);
            previous = body;
        }

        jd.Initialize(previous, track, qxVec2(160.0f + 2.0f * k_plankCount, -0.125f));
        m_world->CreateJoint(&jd);
    }

    void CreateBoxStack()
    {
        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        for (int i = 0; i < k_boxCount; ++i)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(230.0f, 0.5f + i);
            m_world->CreateBody(&bd)->CreateFixture(&box, 0.5f);
        }
    }

    void CreateCar()
    {
        qxPolygonShape chassis;
        const qxVec2 vertices[6] = {qxVec2(-1.5f, -0.5f), qxVec2(1.5f, -0.5f),  qxVec2(1.5f, 0.0f),
                                    qxVec2(0.0f, 0.9f),   qxVec2(-1.15f, 0.9f), qxVec2(-1.5f, 0.2f)};
        chassis.Set(vertices, 6);

        qxCircleShape circle;
        circle.m_radius = 0.4f;

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(0.0f, 1.0f);
        m_car = m_world->CreateBody(&bd);
        m_car->CreateFixture(&chassis, 1.0f);

        qxFixtureDef fd;
        fd.shape = &circle;
        fd.density = 1.0f;
        fd.friction = 0.9f;

        bd.position.Set(-1.0f, 0.35f);
        m_wheel1 = m_world->CreateBody(&bd);
        m_wheel1->CreateFixture(&fd);

        bd.position.Set(1.0f, 0.4f);
        m_wheel2 = m_world->CreateBody(&bd);
        m_wheel2->CreateFixture(&fd);

        m_spring1 = CreateSuspension(m_wheel1, 20.0f, true);
        m_spring2 = CreateSuspension(m_wheel2, 10.0f, false);
    }

    // A vertical sprung axle from the car body to the wheel, with the wheel's drive motor standing still.
    qxWheelJoint* CreateSuspension(qxBody* wheel, float maxMotorTorque, bool enableMotor)
    {
        qxWheelJointDef jd;
        jd.Initialize(m_car, wheel, wheel->GetPosition(), qxVec2(0.0f, 1.0f));
        jd.motorSpeed = 0.0f;
        jd.maxMotorTorque = maxMotorTorque;
        jd.enableMotor = enableMotor;
        jd.frequencyHz = m_hz;
        jd.dampingRatio = m_zeta;
        return static_cast<qxWheelJoint*>(m_world->CreateJoint(&jd));
    }

    void SetSpringFrequency()
    {
        m_spring1->SetSpringFrequencyHz(m_hz);
        m_spring2->SetSpringFrequencyHz(m_hz);
    }
};
