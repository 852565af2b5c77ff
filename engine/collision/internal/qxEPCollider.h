#pragma once

#include "engine/collision/qxCollision.h"
#include "engine/foundation/qxMath.h"

class qxEdgeShape;
class qxPolygonShape;

// A polygon expressed in another shape's frame.
struct qxLocalPolygon
{
    qxVec2 vertices[qx_polygonVertexCapacity];
    qxVec2 normals[qx_polygonVertexCapacity];
    int32 count;
};

// A candidate separating axis of an edge-polygon pair.
struct qxEdgePolygonAxis
{
    enum Type
    {
        noAxis = 0,
        edgeAxis = 1,
        polygonAxis = 2
    };

    Type type;
    int32 index;
    float separation;
};

// The reference face with its two side planes, against which the incident edge is clipped.
struct qxClipReferenceFace
{
    int32 index1, index2;
    qxVec2 point1, point2;
    qxVec2 normal;
    qxVec2 sideNormal1, sideNormal2;
    float sideOffset1, sideOffset2;
};

// Working state of one edge-polygon collision, everything in the edge's frame. The edge's neighbour vertices
// limit the contact normal so that a polygon sliding along a chain does not catch on its inner vertices.
class qxEPCollider
{
public:
    void Collide(qxManifold* manifold, const qxEdgeShape* edgeA, const qxTransform& xfA, const qxPolygonShape* polygonB,
                 const qxTransform& xfB);

    // The side the polygon is on and the range of normals the edge's neighbours leave to the contact.
    void ChooseNormalRange(bool hasVertex0, bool hasVertex3, bool convex1, bool convex2, float offset0, float offset1,
                           float offset2);

    // The polygon in the edge's frame.
    void TransformPolygon(const qxPolygonShape* polygonB);

    // The incident edge and the reference face it is clipped against, for the chosen axis.
    void FindIncidentEdge(const qxEdgePolygonAxis& primaryAxis, qxClipVertex ie[2], qxClipReferenceFace* rf) const;

    // The clipped points within reach, written as the manifold's points.
    void WriteManifold(qxManifold* manifold, const qxPolygonShape* polygonB, const qxEdgePolygonAxis& primaryAxis,
                       const qxClipReferenceFace& rf, const qxClipVertex clipPoints2[2]) const;

    // Smallest separation of the polygon's vertices along the edge normal facing it.
    qxEdgePolygonAxis ComputeEdgeSeparation() const;

    // Largest separation along the polygon's own normals that lie within the allowed normal range.
    qxEdgePolygonAxis ComputePolygonSeparation() const;

    qxLocalPolygon m_polygonB;
    qxTransform m_xf;
    qxVec2 m_centroidB;
    qxVec2 m_v0, m_v1, m_v2, m_v3;
    qxVec2 m_normal0, m_normal1, m_normal2;
    qxVec2 m_normal;
    qxVec2 m_lowerLimit, m_upperLimit;
    float m_radius;
    bool m_front;
};
