#pragma once

#include "engine/collision/shapes/qxShapeFields.h"

/// A solid disc of radius m_radius (m) about m_p.
class qxCircleShape : public qxShape
{
public:
    static constexpr qxShapeKindInfo s_kind{circle, "qxCircleShape", "circle"};
    /// Lists the shape's fields for the fixture dump, the JSON document and Python; see qxShapeField.
    template <typename Visitor> static void Describe(Visitor& visitor);
    /// Lists what a world snapshot keeps beside the described fields, to the bit.
    template <typename Visitor> static void DescribeExactState(Visitor& visitor);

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

template <typename Visitor> void qxCircleShape::Describe(Visitor& visitor)
{
    visitor.Field(
        qxShapeField<qxCircleShape, float>{"m_radius", &qxCircleShape::m_radius, "radius", "radius",
                                           "The radius (circles) or the skin around the outline (edges), in m."}
            .Metres());
    visitor.Field(qxShapeField<qxCircleShape, qxVec2>{"m_p", &qxCircleShape::m_p, "center", "center",
                                                      "Circles: the centre in body coordinates."});
}

template <typename Visitor> void qxCircleShape::DescribeExactState(Visitor& visitor)
{
    // Describe holds all of a circle.
    (void)visitor;
}
