#pragma once

#include "engine/foundation/qxMath.h"

// The keys that steer a shape held by a scene: 'a'/'d' move it along x, 's'/'w' along y by a tenth of a unit,
// 'q'/'e' turn it by a tenth of a half turn counter-clockwise/clockwise. Other keys change nothing.
inline void ApplyPoseKey(unsigned char key, qxVec2* position, float* angle)
{
    switch (key)
    {
    case 'a':
        position->x -= 0.1f;
        break;
    case 'd':
        position->x += 0.1f;
        break;
    case 's':
        position->y -= 0.1f;
        break;
    case 'w':
        position->y += 0.1f;
        break;
    case 'q':
        *angle += 0.1f * qx_pi;
        break;
    case 'e':
        *angle -= 0.1f * qx_pi;
        break;
    default:
        break;
    }
}
