#pragma once

#include "engine/collision/shapes/qxShapeFields.h"

/// A convex polygon of at most qx_polygonVertexCapacity vertices, counter-clockwise.
class qxPolygonShape : public qxShape
{
public:
    static constexpr qxShapeKindInfo s_kind{polygon, "qxPolygonShape", "polygon"};
    /// Lists the shape's fields for the fixture dump, the JSON document and Python; see qxShapeField.
    template <typename Visitor> static void Describe(Visitor& visitor);
    /// Lists what a world snapshot keeps beside the described fields, to the bit.
    template <typename Visitor> static void DescribeExactState(Visitor& visitor);

    /// An empty polygon; give it vertices with Set or SetAsBox.
    qxPolygonShape();

    /// Copy placed in the allocator.
    qxShape* Clone(qxBlockAllocator* allocator) const override;
    /// One child.
    int32 GetChildCount() const override;

    /// Convex hull of the first qx_polygonVertexCapacity points. Input with no usable hull (fewer than three
    /// points, or all of them on one line) gives the 2 x 2 box.
    void Set(const qxVec2* points, int32 count);

    /// Box with half extents hx, hy centred on the origin.
    void SetAsBox(float hx, float hy);

    /// Box with half extents hx, hy, centred on center and rotated by angle.
    void SetAsBox(float hx, float hy, const qxVec2& center, float angle);

    /// Whether a world point lies inside the polygon (the skin excluded).
    bool TestPoint(const qxTransform& xf, const qxVec2& p) const override;
    /// Ray against the polygon.
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                 int32 childIndex) const override;
    /// Box around the polygon, grown by the skin.
    void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const override;
    /// Mass of the polygon at the density; inertia about the body origin.
    void ComputeMass(qxMassData* massData, float density) const override;

    /// False when some vertex lies on the inner side of an edge's line (reflex or clockwise).
    bool Validate() const;

    /// Centre of area, in body coordinates.
    qxVec2 m_centroid;
    /// Vertices, counter-clockwise, in body coordinates.
    qxVec2 m_vertices[qx_polygonVertexCapacity];
    /// Outward unit normal of the edge from vertex i to vertex i + 1.
    qxVec2 m_normals[qx_polygonVertexCapacity];
    /// Number of vertices.
    int32 m_count;
};

inline qxPolygonShape::qxPolygonShape()
{
    m_type = polygon;
    m_radius = qx_polygonSkin;
    m_count = 0;
    m_centroid.SetZero();
}

template <typename Visitor> void qxPolygonShape::Describe(Visitor& visitor)
{
    visitor.Vertices(qxShapeVertices<qxPolygonShape>{
        "vertices", "vertices", "Polygons and chains: the vertices in body coordinates.",
        [](const qxPolygonShape& shape) -> const qxVec2* { return shape.m_vertices; },
        [](const qxPolygonShape& shape) { return shape.m_count; },
        [](qxPolygonShape& shape, const qxVec2* points, int32 count) { shape.Set(points, count); }, 0,
        qx_polygonVertexCapacity, "Set", qx_polygonVertexCapacity, false});
}

template <typename Visitor> void qxPolygonShape::DescribeExactState(Visitor& visitor)
{
    // The vertex count first, so that the vertices go back where they were without being hulled again; then the
    // skin and what Set computed from the vertices.
    visitor.Member(&qxPolygonShape::m_count);
    visitor.Member(&qxPolygonShape::m_radius);
    visitor.Member(&qxPolygonShape::m_centroid);
    visitor.PerVertex(&qxPolygonShape::m_normals, &qxPolygonShape::m_count);
}
