/*
 * Draws shapes and formatted text with immediate-mode OpenGL, shapes in the coordinates of
 * whatever matrices are current. The shape methods check HasTarget first, then use the file-local
 * helpers or issue GL calls themselves; the helpers make no such check and need a current window.
 * Text is formatted first, then goes to the sink if one is set, otherwise to the window if there
 * is one. Both window routes end in DrawTextAtWindowPixel, which swaps in a pixel projection for
 * the glyphs. The colour last set stays current after a call.
 */
#include "testbed/framework/Render.h"

#include "testbed/framework/BitmapText.h"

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
    // With 16 segments the step is about 0.3927 radians (22.5 degrees). The last vertex sits at
    // 337.5 degrees, not back at the start, because the line loop and the fan close the shape
    // themselves.
    const float increment = 2.0f * qx_pi / static_cast<float>(DebugDraw::k_circleSegments);
    float theta = 0.0f;
    for (int i = 0; i < DebugDraw::k_circleSegments; ++i)
    {
        qxVec2 v = center + radius * qxRot(theta).GetXAxis();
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

// The fan radiates from the first vertex, so the fill is right for convex outlines given in order
// around the rim.
void FillThenOutline(const qxVec2* vertices, int count, const qxColor& color)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The colour is halved and then blended at alpha 0.5: a channel of 0.8 adds 0.2 to half of
    // what was already there.
    glColor4f(0.5f * color.r, 0.5f * color.g, 0.5f * color.b, 0.5f);
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < count; ++i)
    {
        glVertex2f(vertices[i].x, vertices[i].y);
    }
    glEnd();
    // Blending goes off before the outline, so the edge is drawn opaque at full colour over the
    // fill.
    glDisable(GL_BLEND);

    LineLoop(vertices, count, color);
}

// Text at a window pixel (counted from the top-left corner, at the baseline) in the given colour, one glyph texel
// per pixel whatever the viewport; the matrices are left as they were.
void DrawTextAtWindowPixel(float x, float y, const char* text, float r, float g, float b)
{
    const int h = glutGet(GLUT_WINDOW_HEIGHT);
    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Window pixels, y down, over exactly the viewport's pixels.
    gluOrtho2D(viewport[0], viewport[0] + viewport[2], h - viewport[1], h - viewport[1] - viewport[3]);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glColor3f(r, g, b);
    // Rounding down before the cast keeps one direction on both sides of zero: -0.25 becomes -1,
    // where the cast alone would give 0.
    DrawBitmapText(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), text);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The mode ends on modelview whatever it was on entry.
    glMatrixMode(GL_MODELVIEW);
}

// Screen text is placed as a raster position under gluOrtho2D(0, w, h, 0) would be: scaled onto the viewport.
void DrawScreenTextGL(int x, int y, const char* text)
{
    const int w = glutGet(GLUT_WINDOW_WIDTH);
    const int h = glutGet(GLUT_WINDOW_HEIGHT);
    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // In a window 1000 wide with a viewport 800 wide starting at 0, x = 5 lands on pixel 4. The
    // height is measured upward, as GL viewports are, and flipped back in the call below.
    const float windowX = viewport[0] + static_cast<float>(x) * viewport[2] / w;
    const float windowUp = viewport[1] + static_cast<float>(h - y) * viewport[3] / h;
    DrawTextAtWindowPixel(windowX, h - windowUp, text, 0.9f, 0.6f, 0.6f);
}

// World text starts at the window pixel the current matrices take its point to.
void DrawWorldTextGL(const qxVec2& pw, const char* text)
{
    float modelview[16], projection[16];
    int viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    float eye[4], clip[4];
    for (int row = 0; row < 4; ++row)
    {
        // GL matrices are stored by column. The point has z = 0 and w = 1, so the third column
        // drops out and the fourth is added whole.
        eye[row] = modelview[row] * pw.x + modelview[4 + row] * pw.y + modelview[12 + row];
    }
    for (int row = 0; row < 4; ++row)
    {
        clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] + projection[8 + row] * eye[2] +
                    projection[12 + row] * eye[3];
    }
    // Guards the perspective divide; an orthographic projection gives w = 1 here.
    if (clip[3] == 0.0f)
    {
        return;
    }
    // Maps -1..1 onto the viewport: 0.5 in a viewport 800 wide starting at 0 gives pixel 600.
    const float windowX = viewport[0] + 0.5f * (clip[0] / clip[3] + 1.0f) * viewport[2];
    const float windowUp = viewport[1] + 0.5f * (clip[1] / clip[3] + 1.0f) * viewport[3];
    DrawTextAtWindowPixel(windowX, glutGet(GLUT_WINDOW_HEIGHT) - windowUp, text, 0.5f, 0.9f, 0.5f);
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

    // This spoke sets no colour and relies on the outline's still being current. It reaches the
    // rim when the axis has unit length.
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
    // The size is in pixels, so zooming leaves it unchanged. GL rejects this call between glBegin
    // and glEnd, and the reset to 1 afterwards keeps it from later points.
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

    // A sink replaces drawing and is tried before the window check, so it works headless. The text
    // lives in this call's stack buffer, so a sink must copy what it keeps.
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
