#pragma once

#include "engine/collision/shapes/qxPolygonShape.h"

// The triangle (-1, 0), (1, 0), (0, 2) scaled about the origin: base on the x axis, apex up.
inline void SetBaseTriangle(qxPolygonShape* polygon, float scale)
{
    qxVec2 vertices[3];
    vertices[0].Set(-1.0f * scale, 0.0f);
    vertices[1].Set(1.0f * scale, 0.0f);
    vertices[2].Set(0.0f, 2.0f * scale);
    polygon->Set(vertices, 3);
}
