#include "scenes/framework/SceneDraw.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// A plain pointer, set before any scene draws; constant-initialised, so no start-up order is involved.
SceneCanvas* s_canvas = nullptr;
} // namespace

void SetSceneCanvas(SceneCanvas* canvas)
{
    s_canvas = canvas;
}

SceneCanvas* GetSceneCanvas()
{
    return s_canvas;
}

void SceneDraw::DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawPolygon(vertices, vertexCount, color);
    }
}

void SceneDraw::DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawSolidPolygon(vertices, vertexCount, color);
    }
}

void SceneDraw::DrawCircle(const qxVec2& center, float radius, const qxColor& color)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawCircle(center, radius, color);
    }
}

void SceneDraw::DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawSolidCircle(center, radius, axis, color);
    }
}

void SceneDraw::DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawSegment(p1, p2, color);
    }
}

void SceneDraw::DrawTransform(const qxTransform& xf)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawTransform(xf);
    }
}

void SceneDraw::DrawPoint(const qxVec2& p, float size, const qxColor& color)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawPoint(p, size, color);
    }
}

void SceneDraw::DrawRoundPoints(const qxVec2* points, const qxColor* colors, int32 count, float size)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawRoundPoints(points, colors, count, size);
    }
}

void SceneDraw::DrawString(int x, int y, const char* format, ...)
{
    char text[k_textCapacity];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    if (m_textSink != nullptr)
    {
        m_textSink->ScreenText(x, y, text);
    }
    else if (s_canvas != nullptr)
    {
        s_canvas->DrawScreenText(x, y, text);
    }
}

void SceneDraw::DrawString(const qxVec2& pw, const char* format, ...)
{
    char text[k_textCapacity];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    if (m_textSink != nullptr)
    {
        m_textSink->WorldText(pw, text);
    }
    else if (s_canvas != nullptr)
    {
        s_canvas->DrawWorldText(pw, text);
    }
}

void SceneDraw::DrawAABB(qxAABB* aabb, const qxColor& color)
{
    const qxVec2 corners[4] = {aabb->lower, qxVec2(aabb->upper.x, aabb->lower.y), aabb->upper,
                               qxVec2(aabb->lower.x, aabb->upper.y)};
    DrawPolygon(corners, 4, color);
}

void SceneDraw::DrawLineList(const SceneLineList& lines)
{
    if (s_canvas != nullptr)
    {
        s_canvas->DrawLineList(lines);
    }
}
