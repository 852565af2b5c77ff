#ifndef QX_CIRCLE_SHAPE_H
#define QX_CIRCLE_SHAPE_H

#include "engine/collision/shapes/qxShape.h"

class qxCircleShape : public qxShape
{
public:
    qxCircleShape();

    qxShape* Clone(qxBlockAllocator* allocator) const override;
    int32 GetChildCount() const override;
    bool TestPoint(const qxTransform& xf, const qxVec2& p) const override;
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                 int32 childIndex) const override;
    void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const override;
    void ComputeMass(qxMassData* massData, float density) const override;

    // Centre in body coordinates.
    qxVec2 m_p;
};

inline qxCircleShape::qxCircleShape()
{
    m_type = circle;
    m_radius = 0.0f;
    m_p.SetZero();
}

#endif
