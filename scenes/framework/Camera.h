#pragma once

#include "engine/foundation/qxMath.h"

// The view: a world rectangle centred on the camera centre, 25 world units above and below it at zoom 1,
// as wide as the viewport's aspect ratio asks. A larger zoom shows more of the world.
constexpr float k_viewHalfHeight = 25.0f;
constexpr float k_zoomMin = 0.02f;
constexpr float k_zoomMax = 20.0f;
constexpr float k_keyZoomIn = 0.9f;
constexpr float k_keyZoomOut = 1.1f;
constexpr float k_wheelZoom = 1.1f;
constexpr float k_panStep = 0.5f;

inline qxVec2 ViewCenterHome()
{
    return qxVec2(0.0f, 20.0f);
}

// Half-extents of the visible world rectangle for a viewport of tw x th pixels. th must not be 0.
inline qxVec2 ViewExtents(int tw, int th, float zoom)
{
    float ratio = static_cast<float>(tw) / static_cast<float>(th);
    qxVec2 extents(ratio * k_viewHalfHeight, k_viewHalfHeight);
    extents *= zoom;
    return extents;
}

// World point under window pixel (x, y); window y grows downwards, world y upwards.
inline qxVec2 ScreenToWorld(int x, int y, int tw, int th, const qxVec2& center, float zoom)
{
    float u = static_cast<float>(x) / static_cast<float>(tw);
    float v = static_cast<float>(th - y) / static_cast<float>(th);

    qxVec2 extents = ViewExtents(tw, th, zoom);
    qxVec2 lower = center - extents;
    qxVec2 upper = center + extents;

    qxVec2 p;
    p.x = (1.0f - u) * lower.x + u * upper.x;
    p.y = (1.0f - v) * lower.y + v * upper.y;
    return p;
}

// The margin "fit the view" leaves around the scene, as a share of the scene's size on each side.
constexpr float k_fitMargin = 0.05f;

// The camera centre and zoom that show the world box lower..upper whole in a viewport of tw x th pixels (th not 0),
// centred, with k_fitMargin to spare, the zoom within the key limits. A box of no size gets the default zoom.
inline void FitView(const qxVec2& lower, const qxVec2& upper, int tw, int th, qxVec2* center, float* zoom)
{
    *center = 0.5f * (lower + upper);
    const qxVec2 half = (0.5f + k_fitMargin) * (upper - lower);
    const qxVec2 unit = ViewExtents(tw, th, 1.0f);
    const float needed = qxMax(half.x / unit.x, half.y / unit.y);
    *zoom = needed > 0.0f ? qxClamp(needed, k_zoomMin, k_zoomMax) : 1.0f;
}

// 'x' and 'z' zoom in steps and stop at the limits; the wheel does not clamp.
inline float KeyZoomIn(float zoom)
{
    return qxMax(k_keyZoomIn * zoom, k_zoomMin);
}
inline float KeyZoomOut(float zoom)
{
    return qxMin(k_keyZoomOut * zoom, k_zoomMax);
}
inline float WheelZoom(float zoom, int direction)
{
    return direction > 0 ? zoom / k_wheelZoom : zoom * k_wheelZoom;
}
