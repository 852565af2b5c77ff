#ifndef QX_SHAPE_H
#define QX_SHAPE_H

#include "engine/collision/qxCollision.h"
#include "engine/foundation/qxBlockAllocator.h"
#include "engine/foundation/qxMath.h"

// Geometry in body coordinates. A fixture holds its own copy made with Clone.
class qxShape
{
public:
    enum Type
    {
        circle = 0,
        edge = 1,
        polygon = 2,
        chain = 3,
        typeCount = 4
    };

    virtual ~qxShape() {}

    // Copy of this shape placed in the given allocator.
    virtual qxShape* Clone(qxBlockAllocator* allocator) const = 0;

    // Number of separately collidable pieces.
    virtual int32 GetChildCount() const = 0;

    virtual bool TestPoint(const qxTransform& xf, const qxVec2& p) const = 0;

    virtual bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                         int32 childIndex) const = 0;

    virtual void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const = 0;

    virtual void ComputeMass(qxMassData* massData, float density) const = 0;

    Type GetType() const { return m_type; }

    Type m_type;
    // Skin thickness; for circles the radius.
    float m_radius;
};

// True for a shape a fixture can take: a known kind whose numbers are all finite, a radius not below zero, a convex
// counter-clockwise polygon of 3 to 8 vertices, a chain of at least two vertices.
bool qxIsValid(const qxShape& shape);

#endif
