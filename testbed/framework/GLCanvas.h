#pragma once

#include "scenes/framework/SceneDraw.h"
#include "testbed/framework/Render.h"

// The scenes' canvas in the testbed: the OpenGL renderer for what it draws itself, immediate-mode OpenGL for the
// line lists and round points. Linking the testbed's framework installs one for the whole program.
class GLCanvas : public SceneCanvas
{
public:
    void DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override;
    void DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override;
    void DrawCircle(const qxVec2& center, float radius, const qxColor& color) override;
    void DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color) override;
    void DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color) override;
    void DrawTransform(const qxTransform& xf) override;

    void DrawPoint(const qxVec2& p, float size, const qxColor& color) override;
    void DrawRoundPoints(const qxVec2* points, const qxColor* colors, int32 count, float size) override;
    void DrawScreenText(int x, int y, const char* text) override;
    void DrawWorldText(const qxVec2& pw, const char* text) override;
    void DrawLineList(const SceneLineList& lines) override;

    DebugDraw& Renderer() { return m_renderer; }

private:
    DebugDraw m_renderer;
};
