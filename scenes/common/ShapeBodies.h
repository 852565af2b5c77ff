#pragma once

#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"

// Bodies that carry one fixture of a given density, every other body and fixture value at its default.

// A body of the given type at position with one fixture of shape and density.
inline qxBody* CreateShapeBody(qxWorld* world, qxBodyType type, const qxVec2& position, const qxShape& shape,
                               float density)
{
    qxBodyDef bd;
    bd.type = type;
    bd.position = position;
    qxBody* body = world->CreateBody(&bd);
    body->CreateFixture(&shape, density);
    return body;
}

// A body of the given type at position with one centred box of half-extents hx x hy.
inline qxBody* CreateBoxBody(qxWorld* world, qxBodyType type, const qxVec2& position, float hx, float hy, float density)
{
    qxPolygonShape box;
    box.SetAsBox(hx, hy);
    return CreateShapeBody(world, type, position, box, density);
}
