#include "testbed/framework/Render.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace
{

// The rim of every circle: 16 vertices counter-clockwise from the point right of the centre,
// the angle accumulated in single precision.
void CircleRim(const qxVec2& center, float radius, qxVec2* rim)
{
    const float increment = 2.0f * qx_pi / static_cast<float>(DebugDraw::k_circleSegments);
    float theta = 0.0f;
    for (int i = 0; i < DebugDraw::k_circleSegments; ++i)
    {
        qxVec2 v = center + radius * qxVec2(cosf(theta), sinf(theta));
        rim[i] = v;
        theta += increment;
    }
}

void LineLoop(const qxVec2* vertices, int count, const qxColor& color)
{
    glColor3f(color.r, color.g, color.b);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < count; ++i)
    {
        glVertex2f(vertices[i].x, vertices[i].y);
    }
    glEnd();
}

void FillThenOutline(const qxVec2* vertices, int count, const qxColor& color)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.5f * color.r, 0.5f * color.g, 0.5f * color.b, 0.5f);
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < count; ++i)
    {
        glVertex2f(vertices[i].x, vertices[i].y);
    }
    glEnd();
    glDisable(GL_BLEND);

    LineLoop(vertices, count, color);
}

void DrawBitmapText(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
    {
        glutBitmapCharacter(GLUT_BITMAP_8_BY_13, *c);
    }
}

void DrawScreenTextGL(int x, int y, const char* text)
{
    const int w = glutGet(GLUT_WINDOW_WIDTH);
    const int h = glutGet(GLUT_WINDOW_HEIGHT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, w, h, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glColor3f(0.9f, 0.6f, 0.6f);
    glRasterPos2i(x, y);
    DrawBitmapText(text);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void DrawWorldTextGL(const qxVec2& pw, const char* text)
{
    glColor3f(0.5f, 0.9f, 0.5f);
    glRasterPos2f(pw.x, pw.y);
    DrawBitmapText(text);
}

} // namespace

bool DebugDraw::HasTarget()
{
    // Zero before glutInit as well as when no window is current.
    return glutGetWindow() != 0;
}

void DebugDraw::DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color)
{
    if (!HasTarget())
    {
        return;
    }
    LineLoop(vertices, vertexCount, color);
}

void DebugDraw::DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color)
{
    if (!HasTarget())
    {
        return;
    }
    FillThenOutline(vertices, vertexCount, color);
}

void DebugDraw::DrawCircle(const qxVec2& center, float radius, const qxColor& color)
{
    if (!HasTarget())
    {
        return;
    }
    qxVec2 rim[k_circleSegments];
    CircleRim(center, radius, rim);
    LineLoop(rim, k_circleSegments, color);
}

void DebugDraw::DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color)
{
    if (!HasTarget())
    {
        return;
    }
    qxVec2 rim[k_circleSegments];
    CircleRim(center, radius, rim);
    FillThenOutline(rim, k_circleSegments, color);

    qxVec2 p = center + radius * axis;
    glBegin(GL_LINES);
    glVertex2f(center.x, center.y);
    glVertex2f(p.x, p.y);
    glEnd();
}

void DebugDraw::DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color)
{
    if (!HasTarget())
    {
        return;
    }
    glColor3f(color.r, color.g, color.b);
    glBegin(GL_LINES);
    glVertex2f(p1.x, p1.y);
    glVertex2f(p2.x, p2.y);
    glEnd();
}

void DebugDraw::DrawTransform(const qxTransform& xf)
{
    if (!HasTarget())
    {
        return;
    }
    const float axisScale = 0.4f;
    qxVec2 p1 = xf.position;
    qxVec2 p2;

    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(p1.x, p1.y);
    p2 = p1 + axisScale * xf.rotation.GetXAxis();
    glVertex2f(p2.x, p2.y);

    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex2f(p1.x, p1.y);
    p2 = p1 + axisScale * xf.rotation.GetYAxis();
    glVertex2f(p2.x, p2.y);
    glEnd();
}

void DebugDraw::DrawPoint(const qxVec2& p, float size, const qxColor& color)
{
    if (!HasTarget())
    {
        return;
    }
    glPointSize(size);
    glBegin(GL_POINTS);
    glColor3f(color.r, color.g, color.b);
    glVertex2f(p.x, p.y);
    glEnd();
    glPointSize(1.0f);
}

void DebugDraw::DrawString(int x, int y, const char* format, ...)
{
    char text[k_textCapacity];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    if (m_textSink != nullptr)
    {
        m_textSink->ScreenText(x, y, text);
        return;
    }
    if (HasTarget())
    {
        DrawScreenTextGL(x, y, text);
    }
}

void DebugDraw::DrawString(const qxVec2& pw, const char* format, ...)
{
    char text[k_textCapacity];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    if (m_textSink != nullptr)
    {
        m_textSink->WorldText(pw, text);
        return;
    }
    if (HasTarget())
    {
        DrawWorldTextGL(pw, text);
    }
}

void DebugDraw::DrawAABB(qxAABB* aabb, const qxColor& color)
{
    if (!HasTarget())
    {
        return;
    }
    glColor3f(color.r, color.g, color.b);
    glBegin(GL_LINE_LOOP);
    glVertex2f(aabb->lower.x, aabb->lower.y);
    glVertex2f(aabb->upper.x, aabb->lower.y);
    glVertex2f(aabb->upper.x, aabb->upper.y);
    glVertex2f(aabb->lower.x, aabb->upper.y);
    glEnd();
}
