#pragma once

#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxDraw.h"

// Draws a polygon held by a scene (not by a body) as an outline, each vertex placed by the transform.
inline void DrawPolygonOutline(qxDraw* renderer, const qxPolygonShape& polygon, const qxTransform& xf,
                               const qxColor& color)
{
    qxVec2 vertices[qx_polygonVertexCapacity];
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        vertices[i] = qxMul(xf, polygon.m_vertices[i]);
    }
    renderer->DrawPolygon(vertices, polygon.m_count, color);
}
