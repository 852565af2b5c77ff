#ifndef QX_POLYGON_SHAPE_H
#define QX_POLYGON_SHAPE_H

#include "engine/collision/shapes/qxShape.h"

// A convex polygon of at most qx_polygonVertexCapacity vertices, counter-clockwise.
class qxPolygonShape : public qxShape
{
public:
    qxPolygonShape();

    qxShape* Clone(qxBlockAllocator* allocator) const override;
    int32 GetChildCount() const override;

    // Convex hull of the first qx_polygonVertexCapacity points. Input with no usable hull (fewer than three
    // points, or all of them on one line) gives the 2 x 2 box.
    void Set(const qxVec2* points, int32 count);

    // Box with half extents hx, hy centred on the origin.
    void SetAsBox(float hx, float hy);

    // Box with half extents hx, hy, centred on center and rotated by angle.
    void SetAsBox(float hx, float hy, const qxVec2& center, float angle);

    bool TestPoint(const qxTransform& xf, const qxVec2& p) const override;
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                 int32 childIndex) const override;
    void ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const override;
    void ComputeMass(qxMassData* massData, float density) const override;

    // False when some vertex lies on the inner side of an edge's line (reflex or clockwise).
    bool Validate() const;

    qxVec2 m_centroid;
    qxVec2 m_vertices[qx_polygonVertexCapacity];
    qxVec2 m_normals[qx_polygonVertexCapacity];
    int32 m_count;
};

inline qxPolygonShape::qxPolygonShape()
{
    m_type = polygon;
    m_radius = qx_polygonSkin;
    m_count = 0;
    m_centroid.SetZero();
}

#endif
