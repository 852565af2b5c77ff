#pragma once

#include "scenes/common/ShapeBodies.h"

// Bridges, chains and beams: a horizontal row of thin heavy boxes, each joined to the one before.

// Lays count boxes of half-extents hx x 0.125 and density 20 along height y; box i starts at
// x = left + pitch * i and is centred half a pitch further. join(prev, box, anchor) joins each box at its start to
// the box before it, the first box to `first` unless that is null. Returns the last box.
template <typename Join>
qxBody* CreateBoxRow(qxWorld* world, qxBody* first, float left, float y, float pitch, float hx, int count, Join join)
{
    qxBody* prev = first;
    for (int i = 0; i < count; ++i)
    {
        const float start = left + pitch * static_cast<float>(i);
        qxBody* box = CreateBoxBody(world, dynamicBody, qxVec2(start + 0.5f * pitch, y), hx, 0.125f, 20.0f);
        if (prev != nullptr)
        {
            join(prev, box, qxVec2(start, y));
        }
        prev = box;
    }
    return prev;
}
