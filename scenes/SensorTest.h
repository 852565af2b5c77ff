#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// A sensor circle on the ground: balls pass through it, and while one overlaps it the sensor pulls it
// toward its centre. Begin and end events keep each ball's overlap flag, reached through its user data.
class SensorTest : public Test
{
public:
    static constexpr int k_ballCount = 7;
    static constexpr float k_pull = 100.0f;

    SensorTest()
    {
        qxBody* ground = CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));

        {
            qxCircleShape shape;
            shape.m_radius = 5.0f;
            shape.m_p.Set(0.0f, 10.0f);

            qxFixtureDef fd;
            fd.shape = &shape;
            fd.isSensor = true;
            m_sensor = ground->CreateFixture(&fd);
        }

        {
            qxCircleShape shape;
            shape.m_radius = 1.0f;

            for (int i = 0; i < k_ballCount; ++i)
            {
                qxBodyDef bd;
                bd.type = dynamicBody;
                bd.position.Set(-10.0f + 3.0f * static_cast<float>(i), 20.0f);
                bd.userData = m_touching + i;

                m_touching[i] = false;
                m_bodies[i] = m_world->CreateBody(&bd);
                m_bodies[i]->CreateFixture(&shape, 1.0f);
            }
        }
    }

    static Test* Create() { return new SensorTest; }

    void BeginContact(qxContact* contact) override { MarkTouching(contact, true); }

    void EndContact(qxContact* contact) override { MarkTouching(contact, false); }

    void Step(Settings* settings) override
    {
        Test::Step(settings);

        // Forces are applied after the world step, so they act in the next one.
        for (int i = 0; i < k_ballCount; ++i)
        {
            if (!m_touching[i])
            {
                continue;
            }

            qxBody* ball = m_bodies[i];
            qxBody* ground = m_sensor->GetBody();
            const qxCircleShape* circle = static_cast<const qxCircleShape*>(m_sensor->GetShape());
            qxVec2 center = ground->GetWorldPoint(circle->m_p);
            qxVec2 position = ball->GetPosition();

            qxVec2 d = center - position;
            if (d.LengthSquared() < qx_epsilon * qx_epsilon)
            {
                continue;
            }

            d.Normalize();
            qxVec2 force = k_pull * d;
            ball->ApplyForce(force, position);
        }
    }

    // The other fixture's body user data, when it has any, points at that ball's flag.
    void MarkTouching(qxContact* contact, bool touching)
    {
        qxFixture* fixtureA = contact->GetFixtureA();
        qxFixture* fixtureB = contact->GetFixtureB();

        if (fixtureA == m_sensor)
        {
            SetFlagOf(fixtureB->GetBody(), touching);
        }

        if (fixtureB == m_sensor)
        {
            SetFlagOf(fixtureA->GetBody(), touching);
        }
    }

    static void SetFlagOf(qxBody* body, bool touching)
    {
        void* userData = body->GetUserData();
        if (userData != nullptr)
        {
            *static_cast<bool*>(userData) = touching;
        }
    }

    qxFixture* m_sensor;
    qxBody* m_bodies[k_ballCount];
    bool m_touching[k_ballCount];
};
