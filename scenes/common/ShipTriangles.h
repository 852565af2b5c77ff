#pragma once

#include "engine/collision/shapes/qxPolygonShape.h"

// The two mirror-image triangles of the little ship: the triangle (-1, 0), (1, 0), (0, 0.5) turned so that
// its base runs from the body origin up and to the right, and its reflection about the body's y axis.
inline void SetShipTriangles(qxPolygonShape* right, qxPolygonShape* left)
{
    const qxVec2 rightVertices[3] = {qxVec2(0.0f, 0.0f), qxVec2(0.8945192f, 1.7888083f),
                                     qxVec2(5.751848e-5f, 1.1180340f)};
    right->Set(rightVertices, 3);

    const qxVec2 leftVertices[3] = {qxVec2(-0.8945192f, 1.7888083f), qxVec2(0.0f, 0.0f),
                                    qxVec2(-5.751848e-5f, 1.1180340f)};
    left->Set(leftVertices, 3);
}
