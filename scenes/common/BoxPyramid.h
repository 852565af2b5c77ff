#pragma once

#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "scenes/common/ShapeBodies.h"

// The 20-row pyramid of unit boxes that several stacking scenes stand on their ground.
constexpr int k_boxPyramidRows = 20;

// Builds the 210 boxes (20 at the bottom, one at the top) and returns how many fixtures it made.
inline int CreateBoxPyramid(qxWorld* world)
{
    const float halfSize = 0.5f;
    qxPolygonShape box;
    box.SetAsBox(halfSize, halfSize);

    qxVec2 rowStart(-7.0f, 0.75f);
    const qxVec2 rowStep(0.5625f, 1.25f);
    const qxVec2 boxStep(1.125f, 0.0f);

    int fixtureCount = 0;
    for (int i = 0; i < k_boxPyramidRows; ++i)
    {
        qxVec2 position = rowStart;
        for (int k = i; k < k_boxPyramidRows; ++k)
        {
            CreateShapeBody(world, dynamicBody, position, box, 5.0f);
            ++fixtureCount;
            position += boxStep;
        }
        rowStart += rowStep;
    }
    return fixtureCount;
}
