/*
 * Builds the contact manifold of two convex polygons with a separating axis test followed by
 * clipping. Each polygon's edges are searched for the one that separates the other polygon most,
 * and a separation above the summed skin radii ends the work with an empty manifold. Otherwise one
 * of the two edges becomes the reference face, the most opposed edge of the other polygon is cut
 * to its sides, and the points near enough are stored in local coordinates. The helpers keep no
 * state and take the polygon whose edge is tested first, so the caller swaps the arguments to test
 * the other one.
 */
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxPolygonShape.h"

// Separation of poly2 from edge1 of poly1, measured along that edge's world normal.
static float qxEdgeSeparation(const qxPolygonShape* poly1, const qxTransform& xf1, int32 edge1,
                              const qxPolygonShape* poly2, const qxTransform& xf2)
{
    const qxVec2* vertices1 = poly1->m_vertices;
    const qxVec2* normals1 = poly1->m_normals;

    int32 count2 = poly2->m_count;
    const qxVec2* vertices2 = poly2->m_vertices;

    assert(0 <= edge1 && edge1 < poly1->m_count);

    qxVec2 normal1World = qxMul(xf1.rotation, normals1[edge1]);
    // Turning the one normal into poly2's frame lets the loop use the local vertices directly;
    // only the chosen vertex is transformed to world space.
    qxVec2 normal1 = qxMulT(xf2.rotation, normal1World);

    // Support vertex of poly2 against the normal.
    int32 index = 0;
    float minDot = qx_maxFloat;
    for (int32 i = 0; i < count2; ++i)
    {
        float dot = qxDot(vertices2[i], normal1);
        if (dot < minDot)
        {
            minDot = dot;
            index = i;
        }
    }

    qxVec2 v1 = qxMul(xf1, vertices1[edge1]);
    qxVec2 v2 = qxMul(xf2, vertices2[index]);
    // Negative means overlap by that depth: a face at x = 1 with normal (1, 0) and a support
    // vertex at x = 0.9 give -0.1.
    float separation = qxDot(v2 - v1, normal1World);
    return separation;
}

// Largest edge separation of poly1 against poly2, found by climbing from the edge facing poly2's centroid.
static float qxFindMaxSeparation(int32* edgeIndex, const qxPolygonShape* poly1, const qxTransform& xf1,
                                 const qxPolygonShape* poly2, const qxTransform& xf2)
{
    int32 count1 = poly1->m_count;
    const qxVec2* normals1 = poly1->m_normals;

    qxVec2 d = qxMul(xf2, poly2->m_centroid) - qxMul(xf1, poly1->m_centroid);
    // The length of d does not matter, since the dots are only compared with each other.
    qxVec2 dLocal1 = qxMulT(xf1.rotation, d);

    int32 edge = 0;
    float maxDot = -qx_maxFloat;
    for (int32 i = 0; i < count1; ++i)
    {
        float dot = qxDot(normals1[i], dLocal1);
        if (dot > maxDot)
        {
            maxDot = dot;
            edge = i;
        }
    }

    // The centroid only gives a starting guess, so both neighbours are measured to learn which way
    // the separation rises. Indices wrap: with four edges, the one before edge 0 is edge 3.
    float s = qxEdgeSeparation(poly1, xf1, edge, poly2, xf2);

    int32 prevEdge = edge - 1 >= 0 ? edge - 1 : count1 - 1;
    float sPrev = qxEdgeSeparation(poly1, xf1, prevEdge, poly2, xf2);

    int32 nextEdge = edge + 1 < count1 ? edge + 1 : 0;
    float sNext = qxEdgeSeparation(poly1, xf1, nextEdge, poly2, xf2);

    int32 bestEdge;
    float bestSeparation;
    int32 increment;
    if (sPrev > s && sPrev > sNext)
    {
        increment = -1;
        bestEdge = prevEdge;
        bestSeparation = sPrev;
    }
    else if (sNext > s)
    {
        increment = 1;
        bestEdge = nextEdge;
        bestSeparation = sNext;
    }
    else
    {
        *edgeIndex = edge;
        return s;
    }

    // The walk keeps one direction and stops at the first edge that does not improve. Each further
    // step needs a strictly larger separation, so it cannot circle for ever.
    for (;;)
    {
        if (increment == -1)
        {
            edge = bestEdge - 1 >= 0 ? bestEdge - 1 : count1 - 1;
        }
        else
        {
            edge = bestEdge + 1 < count1 ? bestEdge + 1 : 0;
        }

        s = qxEdgeSeparation(poly1, xf1, edge, poly2, xf2);

        if (s > bestSeparation)
        {
            bestEdge = edge;
            bestSeparation = s;
        }
        else
        {
            break;
        }
    }

    *edgeIndex = bestEdge;
    return bestSeparation;
}

// The edge of poly2 most anti-parallel to the reference normal, as two clip vertices.
static void qxFindIncidentEdge(qxClipVertex c[2], const qxPolygonShape* poly1, const qxTransform& xf1, int32 edge1,
                               const qxPolygonShape* poly2, const qxTransform& xf2)
{
    const qxVec2* normals1 = poly1->m_normals;

    int32 count2 = poly2->m_count;
    const qxVec2* vertices2 = poly2->m_vertices;
    const qxVec2* normals2 = poly2->m_normals;

    assert(0 <= edge1 && edge1 < poly1->m_count);

    // Reference normal in poly2's frame.
    qxVec2 normal1 = qxMulT(xf2.rotation, qxMul(xf1.rotation, normals1[edge1]));

    int32 index = 0;
    float minDot = qx_maxFloat;
    for (int32 i = 0; i < count2; ++i)
    {
        float dot = qxDot(normal1, normals2[i]);
        if (dot < minDot)
        {
            minDot = dot;
            index = i;
        }
    }

    int32 i1 = index;
    // Edge i runs from vertex i to vertex i + 1, the last one closing back to vertex 0, and normal
    // i belongs to that edge.
    int32 i2 = i1 + 1 < count2 ? i1 + 1 : 0;

    c[0].v = qxMul(xf2, vertices2[i1]);
    // The reference polygon fills the A half of the id here, even when it is polyB;
    // qxCollidePolygons swaps the halves afterwards. Indices must fit in eight bits.
    c[0].id.cf.indexA = static_cast<uint8>(edge1);
    c[0].id.cf.indexB = static_cast<uint8>(i1);
    c[0].id.cf.typeA = qxContactFeature::face;
    c[0].id.cf.typeB = qxContactFeature::vertex;

    c[1].v = qxMul(xf2, vertices2[i2]);
    c[1].id.cf.indexA = static_cast<uint8>(edge1);
    c[1].id.cf.indexB = static_cast<uint8>(i2);
    c[1].id.cf.typeA = qxContactFeature::face;
    c[1].id.cf.typeB = qxContactFeature::vertex;
}

// Reference face from the axis of least penetration, incident edge clipped to its side planes, and the points
// within the skins kept.
void qxCollidePolygons(qxManifold* manifold, const qxPolygonShape* polyA, const qxTransform& xfA,
                       const qxPolygonShape* polyB, const qxTransform& xfB)
{
    // Cleared first so that every early return below leaves an empty manifold.
    manifold->pointCount = 0;
    float totalRadius = polyA->m_radius + polyB->m_radius;

    int32 edgeA = 0;
    float separationA = qxFindMaxSeparation(&edgeA, polyA, xfA, polyB, xfB);
    // Polygons whose skins overlap still collide: a gap of 0.015 with two radii of 0.01 is under
    // 0.02 and goes on.
    if (separationA > totalRadius)
    {
        return;
    }

    int32 edgeB = 0;
    float separationB = qxFindMaxSeparation(&edgeB, polyB, xfB, polyA, xfA);
    if (separationB > totalRadius)
    {
        return;
    }

    const qxPolygonShape* poly1;
    const qxPolygonShape* poly2;
    qxTransform xf1, xf2;
    int32 edge1;
    bool flip;
    // With separationA at -0.010 the threshold is -0.0098 + 0.001 = -0.0088, so B at -0.009 leaves
    // the face on A and B at -0.008 takes it.
    const float k_relativeTol = 0.98f;
    const float k_absoluteTol = 0.001f;

    // Keep the reference face on A unless B's is clearly better, so the manifold does not flicker.
    if (separationB > k_relativeTol * separationA + k_absoluteTol)
    {
        poly1 = polyB;
        poly2 = polyA;
        xf1 = xfB;
        xf2 = xfA;
        edge1 = edgeB;
        manifold->type = qxManifold::faceB;
        flip = true;
    }
    else
    {
        poly1 = polyA;
        poly2 = polyB;
        xf1 = xfA;
        xf2 = xfB;
        edge1 = edgeA;
        manifold->type = qxManifold::faceA;
        flip = false;
    }

    qxClipVertex incidentEdge[2];
    qxFindIncidentEdge(incidentEdge, poly1, xf1, edge1, poly2, xf2);

    int32 count1 = poly1->m_count;
    const qxVec2* vertices1 = poly1->m_vertices;

    int32 iv1 = edge1;
    int32 iv2 = edge1 + 1 < count1 ? edge1 + 1 : 0;

    qxVec2 v11 = vertices1[iv1];
    qxVec2 v12 = vertices1[iv2];

    qxVec2 localTangent = v12 - v11;
    localTangent.Normalize();

    // Crossing with 1 turns the tangent a quarter clockwise, (1, 0) to (0, -1), which points
    // outward for counter-clockwise vertices.
    qxVec2 localNormal = qxCross(localTangent, 1.0f);
    qxVec2 planePoint = 0.5f * (v11 + v12);

    qxVec2 tangent = qxMul(xf1.rotation, localTangent);
    qxVec2 normal = qxCross(tangent, 1.0f);

    // From here v11 and v12 are world points; planePoint had to be taken while they were still
    // local.
    v11 = qxMul(xf1, v11);
    v12 = qxMul(xf1, v12);

    // Face offset, and side offsets widened by the skins.
    float frontOffset = qxDot(normal, v11);
    // For a face from x = 0 to x = 2 and a total radius of 0.02, the offsets are 0.02 and 2.02,
    // which keeps x from -0.02 to 2.02.
    float sideOffset1 = -qxDot(tangent, v11) + totalRadius;
    float sideOffset2 = qxDot(tangent, v12) + totalRadius;

    qxClipVertex clipPoints1[2];
    qxClipVertex clipPoints2[2];
    int np;

    np = qxClipSegmentToLine(clipPoints1, incidentEdge, -tangent, sideOffset1, iv1);
    if (np < 2)
    {
        return;
    }

    // Works on the output of the first cut, so the result lies between both side planes.
    np = qxClipSegmentToLine(clipPoints2, clipPoints1, tangent, sideOffset2, iv2);
    if (np < 2)
    {
        return;
    }

    // The plane is stored in the reference polygon's frame and the points in the other's, the
    // split that qxWorldManifold::Initialize relies on.
    manifold->localNormal = localNormal;
    manifold->localPoint = planePoint;

    int32 pointCount = 0;
    // Both clip points are present here, and the capacity must not exceed the two entries of
    // clipPoints2.
    for (int32 i = 0; i < qx_manifoldPointCapacity; ++i)
    {
        float separation = qxDot(normal, clipPoints2[i].v) - frontOffset;

        if (separation <= totalRadius)
        {
            // Kept points are packed from slot 0, even if only the second one passes. The impulses
            // are not written here.
            qxManifoldPoint* cp = manifold->points + pointCount;
            cp->localPoint = qxMulT(xf2, clipPoints2[i].v);
            cp->id = clipPoints2[i].id;
            if (flip)
            {
                // Ids always name A's feature first.
                qxContactFeature cf = cp->id.cf;
                // Vertex 2 of A on face 3 of B was built as face 3, vertex 2 and becomes vertex 2,
                // face 3.
                cp->id.cf.indexA = cf.indexB;
                cp->id.cf.indexB = cf.indexA;
                cp->id.cf.typeA = cf.typeB;
                cp->id.cf.typeB = cf.typeA;
            }
            ++pointCount;
        }
    }

    manifold->pointCount = pointCount;
}
