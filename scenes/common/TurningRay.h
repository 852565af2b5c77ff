#pragma once

#include "scenes/framework/SceneDraw.h"
#include "scenes/framework/Test.h"

// The ray the ray scenes cast from a fixed point and turn a little on every step.

// A ray from origin that stopped at point on a surface with the given normal: the hit point, the ray up to it,
// and half a unit of the normal.
inline void DrawRayHit(SceneDraw* renderer, const qxVec2& origin, const qxVec2& point, const qxVec2& normal)
{
    renderer->DrawPoint(point, 5.0f, qxColor(0.4f, 0.9f, 0.4f));
    renderer->DrawSegment(origin, point, qxColor(0.8f, 0.8f, 0.8f));
    qxVec2 head = point + 0.5f * normal;
    renderer->DrawSegment(point, head, qxColor(0.9f, 0.9f, 0.4f));
}

// The ray from point1 to point2 drawn whole: when it met nothing, or under the hits it gathered.
inline void DrawWholeRay(SceneDraw* renderer, const qxVec2& point1, const qxVec2& point2)
{
    renderer->DrawSegment(point1, point2, qxColor(0.8f, 0.8f, 0.8f));
}

// The ray scenes turn their ray by a quarter of a degree for every step taken.
constexpr float k_rayTurnPerStep = 0.004363323f;

// Whether this frame takes a step: read before the harness's step, which clears the single-step request.
inline bool RayAdvancesThisFrame(const Settings& settings)
{
    return settings.paused == 0 || settings.singleStep != 0;
}
