#pragma once

#include "engine/collision/shapes/qxShapeFields.h"

/// A segment; the optional neighbours let a chain's segments join without catching bodies.
class qxEdgeShape : public qxShape
{
public:
    static constexpr qxShapeKindInfo s_kind{edge, "qxEdgeShape", "edge"};
    /// Lists the shape's fields for the fixture dump, the JSON document and Python; see qxShapeField.
    template <typename Visitor> static void Describe(Visitor& visitor);
    /// Lists what a world snapshot keeps beside the described fields, to the bit.
    template <typename Visitor> static void DescribeExactState(Visitor& visitor);

    /// A zero-length segment at the origin, with no neighbours.
    qxEdgeShape();

    /// Sets the segment and forgets the neighbours.
    void Set(const qxVec2& v1, const qxVec2& v2);

    /// Copy placed in the allocator.
    qxShape* Clone(qxBlockAllocator* allocator) const override;
    /// One child.
    int32 GetChildCount() const override;
    /// Always false: a segment has no inside.
    bool TestPoint(const qxTransform& xf, const qxVec2& p) const override;
    /// Ray against the segment, hitting either side.
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                 int32 childIndex) const override;
    /// Box around the segment, grown by the skin.
    void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const override;
    /// No mass; the centre is the segment's midpoint.
    void ComputeMass(qxMassData* massData, float density) const override;

    /// The segment's ends, in metres.
    qxVec2 m_vertex1, m_vertex2;
    /// The neighbours before vertex1 and after vertex2, when there are any.
    qxVec2 m_vertex0, m_vertex3;
    /// Whether each neighbour is set.
    bool m_hasVertex0, m_hasVertex3;
};

inline qxEdgeShape::qxEdgeShape()
{
    m_type = edge;
    m_radius = qx_polygonSkin;
    m_vertex0.x = 0.0f;
    m_vertex0.y = 0.0f;
    m_vertex3.x = 0.0f;
    m_vertex3.y = 0.0f;
    m_hasVertex0 = false;
    m_hasVertex3 = false;
}

template <typename Visitor> void qxEdgeShape::Describe(Visitor& visitor)
{
    using F = qxShapeField<qxEdgeShape, qxVec2>;
    // The skin is the same for every edge, so the document leaves it out.
    visitor.Field(
        qxShapeField<qxEdgeShape, float>{"m_radius", &qxEdgeShape::m_radius, nullptr, "radius",
                                         "The radius (circles) or the skin around the outline (edges), in m."});
    visitor.Field(F{"m_vertex0", &qxEdgeShape::m_vertex0, "vertex0", "vertex0",
                    "Edges: the ghost vertex before vertex1, used when has_vertex0."}
                      .OnlyWith(&qxEdgeShape::m_hasVertex0));
    visitor.Field(F{"m_vertex1", &qxEdgeShape::m_vertex1, "vertex1", "vertex1", "Edges: the first end."});
    visitor.Field(F{"m_vertex2", &qxEdgeShape::m_vertex2, "vertex2", "vertex2", "Edges: the second end."});
    visitor.Field(F{"m_vertex3", &qxEdgeShape::m_vertex3, "vertex3", "vertex3",
                    "Edges: the ghost vertex after vertex2, used when has_vertex3."}
                      .OnlyWith(&qxEdgeShape::m_hasVertex3));
    visitor.Field(qxShapeField<qxEdgeShape, bool>{"m_hasVertex0", &qxEdgeShape::m_hasVertex0, "hasVertex0",
                                                  "has_vertex0", "Edges: whether vertex0 smooths the first end."}
                      .OnlyWith(&qxEdgeShape::m_hasVertex0));
    visitor.Field(qxShapeField<qxEdgeShape, bool>{"m_hasVertex3", &qxEdgeShape::m_hasVertex3, "hasVertex3",
                                                  "has_vertex3", "Edges: whether vertex3 smooths the second end."}
                      .OnlyWith(&qxEdgeShape::m_hasVertex3));
}

template <typename Visitor> void qxEdgeShape::DescribeExactState(Visitor& visitor)
{
    // Describe holds all of an edge.
    (void)visitor;
}
