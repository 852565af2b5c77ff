#pragma once

#include "engine/collision/shapes/qxShape.h"

/// A solid disc of radius m_radius (m) about m_p.
class qxCircleShape : public qxShape
{
public:
    /// A circle of radius zero at the origin.
    qxCircleShape();

    /// Copy placed in the allocator.
    qxShape* Clone(qxBlockAllocator* allocator) const override;
    /// One child.
    int32 GetChildCount() const override;
    /// Whether a world point lies in the disc.
    bool TestPoint(const qxTransform& xf, const qxVec2& p) const override;
    /// Ray against the circle.
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                 int32 childIndex) const override;
    /// Box around the disc.
    void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const override;
    /// Mass of the disc at the density; inertia about the body origin.
    void ComputeMass(qxMassData* massData, float density) const override;

    /// Centre in body coordinates.
    qxVec2 m_p;
};

inline qxCircleShape::qxCircleShape()
{
    m_type = circle;
    m_radius = 0.0f;
    m_p.SetZero();
}
