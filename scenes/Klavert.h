#pragma once

#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// A six-legged linkage walker: a motorised crank wheel on the chassis drives each leg through soft bars.
class Klavert : public Test
{
public:
    static constexpr int k_pebbleCount = 40;
    // Walker bodies share a negative group so that legs, chassis and wheel pass through each other.
    static constexpr int16 k_walkerGroup = -1;

    Klavert()
    {
        m_offset.Set(0.0f, 8.0f);
        m_motorSpeed = 2.0f;
        m_motorOn = true;
        const qxVec2 pivot(0.0f, 0.8f);

        // Floor and two side walls.
        {
            qxBody* ground = CreateGroundBody(m_world);
            AddGroundEdge(ground, qxVec2(-50.0f, 0.0f), qxVec2(50.0f, 0.0f));
            AddGroundEdge(ground, qxVec2(-50.0f, 0.0f), qxVec2(-50.0f, 10.0f));
            AddGroundEdge(ground, qxVec2(50.0f, 0.0f), qxVec2(50.0f, 10.0f));
        }

        // Pebbles to walk over.
        {
            qxCircleShape pebble;
            pebble.m_radius = 0.25f;
            for (int i = 0; i < k_pebbleCount; ++i)
            {
                qxBodyDef bd;
                bd.type = dynamicBody;
                bd.position.Set(-40.0f + 2.0f * i, 0.5f);
                m_world->CreateBody(&bd)->CreateFixture(&pebble, 1.0f);
            }
        }

        {
            qxPolygonShape box;
            box.SetAsBox(2.5f, 1.0f);
            m_chassis = CreateWalkerBody(pivot + m_offset, 0.0f, &box);
        }

        {
            qxCircleShape circle;
            circle.m_radius = 1.6f;
            m_wheel = CreateWalkerBody(pivot + m_offset, 0.0f, &circle);
        }

        {
            qxRevoluteJointDef jd;
            jd.Initialize(m_wheel, m_chassis, pivot + m_offset);
            jd.collideConnected = false;
            jd.motorSpeed = m_motorSpeed;
            jd.maxMotorTorque = 400.0f;
            jd.enableMotor = m_motorOn;
            m_motorJoint = static_cast<qxRevoluteJoint*>(m_world->CreateJoint(&jd));
        }

        // Each pair of legs hangs from the wheel point below the centre, turned a further 120 degrees from the
        // last pair's: the bars take their local anchors from the wheel's current angle.
        const qxVec2 wheelAnchor = pivot + qxVec2(0.0f, -0.8f);
        CreateLeg(-1.0f, wheelAnchor);
        CreateLeg(1.0f, wheelAnchor);

        m_wheel->SetTransform(m_wheel->GetPosition(), 120.0f * qx_pi / 180.0f);
        CreateLeg(-1.0f, wheelAnchor);
        CreateLeg(1.0f, wheelAnchor);

        m_wheel->SetTransform(m_wheel->GetPosition(), -120.0f * qx_pi / 180.0f);
        CreateLeg(-1.0f, wheelAnchor);
        CreateLeg(1.0f, wheelAnchor);
    }

    static Test* Create() { return new Klavert; }

    void Step(Settings* settings) override
    {
        m_renderer.DrawString(5, m_textY, "Keys: left = a, brake = s, right = d, toggle motor = m");
        m_textY += k_textLineHeight;

        Test::Step(settings);
    }

    std::vector<SceneKey> Keys() const override
    {
        return {{"a", "walk left"}, {"s", "brake"}, {"d", "walk right"}, {"m", "motor on/off"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'a':
            m_motorJoint->SetMotorSpeed(-m_motorSpeed);
            break;
        case 's':
            m_motorJoint->SetMotorSpeed(0.0f);
            break;
        case 'd':
            m_motorJoint->SetMotorSpeed(m_motorSpeed);
            break;
        case 'm':
            m_motorJoint->EnableMotor(!m_motorJoint->IsMotorEnabled());
            break;
        default:
            break;
        }
    }

    // One leg, s = -1 on the left and 1 on the right: a lower and an upper triangle joined by two bars, both
    // tied to the wheel, the upper one hinged on the chassis.
    void CreateLeg(float s, const qxVec2& wheelAnchor)
    {
        const qxVec2 p1(5.4f * s, -6.1f);
        const qxVec2 p2(7.2f * s, -1.2f);
        const qxVec2 p3(4.3f * s, -1.9f);
        const qxVec2 p4(3.1f * s, 0.8f);
        const qxVec2 p5(6.0f * s, 1.5f);
        const qxVec2 p6(2.5f * s, 3.7f);

        // Mirroring flips the winding; keep both triangles counter-clockwise.
        qxPolygonShape poly1, poly2;
        if (s > 0.0f)
        {
            const qxVec2 vertices1[3] = {p1, p2, p3};
            poly1.Set(vertices1, 3);
            const qxVec2 vertices2[3] = {qxVec2(0.0f, 0.0f), p5 - p4, p6 - p4};
            poly2.Set(vertices2, 3);
        }
        else
        {
            const qxVec2 vertices1[3] = {p1, p3, p2};
            poly1.Set(vertices1, 3);
            const qxVec2 vertices2[3] = {qxVec2(0.0f, 0.0f), p6 - p4, p5 - p4};
            poly2.Set(vertices2, 3);
        }

        qxBody* body1 = CreateWalkerBody(m_offset, 10.0f, &poly1);
        qxBody* body2 = CreateWalkerBody(p4 + m_offset, 10.0f, &poly2);

        // Soft bars, so that the linkage does not lock up.
        qxDistanceJointDef djd;
        djd.frequencyHz = 10.0f;
        djd.dampingRatio = 0.5f;

        djd.Initialize(body1, body2, p2 + m_offset, p5 + m_offset);
        m_world->CreateJoint(&djd);

        djd.Initialize(body1, body2, p3 + m_offset, p4 + m_offset);
        m_world->CreateJoint(&djd);

        djd.Initialize(body1, m_wheel, p3 + m_offset, wheelAnchor + m_offset);
        m_world->CreateJoint(&djd);

        djd.Initialize(body2, m_wheel, p6 + m_offset, wheelAnchor + m_offset);
        m_world->CreateJoint(&djd);

        qxRevoluteJointDef rjd;
        rjd.Initialize(body2, m_chassis, p4 + m_offset);
        m_world->CreateJoint(&rjd);
    }

    qxVec2 m_offset;
    qxBody* m_chassis;
    qxBody* m_wheel;
    qxRevoluteJoint* m_motorJoint;
    bool m_motorOn;
    float m_motorSpeed;

private:
    // A dynamic body of the walker with one fixture of density 1 and friction 0.2 in the walker's group.
    qxBody* CreateWalkerBody(const qxVec2& position, float angularDamping, const qxShape* shape)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position = position;
        bd.angularDamping = angularDamping;
        qxBody* body = m_world->CreateBody(&bd);

        qxFixtureDef fd;
        fd.shape = shape;
        fd.density = 1.0f;
        fd.friction = 0.2f;
        fd.filter.groupIndex = k_walkerGroup;
        body->CreateFixture(&fd);
        return body;
    }
};
