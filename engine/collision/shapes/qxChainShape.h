#ifndef QX_CHAIN_SHAPE_H
#define QX_CHAIN_SHAPE_H

#include "engine/collision/shapes/qxShape.h"

class qxEdgeShape;

// A chain of segments through an owned vertex array; child i runs from vertex i to vertex i + 1.
class qxChainShape : public qxShape
{
public:
    qxChainShape();

    // Copies own their vertices, so a chain copied by value is released once per copy.
    qxChainShape(const qxChainShape& other);
    qxChainShape& operator=(const qxChainShape& other);

    // Releases the vertex array.
    ~qxChainShape() override;

    // Closed chain: the first vertex is repeated at the end and the ends are joined as neighbours.
    void CreateLoop(const qxVec2* vertices, int32 count);

    // Open chain through the vertices.
    void CreateChain(const qxVec2* vertices, int32 count);

    // Neighbour before the first vertex, so a chain can join another without catching bodies.
    void SetPrevVertex(const qxVec2& prevVertex);

    // Neighbour after the last vertex.
    void SetNextVertex(const qxVec2& nextVertex);

    qxShape* Clone(qxBlockAllocator* allocator) const override;
    int32 GetChildCount() const override;

    // Child segment with its neighbours filled in.
    void GetChildEdge(qxEdgeShape* edge, int32 index) const;

    bool TestPoint(const qxTransform& xf, const qxVec2& p) const override;
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                 int32 childIndex) const override;
    void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const override;
    void ComputeMass(qxMassData* massData, float density) const override;

    qxVec2* m_vertices;
    int32 m_count;
    qxVec2 m_prevVertex, m_nextVertex;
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

#endif
