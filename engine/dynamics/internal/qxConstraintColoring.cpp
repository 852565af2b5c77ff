#include "engine/dynamics/internal/qxConstraintColoring.h"

#include <cassert>

int32 qxColorConstraints(const int32* bodyA, const int32* bodyB, int32 count, int32 bodyCount, int32 colorLimit,
                         uint32* bodyMasks, int32* colors)
{
    assert(0 < colorLimit && colorLimit <= qx_maxConstraintColors);

    for (int32 i = 0; i < bodyCount; ++i)
    {
        bodyMasks[i] = 0;
    }

    const uint32 allColors = colorLimit == 32 ? ~0u : (1u << colorLimit) - 1u;
    int32 colorCount = 0;
    for (int32 i = 0; i < count; ++i)
    {
        int32 a = bodyA[i];
        int32 b = bodyB[i];
        assert(a < bodyCount && b < bodyCount);

        uint32 taken = (a >= 0 ? bodyMasks[a] : 0u) | (b >= 0 ? bodyMasks[b] : 0u);
        uint32 free = ~taken & allColors;
        if (free == 0)
        {
            colors[i] = qx_overflowColor;
            continue;
        }

        int32 color = __builtin_ctz(free);
        uint32 bit = 1u << color;
        if (a >= 0)
        {
            bodyMasks[a] |= bit;
        }
        if (b >= 0)
        {
            bodyMasks[b] |= bit;
        }
        colors[i] = color;
        colorCount = color + 1 > colorCount ? color + 1 : colorCount;
    }
    return colorCount;
}
