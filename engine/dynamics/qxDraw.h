#pragma once

#include "engine/foundation/qxMath.h"

/// A colour of the debug picture.
/// Components from 0 to 1; the sink chooses its own alpha.
struct qxColor
{
    /// Uninitialised, like the math types.
    qxColor() {}
    /// A colour from its components.
    qxColor(float red, float green, float blue) : r(red), g(green), b(blue) {}
    /// Sets the components.
    void Set(float red, float green, float blue)
    {
        r = red;
        g = green;
        b = blue;
    }

    float r, g, b;
};

/// The sink the world describes its debug picture to, in world coordinates.
class qxDraw
{
public:
    /// A sink that draws nothing until its flags are set.
    qxDraw();
    /// Sinks are destroyed through the base.
    virtual ~qxDraw() {}

    /// The layers DrawDebugData draws.
    enum
    {
        shapesFlag = 0x0001,
        jointsFlag = 0x0002,
        aabbsFlag = 0x0004,
        pairsFlag = 0x0008,
        centerOfMassFlag = 0x0010
    };

    /// Chooses the layers.
    void SetFlags(uint32 flags) { m_layerFlags = flags; }
    /// The chosen layers.
    uint32 GetFlags() const { return m_layerFlags; }
    /// Adds layers.
    void AppendFlags(uint32 flags) { m_layerFlags |= flags; }
    /// Removes layers.
    void ClearFlags(uint32 flags) { m_layerFlags &= ~flags; }

    /// Closed outline.
    virtual void DrawPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) = 0;
    /// Filled polygon with its outline.
    virtual void DrawSolidPolygon(const qxVec2* vertices, int32 vertexCount, const qxColor& color) = 0;
    /// Circle outline; centre and radius in metres.
    virtual void DrawCircle(const qxVec2& center, float radius, const qxColor& color) = 0;
    /// Filled, with a radius line along the unit vector axis.
    virtual void DrawSolidCircle(const qxVec2& center, float radius, const qxVec2& axis, const qxColor& color) = 0;
    /// A line segment.
    virtual void DrawSegment(const qxVec2& p1, const qxVec2& p2, const qxColor& color) = 0;
    /// A frame: position and two axes.
    virtual void DrawTransform(const qxTransform& xf) = 0;

protected:
    uint32 m_layerFlags;
};
