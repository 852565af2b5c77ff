#ifndef QX_DRAW_H
#define QX_DRAW_H

#include "engine/foundation/qxMath.h"

// Components from 0 to 1; the sink chooses its own alpha.
struct qxColor
{
    qxColor() {}
    qxColor(float red, float green, float blue) : r(red), g(green), b(blue) {}
    void Set(float red, float green, float blue)
    {
        r = red;
        g = green;
        b = blue;
    }

    float r, g, b;
};

// The sink the world describes its debug picture to, in world coordinates.
class qxDraw
{
public:
    qxDraw();
    virtual ~qxDraw() {}

    enum
    {
        shapesFlag = 0x0001,
        jointsFlag = 0x0002,
        aabbsFlag = 0x0004,
        pairsFlag = 0x0008,
        centerOfMassFlag = 0x0010
    };

    void SetFlags(uint32 flags) { m_layerFlags = flags; }
    uint32 GetFlags() const { return m_layerFlags; }
    void AppendFlags(uint32 flags) { m_layerFlags |= flags; }
    void ClearFlags(uint32 flags) { m_layerFlags &= ~flags; }

    // Closed outline.
    virtual void DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) = 0;
    virtual void DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) = 0;
    virtual void DrawCircle(const qxVec2& center, float radius, const qxColor& color) = 0;
    // Filled, with a radius line along the unit vector axis.
    virtual void DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color) = 0;
    virtual void DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color) = 0;
    // A frame: position and two axes.
    virtual void DrawTransform(const qxTransform& xf) = 0;

protected:
    uint32 m_layerFlags;
};

#endif
