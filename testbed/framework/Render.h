#pragma once

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/foundation/qxMath.h"

// Where formatted overlay text goes. The renderer formats every line itself and hands the finished
// text to a sink; without one it draws the text with GLUT's bitmap font. Tests install a recording sink.
class TextSink
{
public:
    virtual ~TextSink() = default;
    virtual void ScreenText(int x, int y, const char* text) = 0;
    virtual void WorldText(const qxVec2& pw, const char* text) = 0;
};

// Shapes and lines are gathered into a few vertex arrays and drawn together when FlushDrawing is called, before
// any text or point, or when the arrays grow large; every pixel comes out as it would drawing one primitive at a
// time. Code that issues GL calls of its own between debug-draw calls flushes first, and so does whoever changes the
// matrices or reads the picture back. With batching off every primitive is drawn at once, on its own.
void FlushDrawing();
void SetDrawBatching(bool on);
bool DrawBatching();
// The GL draw calls the renderer issued since the last ResetDrawCallCount (a begin/end pair or an array draw each).
int DrawCallCount();
void ResetDrawCallCount();
// Window pixels per text pixel (1 on the desktop; the web page's device pixel ratio, rounded): glyphs grow by it and
// screen text's places, given in text pixels, are scaled by it too, so the lines keep their layout.
void SetTextScale(int scale);

// The testbed's debug-draw sink: OpenGL into the current GLUT window. Without one (a scene built
// and stepped headless) every operation still runs its own part, formatting included, but issues no GL call;
// text still reaches a sink.
class DebugDraw : public qxDraw
{
public:
    // Whether a GL context is there to draw into: GLUT has a current window. Renderers derived from this one
    // ask the same before their own GL calls.
    static bool HasTarget();

    // Every line the testbed formats is far shorter; longer text is cut, never overrun.
    static constexpr int k_textCapacity = 256;
    static constexpr int k_circleSegments = 16;

    ~DebugDraw() override {}

    void DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override;
    void DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override;
    void DrawCircle(const qxVec2& center, float radius, const qxColor& color) override;
    void DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color) override;
    void DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color) override;
    void DrawTransform(const qxTransform& xf) override;

    void DrawPoint(const qxVec2& p, float size, const qxColor& color);
    void DrawString(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void DrawString(const qxVec2& pw, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void DrawAABB(qxAABB* aabb, const qxColor& color);

    void SetTextSink(TextSink* sink) { m_textSink = sink; }
    TextSink* GetTextSink() const { return m_textSink; }

private:
    TextSink* m_textSink = nullptr;
};
