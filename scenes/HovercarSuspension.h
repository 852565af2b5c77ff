#pragma once

#include "scenes/framework/Test.h"

// Keeps the last fixture reported; returning the fraction clips the ray there, so the last is the closest.
class HovercarRayCastClosestCallback : public qxRayCastCallback
{
public:
    float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
    {
        (void)fixture;
        (void)normal;
        m_hit = true;
        m_point = point;
        return fraction;
    }

    bool m_hit = false;
    qxVec2 m_point = qxVec2(0.0f, 0.0f);
};

// A body held above uneven ground by a ray-cast spring instead of wheels.
class kestro_HovercarSuspension : public Test
{
public:
    enum ControlBits
    {
        controlLeft = 1,
        controlRight = 2,
        controlUp = 4,
    };

    static constexpr float k_targetHeight = 3.0f;
    static constexpr float k_springStiffness = 50.0f;
    static constexpr float k_lookAheadTime = 0.25f;

    kestro_HovercarSuspension()
    {
        // Uneven terrain of 121 edges, heights drawn in vertex order.
        {
            qxBodyDef bd;
            qxBody* ground = m_world->CreateBody(&bd);

            qxEdgeShape shape;
            qxFixtureDef fd;
            fd.shape = &shape;
            fd.density = 0.0f;

            qxVec2 previous(-60.0f, 2.0f * rnd_1());
            for (int x = -61; x <= 59; ++x)
            {
                qxVec2 next(static_cast<float>(x), 2.0f * rnd_1());
                shape.Set(previous, next);
                ground->CreateFixture(&fd);
                previous = next;
            }
        }

        // The car.
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.fixedRotation = true;
            bd.position.Set(0.0f, 10.0f);
            m_car = m_world->CreateBody(&bd);

            qxPolygonShape box;
            box.SetAsBox(2.0f, 0.5f);
            qxFixtureDef fd;
            fd.shape = &box;
            fd.density = 1.0f;
            fd.friction = 0.8f;
            m_car->CreateFixture(&fd);
        }

        // Loose boxes, all starting at one point; the solver pushes them apart.
        {
            qxPolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            qxFixtureDef fd;
            fd.shape = &box;
            fd.density = 1.0f;
            fd.friction = 0.8f;
            for (int i = 0; i < 10; ++i)
            {
                qxBodyDef bd;
                bd.type = dynamicBody;
                bd.position.Set(0.0f, 15.0f);
                m_world->CreateBody(&bd)->CreateFixture(&fd);
            }
        }

        m_controlState = 0;
    }

    static Test* Create() { return new kestro_HovercarSuspension; }

    void Step(Settings* settings) override
    {
        qxVec2 rayStart = m_car->GetWorldPoint(qxVec2(0.0f, -0.5f));
        qxVec2 rayEnd = m_car->GetWorldPoint(qxVec2(0.0f, -5.0f));

        // The ray, in white, under the world's own drawing.
        m_renderer.DrawSegment(rayStart, rayEnd, qxColor(1.0f, 1.0f, 1.0f));

        HovercarRayCastClosestCallback callback;
        m_world->RayCast(&callback, rayStart, rayEnd);

        // The largest float marks "nothing below within range".
        float distanceAboveGround = qx_maxFloat;
        if (callback.m_hit)
        {
            distanceAboveGround = (callback.m_point - rayStart).Length();

            if (distanceAboveGround < k_targetHeight)
            {
                // Spring toward where the car will be a quarter of a second from now, which damps it.
                distanceAboveGround += k_lookAheadTime * m_car->GetLinearVelocity().y;

                float springForce = (k_targetHeight - distanceAboveGround) * k_springStiffness;
                m_car->ApplyForce(qxVec2(0.0f, springForce), m_car->GetWorldCenter());

                // Cancel gravity while within range.
                m_car->ApplyForce(m_car->GetMass() * -m_world->GetGravity(), m_car->GetWorldCenter());
            }
        }

        qxVec2 velocity = m_car->GetLinearVelocity();
        qxVec2 force(0.0f, 0.0f);
        switch (m_controlState & (controlLeft | controlRight))
        {
        case controlLeft:
            if (velocity.x > -10.0f)
            {
                force.x = -50.0f;
            }
            break;
        case controlRight:
            if (velocity.x < 10.0f)
            {
                force.x = 50.0f;
            }
            break;
        default:
            break;
        }
        if ((m_controlState & controlUp) != 0 && velocity.y < 10.0f)
        {
            force.y = 100.0f;
        }
        m_car->ApplyForce(force, m_car->GetWorldCenter());

        Test::Step(settings);

        m_renderer.DrawString(5, m_textY, "Press a/d to move left/right, w to fly upwards");
        m_textY += k_textLineHeight;
        if (distanceAboveGround == qx_maxFloat)
        {
            m_renderer.DrawString(5, m_textY, "Distance above ground: (out of range)");
        }
        else
        {
            m_renderer.DrawString(5, m_textY, "Distance above ground: %.3f", distanceAboveGround);
        }
        m_textY += k_textLineHeight;
    }

    std::vector<SceneKey> Keys() const override { return {{"ad", "move left, right"}, {"w", "fly upwards"}}; }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'a':
            m_controlState |= controlLeft;
            break;
        case 'd':
            m_controlState |= controlRight;
            break;
        case 'w':
            m_controlState |= controlUp;
            break;
        default:
            break;
        }
    }

    void KeyboardUp(unsigned char key) override
    {
        switch (key)
        {
        case 'a':
            m_controlState &= ~controlLeft;
            break;
        case 'd':
            m_controlState &= ~controlRight;
            break;
        case 'w':
            m_controlState &= ~controlUp;
            break;
        default:
            break;
        }
    }

    qxBody* m_car;
    int m_controlState;
};
