#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/BoxRoom.h"

#include <cmath>

// A moving surface: a fixture whose user data points at one of these carries what it touches along
// when the contact direction, in the fixture's body frame, lies strictly between the two angles.
struct ConveyorSegment
{
    float minAngle;
    float maxAngle;
    float surfaceSpeed;
};

// Fixtures whose surfaces move, made by setting each contact's tangent speed in pre-solve.
class kestro_Conveyors : public Test
{
public:
    kestro_Conveyors()
    {
        qxPolygonShape trapezoid;
        {
            qxVec2 vertices[4] = {qxVec2(-2.4f, -2.0f), qxVec2(2.4f, -2.0f), qxVec2(2.0f, 2.0f), qxVec2(-2.0f, 2.0f)};
            trapezoid.Set(vertices, 4);
        }
        qxCircleShape circle;
        circle.m_radius = 2.0f;

        qxFixtureDef fd;
        fd.density = 1.0f;
        fd.friction = 0.8f;
        fd.restitution = 0.0f;

        // Within 45 degrees of straight down in the body frame; still until a key is pressed.
        m_circleConveyor = {-3.0f * qx_pi / 4.0f, -qx_pi / 4.0f, 0.0f};
        m_polygonConveyor = {-3.0f * qx_pi / 4.0f, -qx_pi / 4.0f, 0.0f};
        // Every direction but exactly along -x.
        m_upperChainConveyor = {-qx_pi, qx_pi, 6.0f};
        m_lowerChainConveyor = {-qx_pi, qx_pi, -4.0f};

        // Never sleeping; the circle keeps its frame aligned with the world so that its "down" is down.
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(-5.0f, 10.0f);
            bd.allowSleep = false;
            bd.fixedRotation = true;
            m_circleBody = m_world->CreateBody(&bd);
            fd.shape = &circle;
            fd.userData = &m_circleConveyor;
            m_circleBody->CreateFixture(&fd);
        }
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(5.0f, 10.0f);
            bd.allowSleep = false;
            qxBody* body = m_world->CreateBody(&bd);
            fd.shape = &trapezoid;
            fd.userData = &m_polygonConveyor;
            body->CreateFixture(&fd);
        }

        // A closed room: floor, ceiling and two walls.
        qxBodyDef roomDef;
        qxBody* room = m_world->CreateBody(&roomDef);
        fd.userData = nullptr;
        AddBoxRoom(room, fd, 20.0f);

        // Two wavy belts on the room's body.
        {
            const int count = 30;
            qxVec2 upper[count];
            qxVec2 lower[count];
            for (int i = 0; i < count; ++i)
            {
                float x = static_cast<float>(i - 19);
                upper[i].Set(x, 30.0f + 0.5f * qxSin(x));
                lower[i] = upper[i] + qxVec2(10.0f, -10.0f);
            }

            qxFixtureDef beltDef;
            beltDef.density = 0.0f;
            beltDef.friction = 0.9f;

            qxChainShape upperChain;
            upperChain.CreateChain(upper, count);
            beltDef.shape = &upperChain;
            beltDef.userData = &m_upperChainConveyor;
            room->CreateFixture(&beltDef);

            qxChainShape lowerChain;
            lowerChain.CreateChain(lower, count);
            beltDef.shape = &lowerChain;
            beltDef.userData = &m_lowerChainConveyor;
            room->CreateFixture(&beltDef);
        }

        // Boxes that fall onto the upper belt.
        {
            qxPolygonShape box;
            box.SetAsBox(0.4f, 0.5f);
            qxFixtureDef boxDef;
            boxDef.shape = &box;
            boxDef.density = 3.0f;
            boxDef.friction = 0.9f;
            for (int i = 0; i < 25; ++i)
            {
                qxBodyDef bd;
                bd.type = dynamicBody;
                bd.position.Set(fmodf(static_cast<float>(i), 5.0f) - 18.5f, static_cast<float>(i) / 6.0f + 32.5f);
                m_world->CreateBody(&bd)->CreateFixture(&boxDef);
            }
        }
    }

    static Test* Create() { return new kestro_Conveyors; }

    // Replaces the harness's recording: this scene records no contact points.
    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override
    {
        (void)oldManifold;
        qxFixture* fixtureA = contact->GetFixtureA();
        qxFixture* fixtureB = contact->GetFixtureB();

        qxWorldManifold worldManifold;
        worldManifold.normal = qxVec2(0.0f, 0.0f);
        contact->GetWorldManifold(&worldManifold);

        float tangentSpeed = 0.0f;
        // Each fixture tests the direction pointing out of its own surface toward the other.
        if (fixtureA->GetUserData() != nullptr)
        {
            const ConveyorSegment* segment = static_cast<const ConveyorSegment*>(fixtureA->GetUserData());
            tangentSpeed += SurfaceSpeed(*segment, fixtureA->GetBody()->GetLocalVector(worldManifold.normal));
        }
        if (fixtureB->GetUserData() != nullptr)
        {
            const ConveyorSegment* segment = static_cast<const ConveyorSegment*>(fixtureB->GetUserData());
            tangentSpeed += SurfaceSpeed(*segment, fixtureB->GetBody()->GetLocalVector(-worldManifold.normal));
        }
        contact->SetTangentSpeed(tangentSpeed);
    }

    void Step(Settings* settings) override
    {
        m_renderer.DrawString(5, m_textY, "Use q/w/e to control circle, a/d to control polygon");
        m_textY += k_textLineHeight;
        Test::Step(settings);
    }

    std::vector<SceneKey> Keys() const override
    {
        return {{"qe", "circle's belt left, right (hold)"},
                {"w", "circle jumps"},
                {"ad", "polygon's belt left, right (hold)"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'a':
            m_polygonConveyor.surfaceSpeed = -5.0f;
            break;
        case 'd':
            m_polygonConveyor.surfaceSpeed = 5.0f;
            break;
        case 'q':
            m_circleConveyor.surfaceSpeed = -5.0f;
            break;
        case 'e':
            m_circleConveyor.surfaceSpeed = 5.0f;
            break;
        case 'w':
            if (m_circleBody->GetType() == dynamicBody)
            {
                m_circleBody->SetAwake(true);
                m_circleBody->ApplyLinearImpulse(qxVec2(0.0f, 150.0f), m_circleBody->GetWorldCenter());
            }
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
        case 'd':
            m_polygonConveyor.surfaceSpeed = 0.0f;
            break;
        case 'q':
        case 'e':
            m_circleConveyor.surfaceSpeed = 0.0f;
            break;
        default:
            break;
        }
    }

    // Speed the segment contributes for a contact direction given in its body's frame.
    static float SurfaceSpeed(const ConveyorSegment& segment, const qxVec2& localDirection)
    {
        float angle = qxAtan2(localDirection.y, localDirection.x);
        if (segment.minAngle < angle && angle < segment.maxAngle)
        {
            return segment.surfaceSpeed;
        }
        return 0.0f;
    }

    ConveyorSegment m_circleConveyor;
    ConveyorSegment m_polygonConveyor;
    ConveyorSegment m_upperChainConveyor;
    ConveyorSegment m_lowerChainConveyor;
    qxBody* m_circleBody;
};
