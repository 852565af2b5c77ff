#pragma once

#include "scenes/framework/Test.h"
#include "scenes/common/GroundEdges.h"

// Five boxes of falling friction slide down a zig-zag of ramps; the slipperier, the further.
class VaryingFriction : public Test
{
public:
    static constexpr int k_boxCount = 5;

    VaryingFriction()
    {
        CreateGroundEdge(m_world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));

        // Long ramps alternate with short stops at their lower ends.
        struct Piece
        {
            float halfWidth;
            float halfHeight;
            qxVec2 position;
            float angle;
        };
        const Piece pieces[] = {
            {13.0f, 0.25f, qxVec2(-4.0f, 22.0f), -0.25f}, {0.25f, 1.0f, qxVec2(10.5f, 19.0f), 0.0f},
            {13.0f, 0.25f, qxVec2(4.0f, 14.0f), 0.25f},   {0.25f, 1.0f, qxVec2(-10.5f, 11.0f), 0.0f},
            {13.0f, 0.25f, qxVec2(-4.0f, 6.0f), -0.25f},
        };
        for (const Piece& piece : pieces)
        {
            qxPolygonShape shape;
            shape.SetAsBox(piece.halfWidth, piece.halfHeight);

            qxBodyDef bd;
            bd.position = piece.position;
            bd.angle = piece.angle;
            m_world->CreateBody(&bd)->CreateFixture(&shape, 0.0f);
        }

        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        qxFixtureDef fd;
        fd.shape = &box;
        fd.density = 25.0f;

        const float friction[k_boxCount] = {0.75f, 0.5f, 0.35f, 0.1f, 0.0f};
        for (int i = 0; i < k_boxCount; ++i)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(-15.0f + 4.0f * static_cast<float>(i), 28.0f);
            qxBody* body = m_world->CreateBody(&bd);

            fd.friction = friction[i];
            body->CreateFixture(&fd);
        }
    }

    static Test* Create() { return new VaryingFriction; }
};
