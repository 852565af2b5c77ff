#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// Big frictionless circles in a closed box without gravity, added one per key press.
class Confined : public Test
{
public:
    Confined()
    {
        qxBody* ground = CreateGroundBody(m_world);
        AddGroundEdge(ground, qxVec2(-10.0f, 0.0f), qxVec2(10.0f, 0.0f));
        AddGroundEdge(ground, qxVec2(-10.0f, 0.0f), qxVec2(-10.0f, 20.0f));
        AddGroundEdge(ground, qxVec2(10.0f, 0.0f), qxVec2(10.0f, 20.0f));
        AddGroundEdge(ground, qxVec2(-10.0f, 20.0f), qxVec2(10.0f, 20.0f));

        m_world->SetGravity(qxVec2(0.0f, 0.0f));
    }

    static Test* Create() { return new Confined; }

    void CreateCircle()
    {
        // Two draws in this order: height first.
        const float y = 3.0f + RandomSigned();
        const float x = RandomSigned();

        qxCircleShape circle;
        circle.m_radius = 2.0f;
        qxFixtureDef fd;
        fd.shape = &circle;
        fd.density = 1.0f;
        fd.friction = 0.0f;

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(x, y);
        m_world->CreateBody(&bd)->CreateFixture(&fd);
    }

    std::vector<SceneKey> Keys() const override { return {{"c", "create a circle"}}; }

    void Keyboard(unsigned char key) override
    {
        if (key == 'c')
        {
            CreateCircle();
        }
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "Press 'c' to create a circle.");
        m_textY += k_textLineHeight;
    }
};
