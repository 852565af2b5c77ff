#include "testbed/framework/GLCanvas.h"

#include <GL/gl.h>

void GLCanvas::DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color)
{
    m_renderer.DrawPolygon(vertices, vertexCount, color);
}

void GLCanvas::DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color)
{
    m_renderer.DrawSolidPolygon(vertices, vertexCount, color);
}

void GLCanvas::DrawCircle(const qxVec2& center, float radius, const qxColor& color)
{
    m_renderer.DrawCircle(center, radius, color);
}

void GLCanvas::DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color)
{
    m_renderer.DrawSolidCircle(center, radius, axis, color);
}

void GLCanvas::DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color)
{
    m_renderer.DrawSegment(p1, p2, color);
}

void GLCanvas::DrawTransform(const qxTransform& xf)
{
    m_renderer.DrawTransform(xf);
}

void GLCanvas::DrawPoint(const qxVec2& p, float size, const qxColor& color)
{
    m_renderer.DrawPoint(p, size, color);
}

void GLCanvas::DrawRoundPoints(const qxVec2* points, const qxColor* colors, int32 count, float size)
{
    if (!DebugDraw::HasTarget())
    {
        return;
    }
    // Drawn straight through GL: what the renderer holds in its batches goes first.
    FlushDrawing();
    glEnable(GL_POINT_SMOOTH);
    glPointSize(size);
    glBegin(GL_POINTS);
    for (int32 i = 0; i < count; ++i)
    {
        glColor3f(colors[i].r, colors[i].g, colors[i].b);
        glVertex2f(points[i].x, points[i].y);
    }
    glEnd();
    glPointSize(1.0f);
    glDisable(GL_POINT_SMOOTH);
}

void GLCanvas::DrawScreenText(int x, int y, const char* text)
{
    m_renderer.DrawString(x, y, "%s", text);
}

void GLCanvas::DrawWorldText(const qxVec2& pw, const char* text)
{
    m_renderer.DrawString(pw, "%s", text);
}

void GLCanvas::DrawLineList(const SceneLineList& lines)
{
    if (!DebugDraw::HasTarget())
    {
        return;
    }
    // Drawn straight through GL: what the renderer holds in its batches goes first.
    FlushDrawing();
    const bool translucent = lines.alpha < 1.0f;
    if (lines.placed)
    {
        glPushMatrix();
        glTranslatef(lines.origin.x, lines.origin.y, 0.0f);
        glRotatef(lines.degrees, 0.0f, 0.0f, 1.0f);
    }
    if (translucent)
    {
        // The blend function is the renderer's, set by its fills.
        glEnable(GL_BLEND);
    }
    glBegin(GL_LINES);
    for (int32 i = 0; i < lines.count; ++i)
    {
        glColor4f(lines.colors[i].r, lines.colors[i].g, lines.colors[i].b, lines.alpha);
        glVertex2f(lines.vertices[i].x, lines.vertices[i].y);
    }
    glEnd();
    if (translucent)
    {
        glDisable(GL_BLEND);
    }
    if (lines.placed)
    {
        glPopMatrix();
    }
}

namespace
{
// The program's one canvas, installed before main runs so that every scene the testbed builds draws on it.
GLCanvas s_glCanvas;

struct InstallCanvas
{
    InstallCanvas() { SetSceneCanvas(&s_glCanvas); }
} s_installCanvas;
} // namespace
