#pragma once

#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"

// Most scenes stand on edges of density 0 fixed to one static body at the origin.

// A static body at the origin made from a default body definition, with no fixture yet.
inline qxBody* CreateGroundBody(qxWorld* world)
{
    qxBodyDef bd;
    return world->CreateBody(&bd);
}

// Attaches the edge from a to b to the given ground body with density 0.
inline qxFixture* AddGroundEdge(qxBody* ground, const qxVec2& a, const qxVec2& b)
{
    qxEdgeShape shape;
    shape.Set(a, b);
    return ground->CreateFixture(&shape, 0.0f);
}

// A new ground body carrying the single edge from a to b.
inline qxBody* CreateGroundEdge(qxWorld* world, const qxVec2& a, const qxVec2& b)
{
    qxBody* ground = CreateGroundBody(world);
    AddGroundEdge(ground, a, b);
    return ground;
}

// The common floor: one edge from (-40, 0) to (40, 0) on a new ground body.
inline qxBody* CreateFloorEdge(qxWorld* world)
{
    return CreateGroundEdge(world, qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));
}
