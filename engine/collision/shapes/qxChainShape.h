#pragma once

#include "engine/collision/shapes/qxShapeFields.h"

class qxEdgeShape;

/// A chain of segments through an owned vertex array; child i runs from vertex i to vertex i + 1.
class qxChainShape : public qxShape
{
public:
    static constexpr qxShapeKindInfo s_kind{chain, "qxChainShape", "chain"};
    /// Lists the shape's fields for the fixture dump, the JSON document and Python; see qxShapeField.
    template <typename Visitor> static void Describe(Visitor& visitor);
    /// Lists what a world snapshot keeps beside the described fields, to the bit.
    template <typename Visitor> static void DescribeExactState(Visitor& visitor);

    /// An empty chain.
    qxChainShape();

    /// Copies own their vertices, so a chain copied by value is released once per copy.
    qxChainShape(const qxChainShape& other);
    qxChainShape& operator=(const qxChainShape& other);

    /// Releases the vertex array.
    ~qxChainShape() override;

    /// Closed chain: the first vertex is repeated at the end and the ends are joined as neighbours.
    void CreateLoop(const qxVec2* vertices, int32 count);

    /// Open chain through the vertices.
    void CreateChain(const qxVec2* vertices, int32 count);

    /// Neighbour before the first vertex, so a chain can join another without catching bodies.
    void SetPrevVertex(const qxVec2& prevVertex);

    /// Neighbour after the last vertex.
    void SetNextVertex(const qxVec2& nextVertex);

    /// Copy placed in the allocator, with its own vertex array.
    qxShape* Clone(qxBlockAllocator* allocator) const override;
    /// One child per segment.
    int32 GetChildCount() const override;

    /// Child segment with its neighbours filled in.
    void GetChildEdge(qxEdgeShape* edge, int32 index) const;

    /// Always false: a chain has no inside.
    bool TestPoint(const qxTransform& xf, const qxVec2& p) const override;
    /// Ray against one segment.
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                 int32 childIndex) const override;
    /// Box around one segment, grown by the skin.
    void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const override;
    /// No mass.
    void ComputeMass(qxMassData* massData, float density) const override;

    /// The vertices, in metres; owned.
    qxVec2* m_vertices;
    /// Number of vertices (one more than the segments).
    int32 m_count;
    /// The neighbours beyond the ends, when set.
    qxVec2 m_prevVertex, m_nextVertex;
    /// Whether each neighbour is set.
    bool m_hasPrevVertex, m_hasNextVertex;
};

inline qxChainShape::qxChainShape()
{
    m_type = chain;
    m_radius = qx_polygonSkin;
    m_vertices = nullptr;
    m_count = 0;
    m_prevVertex.SetZero();
    m_nextVertex.SetZero();
    m_hasPrevVertex = false;
    m_hasNextVertex = false;
}

template <typename Visitor> void qxChainShape::Describe(Visitor& visitor)
{
    using F = qxShapeField<qxChainShape, qxVec2>;
    using Flag = qxShapeField<qxChainShape, bool>;
    visitor.Vertices(qxShapeVertices<qxChainShape>{
        "vertices", "vertices", "Polygons and chains: the vertices in body coordinates.",
        [](const qxChainShape& shape) -> const qxVec2* { return shape.m_vertices; },
        [](const qxChainShape& shape) { return shape.m_count; },
        [](qxChainShape& shape, const qxVec2* points, int32 count) { shape.CreateChain(points, count); }, 2, 2147483647,
        "CreateChain", 0, true, "loop",
        [](qxChainShape& shape, const qxVec2* points, int32 count) { shape.CreateLoop(points, count); }});
    visitor.Field(F{"m_prevVertex", &qxChainShape::m_prevVertex, "prevVertex", "prev_vertex",
                    "Chains: the ghost vertex before the first, used when has_prev_vertex."}
                      .OnlyWith(&qxChainShape::m_hasPrevVertex));
    visitor.Field(F{"m_nextVertex", &qxChainShape::m_nextVertex, "nextVertex", "next_vertex",
                    "Chains: the ghost vertex after the last, used when has_next_vertex."}
                      .OnlyWith(&qxChainShape::m_hasNextVertex));
    visitor.Field(Flag{"m_hasPrevVertex", &qxChainShape::m_hasPrevVertex, "hasPrevVertex", "has_prev_vertex",
                       "Chains: whether prev_vertex smooths the first end."}
                      .OnlyWith(&qxChainShape::m_hasPrevVertex));
    visitor.Field(Flag{"m_hasNextVertex", &qxChainShape::m_hasNextVertex, "hasNextVertex", "has_next_vertex",
                       "Chains: whether next_vertex smooths the last end."}
                      .OnlyWith(&qxChainShape::m_hasNextVertex));
}

template <typename Visitor> void qxChainShape::DescribeExactState(Visitor& visitor)
{
    // The skin, which Describe leaves out as every chain has the same.
    visitor.Member(&qxChainShape::m_radius);
}
