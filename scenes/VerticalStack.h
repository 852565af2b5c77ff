#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// Five columns of sixteen boxes beside a wall, and a fast bullet to knock them over.
class VerticalStack : public Test
{
public:
    static constexpr int k_columnCount = 5;
    static constexpr int k_rowCount = 16;
    static constexpr int k_boxCount = k_columnCount * k_rowCount;

    VerticalStack()
    {
        qxBody* ground = CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));
        AddGroundEdge(ground, qxVec2(20.0f, 0.0f), qxVec2(20.0f, 20.0f));

        const float columnX[k_columnCount] = {0.0f, -10.0f, -5.0f, 5.0f, 10.0f};

        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        qxFixtureDef fd;
        fd.shape = &box;
        fd.density = 1.0f;
        fd.friction = 0.3f;

        for (int j = 0; j < k_columnCount; ++j)
        {
            for (int i = 0; i < k_rowCount; ++i)
            {
                const int n = k_rowCount * j + i;
                m_boxIds[n] = n;

                qxBodyDef bd;
                bd.type = dynamicBody;
                bd.position.Set(columnX[j], 0.752f + 1.54f * static_cast<float>(i));
                bd.userData = m_boxIds + n;
                m_boxes[n] = m_world->CreateBody(&bd);
                m_boxes[n]->CreateFixture(&fd);
            }
        }

        m_projectile = nullptr;
    }

    static Test* Create() { return new VerticalStack; }

    std::vector<SceneKey> Keys() const override { return {{",", "launch a bullet"}}; }

    void Keyboard(unsigned char key) override
    {
        if (key != ',')
        {
            return;
        }

        // Only one bullet at a time.
        if (m_projectile != nullptr)
        {
            m_world->DestroyBody(m_projectile);
            m_projectile = nullptr;
        }

        qxCircleShape circle;
        circle.m_radius = 0.25f;
        qxFixtureDef fd;
        fd.shape = &circle;
        fd.density = 20.0f;
        fd.restitution = 0.05f;

        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.bullet = true;
        bd.position.Set(-31.0f, 5.0f);
        m_projectile = m_world->CreateBody(&bd);
        m_projectile->CreateFixture(&fd);
        m_projectile->SetLinearVelocity(qxVec2(400.0f, 0.0f));
    }

    void Step(Settings* settings) override
    {
        Test::Step(settings);
        m_renderer.DrawString(5, m_textY, "Press: (,) to launch a bullet.");
        m_textY += k_textLineHeight;
    }

    qxBody* m_projectile;
    qxBody* m_boxes[k_boxCount];
    int m_boxIds[k_boxCount];
};
