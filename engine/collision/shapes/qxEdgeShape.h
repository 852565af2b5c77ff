#pragma once

#include "engine/collision/shapes/qxShape.h"

/// A segment; the optional neighbours let a chain's segments join without catching bodies.
class qxEdgeShape : public qxShape
{
public:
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
