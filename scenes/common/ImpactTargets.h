#pragma once

#include "engine/collision/shapes/qxPolygonShape.h"
#include "scenes/common/GroundEdges.h"

// What the fast-body scenes throw things at.

// The edge (-10, 0)-(10, 0) with a thin upright post of density 0 just right of the origin.
inline qxBody* CreateImpactGround(qxWorld* world)
{
    qxBody* ground = CreateGroundEdge(world, qxVec2(-10.0f, 0.0f), qxVec2(10.0f, 0.0f));

    qxPolygonShape post;
    post.SetAsBox(0.2f, 1.0f, qxVec2(0.5f, 1.0f), 0.0f);
    ground->CreateFixture(&post, 0.0f);
    return ground;
}

// A dynamic bar 4 long and 0.2 thick, density 1, at the given position.
inline qxBody* CreateThinBar(qxWorld* world, const qxVec2& position)
{
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position = position;
    qxBody* bar = world->CreateBody(&bd);

    qxPolygonShape box;
    box.SetAsBox(2.0f, 0.1f);
    bar->CreateFixture(&box, 1.0f);
    return bar;
}
