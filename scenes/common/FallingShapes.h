#pragma once

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "scenes/common/ShapeBodies.h"

// Light loose shapes dropped onto jointed structures to load them.

// A triangle (-0.5, 0), (0.5, 0), (0, 1.5) of density 1 on a new dynamic body at position.
inline qxBody* CreateFallingTriangle(qxWorld* world, const qxVec2& position)
{
    const qxVec2 vertices[3] = {qxVec2(-0.5f, 0.0f), qxVec2(0.5f, 0.0f), qxVec2(0.0f, 1.5f)};
    qxPolygonShape triangle;
    triangle.Set(vertices, 3);
    return CreateShapeBody(world, dynamicBody, position, triangle, 1.0f);
}

// A circle of radius 0.5 and density 1 on a new dynamic body at position.
inline qxBody* CreateFallingBall(qxWorld* world, const qxVec2& position)
{
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    return CreateShapeBody(world, dynamicBody, position, circle, 1.0f);
}
