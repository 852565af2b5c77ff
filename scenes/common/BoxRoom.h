#pragma once

#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"

// A square room of four boxes one unit thick on the given body, in this order: the floor centred at the
// origin, the ceiling at (0, 2s), the walls at (-s, s) and (s, s), each box 2s long. The fixtures take the
// definition's values; wallUserData, when given, holds each box's user data in the same order.
inline void AddBoxRoom(qxBody* body, qxFixtureDef fd, float s, void* const* wallUserData = nullptr)
{
    qxPolygonShape box;
    fd.shape = &box;

    struct Wall
    {
        float hx, hy, cx, cy;
    };
    const Wall walls[4] = {{s, 1.0f, 0.0f, 0.0f}, {s, 1.0f, 0.0f, 2.0f * s}, {1.0f, s, -s, s}, {1.0f, s, s, s}};
    for (int i = 0; i < 4; ++i)
    {
        box.SetAsBox(walls[i].hx, walls[i].hy, qxVec2(walls[i].cx, walls[i].cy), 0.0f);
        if (wallUserData != nullptr)
        {
            fd.userData = wallUserData[i];
        }
        body->CreateFixture(&fd);
    }
}
