#pragma once

#include "engine/collision/qxCollision.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/foundation/qxMath.h"

// Where formatted overlay text goes instead of the canvas. Tests install a recording sink.
class SceneTextSink
{
public:
    virtual ~SceneTextSink() = default;
    virtual void ScreenText(int x, int y, const char* text) = 0;
    virtual void WorldText(const qxVec2& pw, const char* text) = 0;
};

// A line list (vertices 0-1, 2-3, ...) with a colour per vertex, blended along each line. With `placed`, the
// vertices are in a frame at `origin` turned by `degrees` about z.
struct SceneLineList
{
    const qxVec2* vertices = nullptr;
    const qxColor* colors = nullptr;
    int32 count = 0;
    // Below 1 the lines are translucent, blended over what is under them.
    float alpha = 1.0f;
    bool placed = false;
    qxVec2 origin = qxVec2(0.0f, 0.0f);
    float degrees = 0.0f;
};

// What a scene's picture is drawn onto: the engine's draw interface plus what scenes draw that it lacks (points,
// text and line lists with a colour per vertex). The testbed installs an OpenGL canvas; without one scenes run
// headless and draw nothing.
class SceneCanvas : public qxDraw
{
public:
    /// A square point of `size` pixels.
    virtual void DrawPoint(const qxVec2& p, float size, const qxColor& color) = 0;
    /// Round points of one size, each in its own colour.
    virtual void DrawRoundPoints(const qxVec2* points, const qxColor* colors, int32 count, float size) = 0;
    /// Finished text at a window pixel, counted from the top-left corner.
    virtual void DrawScreenText(int x, int y, const char* text) = 0;
    /// Finished text at a world point.
    virtual void DrawWorldText(const qxVec2& pw, const char* text) = 0;
    virtual void DrawLineList(const SceneLineList& lines) = 0;
};

/// Installs the canvas every scene draws on from then on; null draws nothing.
void SetSceneCanvas(SceneCanvas* canvas);
/// The installed canvas, or null.
SceneCanvas* GetSceneCanvas();

// A scene's renderer, registered with its world: passes what the world and the scene draw on to the installed
// canvas, and formats overlay text itself, so that text reaches a sink also without a canvas.
class SceneDraw : public qxDraw
{
public:
    // Every line the scenes format is far shorter; longer text is cut, never overrun.
    static constexpr int k_textCapacity = 256;

    void DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override;
    void DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) override;
    void DrawCircle(const qxVec2& center, float radius, const qxColor& color) override;
    void DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color) override;
    void DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color) override;
    void DrawTransform(const qxTransform& xf) override;

    void DrawPoint(const qxVec2& p, float size, const qxColor& color);
    void DrawRoundPoints(const qxVec2* points, const qxColor* colors, int32 count, float size);
    void DrawString(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void DrawString(const qxVec2& pw, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The box's outline, as a polygon through its four corners from the lower one, counter-clockwise.
    void DrawAABB(qxAABB* aabb, const qxColor& color);
    void DrawLineList(const SceneLineList& lines);

    void SetTextSink(SceneTextSink* sink) { m_textSink = sink; }
    SceneTextSink* GetTextSink() const { return m_textSink; }

private:
    SceneTextSink* m_textSink = nullptr;
};
