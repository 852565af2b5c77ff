#include "testbed/framework/Render.h"

#include "testbed/framework/BitmapText.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

int s_textScale = 1;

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


// ---- Batching ----
//
// Drawn one after another, a later fill blends over an earlier outline and a later outline covers an earlier fill,
// so gathering all fills into one array and all lines into another would change the pixels where shapes touch.
// Each primitive instead goes into the first layer of its kind (fills in even layers, lines in odd ones, drawn in
// that order) that comes after every layer already holding a primitive on one of its pixels. Which pixels a
// primitive may light is estimated generously on a grid of the viewport's pixels that remembers the last layer
// used on each, so primitives that share no pixel are drawn together whatever their order, and those that do keep
// it.

struct BatchLayer
{
    std::vector<float> positions;
    std::vector<float> colors;
};

struct Batch
{
    bool on = true;
    bool mapped = false;
    // World to window pixels: the current matrices and viewport when the first primitive of a batch came.
    float matrix[16] = {};
    int viewport[4] = {};
    // The viewport's pixels with a margin of one on every side, each holding 1 + the last layer that drew there.
    int gridWidth = 0;
    int gridHeight = 0;
    std::vector<uint16_t> grid;
    std::vector<BatchLayer> layers;
    int usedLayers = 0;
    size_t vertices = 0;
    float lastColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int drawCalls = 0;
};

Batch s_batch;

// Past this many vertices a batch is drawn, so a caller that never flushes cannot grow it without bound.
constexpr size_t k_maxBatchVertices = size_t(1) << 18;
// How far past its exact edge a primitive's pixels are looked for, in pixels: rounding in the rasteriser never
// moves an edge this far.
constexpr float k_pixelMargin = 0.02f;
constexpr int k_maxLayers = 60000;

void Multiply(const float* a, const float* b, float* out)
{
    for (int col = 0; col < 4; ++col)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += a[k * 4 + row] * b[col * 4 + k];
            }
            out[col * 4 + row] = sum;
        }
    }
}

void MapBatch()
{
    Batch& b = s_batch;
    float modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, b.viewport);
    Multiply(projection, modelview, b.matrix);
    b.gridWidth = std::max(b.viewport[2], 0) + 2;
    b.gridHeight = std::max(b.viewport[3], 0) + 2;
    b.grid.assign(static_cast<size_t>(b.gridWidth) * b.gridHeight, 0);
    b.mapped = true;
}

// A world point in grid pixels (x right, y up, the viewport's lower-left pixel at (1, 1)).
void ToGrid(float x, float y, float* gx, float* gy)
{
    const Batch& b = s_batch;
    const float* m = b.matrix;
    const float cx = m[0] * x + m[4] * y + m[12];
    const float cy = m[1] * x + m[5] * y + m[13];
    float cw = m[3] * x + m[7] * y + m[15];
    if (cw == 0.0f)
    {
        cw = 1.0f;
    }
    *gx = 1.0f + 0.5f * (cx / cw + 1.0f) * b.viewport[2];
    *gy = 1.0f + 0.5f * (cy / cw + 1.0f) * b.viewport[3];
}

// Visits the grid cells whose centres lie in [x0, x1] x [y0, y1] (grid pixels), clipped to the grid.
template <typename Visit>
void ForCells(float x0, float x1, float y0, float y1, Visit visit)
{
    const Batch& b = s_batch;
    const float limit = 1.0e6f;
    x0 = std::max(x0, -limit);
    y0 = std::max(y0, -limit);
    x1 = std::min(x1, limit);
    y1 = std::min(y1, limit);
    const int i0 = std::max(0, static_cast<int>(std::ceil(x0 - 0.5f)));
    const int i1 = std::min(b.gridWidth - 1, static_cast<int>(std::floor(x1 - 0.5f)));
    const int j0 = std::max(0, static_cast<int>(std::ceil(y0 - 0.5f)));
    const int j1 = std::min(b.gridHeight - 1, static_cast<int>(std::floor(y1 - 0.5f)));
    for (int j = j0; j <= j1; ++j)
    {
        for (int i = i0; i <= i1; ++i)
        {
            visit(static_cast<size_t>(j) * b.gridWidth + i);
        }
    }
}

// The cells a fill may light: every pixel centre inside its bounding box.
template <typename Visit>
void FillCells(const float* gx, const float* gy, int count, Visit visit)
{
    float x0 = gx[0], x1 = gx[0], y0 = gy[0], y1 = gy[0];
    for (int i = 1; i < count; ++i)
    {
        x0 = std::min(x0, gx[i]);
        x1 = std::max(x1, gx[i]);
        y0 = std::min(y0, gy[i]);
        y1 = std::max(y1, gy[i]);
    }
    ForCells(x0 - k_pixelMargin, x1 + k_pixelMargin, y0 - k_pixelMargin, y1 + k_pixelMargin, visit);
}

// The cells a one-pixel line may light: along its major axis, half a pixel past either end; across it, half a pixel
// either side of where the line runs within each column (or row).
template <typename Visit>
void LineCells(float ax, float ay, float bx, float by, Visit visit)
{
    const float reach = 0.5f + k_pixelMargin;
    const bool steep = std::fabs(by - ay) > std::fabs(bx - ax);
    if (steep)
    {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    if (ax > bx)
    {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const float length = bx - ax;
    const float slope = length > 0.0f ? (by - ay) / length : 0.0f;
    const int lo = static_cast<int>(std::floor(ax - reach));
    const int hi = static_cast<int>(std::floor(bx + reach));
    const float span = static_cast<float>(steep ? s_batch.gridHeight : s_batch.gridWidth);
    for (int k = std::max(lo, 0); k <= hi && static_cast<float>(k) < span; ++k)
    {
        // The line's minor coordinate over the pixel's whole width, clamped to its ends.
        const float u0 = std::min(std::max(static_cast<float>(k), ax), bx);
        const float u1 = std::min(std::max(static_cast<float>(k + 1), ax), bx);
        const float v0 = ay + slope * (u0 - ax);
        const float v1 = ay + slope * (u1 - ax);
        const float vlo = std::min(v0, v1) - reach;
        const float vhi = std::max(v0, v1) + reach;
        const float centre = static_cast<float>(k) + 0.5f;
        if (steep)
        {
            ForCells(vlo, vhi, centre, centre, visit);
        }
        else
        {
            ForCells(centre, centre, vlo, vhi, visit);
        }
    }
}

void DrawLayers()
{
    Batch& b = s_batch;
    if (b.vertices == 0)
    {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int i = 0; i < b.usedLayers; ++i)
    {
        BatchLayer& layer = b.layers[static_cast<size_t>(i)];
        if (layer.positions.empty())
        {
            continue;
        }
        const bool fill = i % 2 == 0;
        if (fill)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glVertexPointer(2, GL_FLOAT, 0, layer.positions.data());
        glColorPointer(4, GL_FLOAT, 0, layer.colors.data());
        glDrawArrays(fill ? GL_TRIANGLES : GL_LINES, 0, static_cast<GLsizei>(layer.positions.size() / 2));
        ++b.drawCalls;
        if (fill)
        {
            glDisable(GL_BLEND);
        }
        layer.positions.clear();
        layer.colors.clear();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The colour the last primitive set stays current, as drawing one at a time leaves it.
    glColor4f(b.lastColor[0], b.lastColor[1], b.lastColor[2], b.lastColor[3]);
}

void ResetBatch()
{
    Batch& b = s_batch;
    b.usedLayers = 0;
    b.vertices = 0;
    b.mapped = false;
}

// Chooses the layer for a primitive of the given kind (0 fill, 1 lines) that may light the cells `cells` visits,
// and marks them as drawn by it.
template <typename Cells>
BatchLayer& PlaceInLayer(int kind, Cells cells)
{
    Batch& b = s_batch;
    if (!b.mapped)
    {
        MapBatch();
    }
    int after = 0;
    cells([&](size_t cell) { after = std::max(after, static_cast<int>(b.grid[cell])); });
    // The grid holds 1 + layer: the new primitive goes at or after the last layer on its cells, in its own kind.
    int layer = after > 0 ? after - 1 : kind;
    if (layer % 2 != kind)
    {
        ++layer;
    }
    if (layer >= k_maxLayers)
    {
        FlushDrawing();
        MapBatch();
        layer = kind;
    }
    const uint16_t mark = static_cast<uint16_t>(layer + 1);
    cells([&](size_t cell) { b.grid[cell] = mark; });
    if (static_cast<size_t>(layer) >= b.layers.size())
    {
        b.layers.resize(static_cast<size_t>(layer) + 1);
    }
    b.usedLayers = std::max(b.usedLayers, layer + 1);
    return b.layers[static_cast<size_t>(layer)];
}

void Append(BatchLayer& layer, const qxVec2& v, const float* rgba)
{
    layer.positions.push_back(v.x);
    layer.positions.push_back(v.y);
    layer.colors.insert(layer.colors.end(), rgba, rgba + 4);
    ++s_batch.vertices;
}

void NoteColor(const float* rgba)
{
    std::copy(rgba, rgba + 4, s_batch.lastColor);
}

void AfterAppend()
{
    if (s_batch.vertices >= k_maxBatchVertices)
    {
        FlushDrawing();
    }
}

// A fill as the triangles of the fan from its first vertex, blended at half intensity and opacity.
void BatchFill(const qxVec2* vertices, int count, const qxColor& color)
{
    if (count < 3)
    {
        return;
    }
    const float rgba[4] = {0.5f * color.r, 0.5f * color.g, 0.5f * color.b, 0.5f};
    std::vector<float> gx(static_cast<size_t>(count)), gy(static_cast<size_t>(count));
    if (!s_batch.mapped)
    {
        MapBatch();
    }
    for (int i = 0; i < count; ++i)
    {
        ToGrid(vertices[i].x, vertices[i].y, &gx[static_cast<size_t>(i)], &gy[static_cast<size_t>(i)]);
    }
    BatchLayer& layer = PlaceInLayer(0, [&](auto visit) { FillCells(gx.data(), gy.data(), count, visit); });
    for (int i = 1; i + 1 < count; ++i)
    {
        Append(layer, vertices[0], rgba);
        Append(layer, vertices[i], rgba);
        Append(layer, vertices[i + 1], rgba);
    }
    NoteColor(rgba);
}

// Segments as pairs of points (first, second, first, second, ...), all in one colour.
void BatchSegments(const qxVec2* points, int pointCount, const float* rgba)
{
    if (pointCount < 2)
    {
        return;
    }
    if (!s_batch.mapped)
    {
        MapBatch();
    }
    std::vector<float> g(static_cast<size_t>(pointCount) * 2);
    for (int i = 0; i < pointCount; ++i)
    {
        ToGrid(points[i].x, points[i].y, &g[2 * static_cast<size_t>(i)], &g[2 * static_cast<size_t>(i) + 1]);
    }
    BatchLayer& layer = PlaceInLayer(1, [&](auto visit) {
        for (int i = 0; i + 1 < pointCount; i += 2)
        {
            const size_t a = 2 * static_cast<size_t>(i);
            LineCells(g[a], g[a + 1], g[a + 2], g[a + 3], visit);
        }
    });
    for (int i = 0; i + 1 < pointCount; i += 2)
    {
        Append(layer, points[i], rgba);
        Append(layer, points[i + 1], rgba);
    }
    NoteColor(rgba);
}

void BatchLoop(const qxVec2* vertices, int count, const qxColor& color)
{
    if (count < 2)
    {
        return;
    }
    std::vector<qxVec2> pairs;
    pairs.reserve(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        pairs.push_back(vertices[i]);
        pairs.push_back(vertices[(i + 1) % count]);
    }
    const float rgba[4] = {color.r, color.g, color.b, 1.0f};
    BatchSegments(pairs.data(), static_cast<int>(pairs.size()), rgba);
}

void LineLoop(const qxVec2* vertices, int count, const qxColor& color)
{
    if (s_batch.on)
    {
        BatchLoop(vertices, count, color);
        AfterAppend();
        return;
    }
    ++s_batch.drawCalls;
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
    if (s_batch.on)
    {
        BatchFill(vertices, count, color);
        BatchLoop(vertices, count, color);
        AfterAppend();
        return;
    }
    ++s_batch.drawCalls;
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
    DrawBitmapText(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), text, s_textScale);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Screen text is placed as a raster position under gluOrtho2D(0, w, h, 0) would be: scaled onto the viewport.
void DrawScreenTextGL(int x, int y, const char* text)
{
    x *= s_textScale;
    y *= s_textScale;
    const int w = glutGet(GLUT_WINDOW_WIDTH);
    const int h = glutGet(GLUT_WINDOW_HEIGHT);
    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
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

void FlushDrawing()
{
    if (DebugDraw::HasTarget())
    {
        DrawLayers();
    }
    ResetBatch();
}

void SetTextScale(int scale)
{
    s_textScale = scale >= 1 && scale <= 8 ? scale : 1;
}

void SetDrawBatching(bool on)
{
    FlushDrawing();
    s_batch.on = on;
}

bool DrawBatching()
{
    return s_batch.on;
}

int DrawCallCount()
{
    return s_batch.drawCalls;
}

void ResetDrawCallCount()
{
    s_batch.drawCalls = 0;
}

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
    if (s_batch.on)
    {
        const qxVec2 radiusLine[2] = {center, p};
        const float rgba[4] = {color.r, color.g, color.b, 1.0f};
        BatchSegments(radiusLine, 2, rgba);
        AfterAppend();
        return;
    }
    ++s_batch.drawCalls;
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
    if (s_batch.on)
    {
        const qxVec2 segment[2] = {p1, p2};
        const float rgba[4] = {color.r, color.g, color.b, 1.0f};
        BatchSegments(segment, 2, rgba);
        AfterAppend();
        return;
    }
    ++s_batch.drawCalls;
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

    if (s_batch.on)
    {
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        const qxVec2 xAxis[2] = {p1, p1 + axisScale * xf.rotation.GetXAxis()};
        const qxVec2 yAxis[2] = {p1, p1 + axisScale * xf.rotation.GetYAxis()};
        BatchSegments(xAxis, 2, red);
        BatchSegments(yAxis, 2, green);
        AfterAppend();
        return;
    }
    ++s_batch.drawCalls;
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
    FlushDrawing();
    ++s_batch.drawCalls;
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
        FlushDrawing();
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
        FlushDrawing();
        DrawWorldTextGL(pw, text);
    }
}

void DebugDraw::DrawAABB(qxAABB* aabb, const qxColor& color)
{
    if (!HasTarget())
    {
        return;
    }
    if (s_batch.on)
    {
        const qxVec2 corners[4] = {aabb->lower, qxVec2(aabb->upper.x, aabb->lower.y), aabb->upper,
                                   qxVec2(aabb->lower.x, aabb->upper.y)};
        BatchLoop(corners, 4, color);
        AfterAppend();
        return;
    }
    ++s_batch.drawCalls;
    glColor3f(color.r, color.g, color.b);
    glBegin(GL_LINE_LOOP);
    glVertex2f(aabb->lower.x, aabb->lower.y);
    glVertex2f(aabb->upper.x, aabb->lower.y);
    glVertex2f(aabb->upper.x, aabb->upper.y);
    glVertex2f(aabb->lower.x, aabb->upper.y);
    glEnd();
}
