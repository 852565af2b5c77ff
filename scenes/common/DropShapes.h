#pragma once

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "scenes/framework/Test.h"

// The five shapes the ray scenes drop with keys '1' to '5': two triangles, an octagon, a box and a circle.

constexpr int k_dropPolygonCount = 4;

// Fills the four polygons and the circle of the drop set.
inline void SetDropShapes(qxPolygonShape* polygons, qxCircleShape* circle)
{
    {
        qxVec2 vertices[3] = {qxVec2(-0.5f, 0.0f), qxVec2(0.5f, 0.0f), qxVec2(0.0f, 1.5f)};
        polygons[0].Set(vertices, 3);
    }
    {
        qxVec2 vertices[3] = {qxVec2(-0.1f, 0.0f), qxVec2(0.1f, 0.0f), qxVec2(0.0f, 1.5f)};
        polygons[1].Set(vertices, 3);
    }
    {
        // The regular octagon of width 1, written out as floats so that no build rounds it differently.
        qxVec2 vertices[8] = {qxVec2(0.20710677f, 0.0f), qxVec2(0.5f, 0.2928932f),   qxVec2(0.5f, 0.7071067f),
                              qxVec2(0.20710677f, 1.0f), qxVec2(-0.20710677f, 1.0f), qxVec2(-0.5f, 0.7071067f),
                              qxVec2(-0.5f, 0.2928932f), qxVec2(-0.20710677f, 0.0f)};
        polygons[2].Set(vertices, 8);
    }
    polygons[3].SetAsBox(0.5f, 0.5f);
    circle->m_radius = 0.5f;
}

// Shape k of the drop set: a polygon for k below 4, else the circle.
inline const qxShape* DropShape(const qxPolygonShape* polygons, const qxCircleShape* circle, int k)
{
    if (k < k_dropPolygonCount)
    {
        return polygons + k;
    }
    return circle;
}

// A body definition for dropping shape k: at a random x in [-10, 10] and y in [lowY, highY], turned by a random angle
// (three draws, in that order); the circle spins down slowly.
inline qxBodyDef DropBodyDef(qxBodyType type, float lowY, float highY, int k)
{
    qxBodyDef bd;
    bd.type = type;
    float x = RandomRange(-10.0f, 10.0f);
    float y = RandomRange(lowY, highY);
    bd.position.Set(x, y);
    bd.angle = RandomRange(-qx_pi, qx_pi);
    if (k == k_dropPolygonCount)
    {
        bd.angularDamping = 0.02f;
    }
    return bd;
}

// The one fixture of a dropped body: shape k of the set with friction 0.3.
inline qxFixtureDef DropFixtureDef(const qxPolygonShape* polygons, const qxCircleShape* circle, int k, float density)
{
    qxFixtureDef fd;
    fd.shape = DropShape(polygons, circle, k);
    fd.friction = 0.3f;
    fd.density = density;
    return fd;
}
