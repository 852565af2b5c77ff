#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

#include <cmath>

// Character shapes on ground made of loose edges, tiles, chains and loops; one circle is driven to the left.
class CharacterCollision : public Test
{
public:
    static constexpr float k_characterDensity = 20.0f;
    static constexpr float k_driveSpeed = -5.0f;

    CharacterCollision()
    {
        CreateGroundEdge(m_world, qxVec2(-20.0f, 0.0f), qxVec2(20.0f, 0.0f));

        // Collinear edges without neighbours: boxes may catch on the inner vertices.
        {
            qxBody* ground = CreateGroundBody(m_world);
            AddGroundEdge(ground, qxVec2(-8.0f, 1.0f), qxVec2(-6.0f, 1.0f));
            AddGroundEdge(ground, qxVec2(-6.0f, 1.0f), qxVec2(-4.0f, 1.0f));
            AddGroundEdge(ground, qxVec2(-4.0f, 1.0f), qxVec2(-2.0f, 1.0f));
        }

        // An open chain on a turned body.
        {
            qxBodyDef bd;
            bd.angle = 0.25f * qx_pi;
            qxBody* ground = m_world->CreateBody(&bd);

            const qxVec2 vertices[4] = {qxVec2(5.0f, 7.0f), qxVec2(6.0f, 8.0f), qxVec2(7.0f, 8.0f), qxVec2(8.0f, 7.0f)};
            qxChainShape chain;
            chain.CreateChain(vertices, 4);
            ground->CreateFixture(&chain, 0.0f);
        }

        // Square tiles side by side: polygons snag on their aligned corners.
        {
            qxBody* ground = CreateGroundBody(m_world);
            qxPolygonShape tile;
            const float centres[3] = {4.0f, 6.0f, 8.0f};
            for (float x : centres)
            {
                tile.SetAsBox(1.0f, 1.0f, qxVec2(x, 3.0f), 0.0f);
                ground->CreateFixture(&tile, 0.0f);
            }
        }

        // A square loop.
        {
            qxBody* ground = CreateGroundBody(m_world);
            const qxVec2 vertices[4] = {qxVec2(-1.0f, 3.0f), qxVec2(1.0f, 3.0f), qxVec2(1.0f, 5.0f),
                                        qxVec2(-1.0f, 5.0f)};
            qxChainShape loop;
            loop.CreateLoop(vertices, 4);
            ground->CreateFixture(&loop, 0.0f);
        }

        // A bumpy loop away from the origin.
        {
            qxBodyDef bd;
            bd.position.Set(-10.0f, 4.0f);
            qxBody* ground = m_world->CreateBody(&bd);

            const qxVec2 vertices[10] = {
                qxVec2(0.0f, 0.0f), qxVec2(6.0f, 0.0f),  qxVec2(6.0f, 2.0f),  qxVec2(4.0f, 1.0f),  qxVec2(2.0f, 2.0f),
                qxVec2(0.0f, 2.0f), qxVec2(-2.0f, 2.0f), qxVec2(-4.0f, 3.0f), qxVec2(-6.0f, 2.0f), qxVec2(-6.0f, 0.0f)};
            qxChainShape loop;
            loop.CreateLoop(vertices, 10);
            ground->CreateFixture(&loop, 0.0f);
        }

        {
            qxPolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            CreateCharacter(qxVec2(-3.0f, 8.0f), true, &box, 0.2f);
        }

        {
            qxPolygonShape box;
            box.SetAsBox(0.25f, 0.25f);
            CreateCharacter(qxVec2(-5.0f, 5.0f), true, &box, 0.2f);
        }

        {
            // The angle grows by repeated addition, as the vertices were always made.
            qxVec2 vertices[6];
            float angle = 0.0f;
            const float delta = qx_pi / 3.0f;
            for (qxVec2& v : vertices)
            {
                v = 0.5f * qxRot(angle).GetXAxis();
                angle += delta;
            }
            qxPolygonShape hexagon;
            hexagon.Set(vertices, 6);
            CreateCharacter(qxVec2(-5.0f, 8.0f), true, &hexagon, 0.2f);
        }

        {
            qxCircleShape circle;
            circle.m_radius = 0.5f;
            CreateCharacter(qxVec2(3.0f, 5.0f), true, &circle, 0.2f);
        }

        {
            qxCircleShape circle;
            circle.m_radius = 0.25f;
            m_character = CreateCharacter(qxVec2(-7.0f, 6.0f), false, &circle, 1.0f);
        }
    }

    static Test* Create() { return new CharacterCollision; }

    void Step(Settings* settings) override
    {
        qxVec2 v = m_character->GetLinearVelocity();
        v.x = k_driveSpeed;
        m_character->SetLinearVelocity(v);

        Test::Step(settings);

        m_renderer.DrawString(5, m_textY, "This tests various character collision shapes.");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Limitation: square and hexagon can snag on aligned boxes.");
        m_textY += k_textLineHeight;
        m_renderer.DrawString(5, m_textY, "Feature: edge chains have smooth collision inside and out.");
        m_textY += k_textLineHeight;
    }

    qxBody* m_character;

private:
    // A never-sleeping dynamic body with one fixture of the character density.
    qxBody* CreateCharacter(const qxVec2& position, bool fixedRotation, const qxShape* shape, float friction)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position = position;
        bd.fixedRotation = fixedRotation;
        bd.allowSleep = false;
        qxBody* body = m_world->CreateBody(&bd);

        qxFixtureDef fd;
        fd.shape = shape;
        fd.density = k_characterDensity;
        fd.friction = friction;
        body->CreateFixture(&fd);
        return body;
    }
};
