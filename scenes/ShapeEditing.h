#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// A box whose second fixture, a circle, is added, removed and made a sensor while the body lives.
class ShapeEditing : public Test
{
public:
    ShapeEditing()
    {
        CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(0.0f, 10.0f);
        m_editBody = m_world->CreateBody(&bd);

        qxPolygonShape box;
        box.SetAsBox(4.0f, 4.0f);
        m_boxFixture = m_editBody->CreateFixture(&box, 10.0f);

        m_circleFixture = nullptr;
        m_circleIsSensor = false;
    }

    static Test* Create() { return new ShapeEditing; }

    std::vector<SceneKey> Keys() const override
    {
        return {{"c", "create a shape"}, {"d", "destroy a shape"}, {"s", "sensor on/off"}};
    }

    void Keyboard(unsigned char key) override
    {
        switch (key)
        {
        case 'c':
            if (m_circleFixture == nullptr)
            {
                qxCircleShape circle;
                circle.m_radius = 3.0f;
                circle.m_p.Set(0.5f, -4.0f);
                m_circleFixture = m_editBody->CreateFixture(&circle, 10.0f);
                m_editBody->SetAwake(true);
            }
            break;
        case 'd':
            if (m_circleFixture != nullptr)
            {
                m_editBody->DestroyFixture(m_circleFixture);
                m_circleFixture = nullptr;
                m_editBody->SetAwake(true);
            }
            break;
        case 's':
            // The flag outlives the circle, so a new circle starts solid while the line may still say 1.
            if (m_circleFixture != nullptr)
            {
                m_circleIsSensor = !m_circleIsSensor;
                m_circleFixture->SetSensor(m_circleIsSensor);
            }
            break;
        default:
            break;
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "Press: (c) create a shape, (d) destroy a shape.");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "sensor = %d", m_circleIsSensor ? 1 : 0);
        m_textY += k_textLineHeight;
    }

    qxBody* m_editBody;
    qxFixture* m_boxFixture;
    qxFixture* m_circleFixture;
    bool m_circleIsSensor;
};
