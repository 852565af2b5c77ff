#pragma once

#include "engine/collision/qxCollision.h"
#include "engine/foundation/qxBlockAllocator.h"
#include "engine/foundation/qxMath.h"

/// Geometry in body coordinates. A fixture holds its own copy made with Clone.
class qxShape
{
public:
    /// The shape kinds; they index the contact registry, so typeCount stays last.
    enum Type
    {
        circle = 0,
        edge = 1,
        polygon = 2,
        chain = 3,
        typeCount = 4
    };

    /// Shapes are destroyed through the base.
    virtual ~qxShape() {}

    /// Copy of this shape placed in the given allocator.
    virtual qxShape* Clone(qxBlockAllocator* allocator) const = 0;

    /// Number of separately collidable pieces.
    virtual int32 GetChildCount() const = 0;

    /// Whether a world point lies inside the shape placed at xf (always false for edges and chains).
    virtual bool TestPoint(const qxTransform& xf, const qxVec2& p) const = 0;

    /// Casts a ray against one child placed at xf; true with the hit's fraction and normal in output.
    virtual bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                         int32 childIndex) const = 0;

    /// The tight box around one child placed at xf, radius included.
    virtual void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const = 0;

    /// Mass (kg), centre (m) and inertia about the body origin (kg·m²) at a density in kg/m².
    virtual void ComputeMass(qxMassData* massData, float density) const = 0;

    /// The shape's kind.
    Type GetType() const { return m_type; }

    Type m_type;
    /// Skin thickness; for circles the radius.
    float m_radius;
};

/// True for a shape a fixture can take: a known kind whose numbers are all finite, a radius not below zero, a convex
/// counter-clockwise polygon of 3 to 8 vertices, a chain of at least two vertices.
bool qxIsValid(const qxShape& shape);
