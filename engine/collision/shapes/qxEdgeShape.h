#ifndef QX_EDGE_SHAPE_H
#define QX_EDGE_SHAPE_H

#include "engine/collision/shapes/qxShape.h"

// A segment; the optional neighbours let a chain's segments join without catching bodies.
class qxEdgeShape : public qxShape
{
public:
    qxEdgeShape();

    // Sets the segment and forgets the neighbours.
    void Set(const qxVec2& v1, const qxVec2& v2);

    qxShape* Clone(qxBlockAllocator* allocator) const override;
    int32 GetChildCount() const override;
    bool TestPoint(const qxTransform& xf, const qxVec2& p) const override;
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                 int32 childIndex) const override;
    void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const override;
    void ComputeMass(qxMassData* massData, float density) const override;

    qxVec2 m_vertex1, m_vertex2;
    qxVec2 m_vertex0, m_vertex3;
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

#endif
