#include "engine/collision/qxCollision.h"
#include "engine/collision/internal/qxEPCollider.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

static qxContactID qxMakeContactID(uint8 indexA, uint8 indexB, uint8 typeA, uint8 typeB)
{
    qxContactID id;
    // Clears the whole key before the fields are written, so that equal features give equal keys.
    id.key = 0;
    id.cf.indexA = indexA;
    id.cf.indexB = indexB;
    id.cf.typeA = typeA;
    id.cf.typeB = typeB;
    return id;
}

// Writes a complete one-point manifold. The normal and localPoint are in the edge's frame, while
// circleCenter is in the circle's own frame.
static void qxSetSinglePoint(qxManifold* manifold, qxManifold::Type type, const qxVec2& localNormal,
                             const qxVec2& localPoint, const qxVec2& circleCenter, qxContactID id)
{
    manifold->pointCount = 1;
    manifold->type = type;
    manifold->localNormal = localNormal;
    manifold->localPoint = localPoint;
    manifold->points[0].id = id;
    manifold->points[0].localPoint = circleCenter;
}

// The circle is tested against the edge's two vertex regions and its face region. In a vertex region that a
// neighbouring segment's face covers, the neighbour reports the contact instead.
void qxCollideEdgeAndCircle(qxManifold* manifold, const qxEdgeShape* edgeA, const qxTransform& xfA,
                            const qxCircleShape* circleB, const qxTransform& xfB)
{
    manifold->pointCount = 0;

    // Circle centre in the edge's frame.
    qxVec2 Q = qxMulT(xfA, qxMul(xfB, circleB->m_p));

    qxVec2 A = edgeA->m_vertex1, B = edgeA->m_vertex2;
    qxVec2 e = B - A;

    // Barycentric coordinates of Q along the edge.
    float u = qxDot(e, B - Q);
    // Neither value is divided by the edge length yet; together they add up to the squared length.
    // For A = (0,0), B = (4,0) and Q = (1,2), u is 12 and v is 4.
    float v = qxDot(e, Q - A);

    float radius = edgeA->m_radius + circleB->m_radius;

    const uint8 indexB = 0;
    const uint8 typeB = qxContactFeature::vertex;

    // Region of vertex1.
    if (v <= 0.0f)
    {
        qxVec2 d = Q - A;
        float dd = qxDot(d, d);
        if (dd > radius * radius)
        {
            return;
        }

        if (edgeA->m_hasVertex0)
        {
            // The distance test comes first, so this only decides which segment owns a real
            // contact. With A at (0,0), vertex0 at (-2,0) and Q at (-0.1,0.2), u1 is 0.2 and the
            // previous segment takes it.
            qxVec2 A1 = edgeA->m_vertex0;
            qxVec2 B1 = A;
            qxVec2 e1 = B1 - A1;
            float u1 = qxDot(e1, B1 - Q);

            // The circle lies in the face region of the previous segment.
            if (u1 > 0.0f)
            {
                return;
            }
        }

        // A vertex contact is stored like one between two circles: the vertex acts as the first
        // centre and the normal stays zero. The index, 0 here and 1 for vertex2, keeps the two
        // ends apart.
        qxSetSinglePoint(manifold, qxManifold::circles, qxVec2(0.0f, 0.0f), A, circleB->m_p,
                         qxMakeContactID(0, indexB, qxContactFeature::vertex, typeB));
        return;
    }

    // Region of vertex2.
    if (u <= 0.0f)
    {
        qxVec2 d = Q - B;
        float dd = qxDot(d, d);
        if (dd > radius * radius)
        {
            return;
        }

        if (edgeA->m_hasVertex3)
        {
            // Mirrors the test at vertex1: a positive projection onto the next segment means that
            // the circle is above that segment rather than off its start.
            qxVec2 B2 = edgeA->m_vertex3;
            qxVec2 A2 = B;
            qxVec2 e2 = B2 - A2;
            float v2 = qxDot(e2, Q - A2);

            // The circle lies in the face region of the next segment.
            if (v2 > 0.0f)
            {
                return;
            }
        }

        qxSetSinglePoint(manifold, qxManifold::circles, qxVec2(0.0f, 0.0f), B, circleB->m_p,
                         qxMakeContactID(1, indexB, qxContactFeature::vertex, typeB));
        return;
    }

    // Face region.
    // Only reached with an edge so short that its squared length is no float: no face to stand on.
    float den = qxDot(e, e);
    // Written as a negated comparison so that a NaN also returns, and the division below never
    // sees zero.
    if (!(den > 0.0f))
    {
        return;
    }
    // Closest point on the edge. With u = 12, v = 4 and a squared length of 16, A = (0,0) and B =
    // (4,0) give P = (1,0).
    qxVec2 P = (1.0f / den) * (u * A + v * B);
    qxVec2 d = Q - P;
    float dd = qxDot(d, d);
    if (dd > radius * radius)
    {
        return;
    }

    qxVec2 n(-e.y, e.x);
    // Turns the normal towards the circle's side, so the edge collides from both sides. A centre
    // exactly on the line keeps the unflipped normal.
    if (qxDot(n, Q - A) < 0.0f)
    {
        n.Set(-n.x, -n.y);
    }
    n.Normalize();

    qxSetSinglePoint(manifold, qxManifold::faceA, n, A, circleB->m_p,
                     qxMakeContactID(0, indexB, qxContactFeature::face, typeB));
}

// Runs the whole edge against polygon test. The steps depend on each other through member fields:
// the side and normal range need the three edge normals, both separation tests need the chosen
// normal and the transformed polygon, and clipping needs the axis that won.
void qxEPCollider::Collide(qxManifold* manifold, const qxEdgeShape* edgeA, const qxTransform& xfA,
                           const qxPolygonShape* polygonB, const qxTransform& xfB)
{
    // Maps the polygon's frame into the edge's frame, where all the tests below are done;
    // WriteManifold uses its inverse to go back.
    m_xf = qxMulT(xfA, xfB);

    m_centroidB = qxMul(m_xf, polygonB->m_centroid);

    m_v0 = edgeA->m_vertex0;
    m_v1 = edgeA->m_vertex1;
    m_v2 = edgeA->m_vertex2;
    m_v3 = edgeA->m_vertex3;

    // A neighbour on top of the shared vertex (a chain point given twice) has no direction: treat it as
    // absent, or its zero normal would cost the segment its whole side.
    bool hasVertex0 = edgeA->m_hasVertex0 && (m_v0.x != m_v1.x || m_v0.y != m_v1.y);
    bool hasVertex3 = edgeA->m_hasVertex3 && (m_v3.x != m_v2.x || m_v3.y != m_v2.y);

    // Absent neighbours have no normal; keep the fields defined all the same.
    m_normal0.SetZero();
    m_normal2.SetZero();

    qxVec2 edge1 = m_v2 - m_v1;
    edge1.Normalize();
    // The front normal points to the right of the direction from v1 to v2: an edge along (1,0) has
    // the normal (0,-1). The neighbours' normals follow the same rule, so their offsets can be
    // compared.
    m_normal1.Set(edge1.y, -edge1.x);
    // Positive when the polygon's centroid is on the front side of this edge's line.
    float offset1 = qxDot(m_normal1, m_centroidB - m_v1);
    float offset0 = 0.0f, offset2 = 0.0f;
    bool convex1 = false, convex2 = false;

    if (hasVertex0)
    {
        qxVec2 edge0 = m_v1 - m_v0;
        edge0.Normalize();
        m_normal0.Set(edge0.y, -edge0.x);
        // A left turn at the joint makes the front side bulge outwards. For edge0 = (0.8,-0.6) and
        // edge1 = (1,0) the cross product is 0.6, so the joint is convex.
        convex1 = qxCross(edge0, edge1) >= 0.0f;
        offset0 = qxDot(m_normal0, m_centroidB - m_v0);
    }

    if (hasVertex3)
    {
        qxVec2 edge2 = m_v3 - m_v2;
        edge2.Normalize();
        m_normal2.Set(edge2.y, -edge2.x);
        convex2 = qxCross(edge1, edge2) > 0.0f;
        offset2 = qxDot(m_normal2, m_centroidB - m_v2);
    }

    ChooseNormalRange(hasVertex0, hasVertex3, convex1, convex2, offset0, offset1, offset2);
    TransformPolygon(polygonB);

    // Must be set before the separation tests, since ComputePolygonSeparation compares against it.
    m_radius = 2.0f * qx_polygonSkin;

    manifold->pointCount = 0;

    qxEdgePolygonAxis edgeAxis = ComputeEdgeSeparation();
    if (edgeAxis.separation > m_radius)
    {
        return;
    }

    qxEdgePolygonAxis polygonAxis = ComputePolygonSeparation();
    // The noAxis result carries no real separation, so the type is checked before the value is
    // used.
    if (polygonAxis.type != qxEdgePolygonAxis::noAxis && polygonAxis.separation > m_radius)
    {
        return;
    }

    // Prefer the edge's face unless the polygon's is clearly better, so the manifold does not flicker.
    const float relativeTolerance = 0.98f;
    const float absoluteTolerance = 0.001f;

    qxEdgePolygonAxis primaryAxis;
    if (polygonAxis.type == qxEdgePolygonAxis::noAxis)
    {
        primaryAxis = edgeAxis;
    }
    else if (polygonAxis.separation > relativeTolerance * edgeAxis.separation + absoluteTolerance)
    {
        primaryAxis = polygonAxis;
    }
    else
    {
        primaryAxis = edgeAxis;
    }

    manifold->type = primaryAxis.type == qxEdgePolygonAxis::edgeAxis ? qxManifold::faceA : qxManifold::faceB;

    qxClipVertex ie[2];
    qxClipReferenceFace rf;
    FindIncidentEdge(primaryAxis, ie, &rf);

    // Both side normals point outwards, away from the reference face along its line. For a front
    // face from (0,0) to (2,0) with normal (0,-1), sideNormal1 is (-1,0) and sideNormal2 is (1,0).
    rf.sideNormal1.Set(rf.normal.y, -rf.normal.x);
    rf.sideNormal2 = -rf.sideNormal1;
    rf.sideOffset1 = qxDot(rf.sideNormal1, rf.point1);
    rf.sideOffset2 = qxDot(rf.sideNormal2, rf.point2);

    // Clip the incident edge against the side planes of the reference face; both ends must survive.
    qxClipVertex clipPoints1[2];
    qxClipVertex clipPoints2[2];
    int32 np;

    np = qxClipSegmentToLine(clipPoints1, ie, rf.sideNormal1, rf.sideOffset1, rf.index1);
    // The type is already written at this point, but pointCount is still zero, so the manifold
    // counts as empty.
    if (np < qx_manifoldPointCapacity)
    {
        return;
    }

    np = qxClipSegmentToLine(clipPoints2, clipPoints1, rf.sideNormal2, rf.sideOffset2, rf.index2);
    if (np < qx_manifoldPointCapacity)
    {
        return;
    }

    WriteManifold(manifold, polygonB, primaryAxis, rf, clipPoints2);
}

// The neighbours' convexity and the polygon centroid's offsets from the three edge lines decide the side the polygon
// is on and the range of normals the contact may take. The cases are one table of the possible neighbour
// configurations, kept together so they read against each other.
void qxEPCollider::ChooseNormalRange(bool hasVertex0, bool hasVertex3, bool convex1, bool convex2, float offset0,
                                     float offset1, float offset2)
{
    // Which side the polygon is on, and the range of normals the neighbours leave to this edge.
    if (hasVertex0 && hasVertex3)
    {
        // The limits bound how far a polygon normal may tilt from m_normal on either side. A limit
        // equal to m_normal leaves only the face direction on that side, a neighbour's normal
        // opens the range up to that neighbour, and a limit of -m_normal, used at free ends,
        // leaves the side open.
        if (convex1 && convex2)
        {
            // Both joints bulge forwards, so being in front of any one of the three lines puts the
            // centroid outside the bulge.
            m_front = offset0 >= 0.0f || offset1 >= 0.0f || offset2 >= 0.0f;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal0;
                m_upperLimit = m_normal2;
            }
            else
            {
                // Seen from behind, both joints are hollows, so the range closes to the single
                // direction -m_normal1.
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal1;
                m_upperLimit = -m_normal1;
            }
        }
        else if (convex1)
        {
            // The convex joint at v1 lets the previous line decide alone, while the hollow at v2
            // requires being in front of both lines that form it.
            m_front = offset0 >= 0.0f || (offset1 >= 0.0f && offset2 >= 0.0f);
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal0;
                m_upperLimit = m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                // The joint at v2 is a hollow from the front but a bulge from behind, so the range
                // opens there. On the back side the lower limit belongs to v2 and the upper one to
                // v1, the reverse of the front.
                m_lowerLimit = -m_normal2;
                m_upperLimit = -m_normal1;
            }
        }
        else if (convex2)
        {
            // The mirror image of the previous case: the bulge is now at v2 and the hollow at v1.
            m_front = offset2 >= 0.0f || (offset0 >= 0.0f && offset1 >= 0.0f);
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal1;
                m_upperLimit = m_normal2;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal1;
                m_upperLimit = -m_normal0;
            }
        }
        else
        {
            // Between two hollows the centroid counts as in front only when it is in front of all
            // three lines.
            m_front = offset0 >= 0.0f && offset1 >= 0.0f && offset2 >= 0.0f;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal1;
                m_upperLimit = m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                // Both joints are bulges from behind, so each side opens up to the reversed normal
                // of its neighbour.
                m_lowerLimit = -m_normal2;
                m_upperLimit = -m_normal0;
            }
        }
    }
    else if (hasVertex0)
    {
        if (convex1)
        {
            m_front = offset0 >= 0.0f || offset1 >= 0.0f;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal0;
                // No neighbour exists at v2, so the limit opposite to m_normal leaves that side
                // open for contacts with the free end.
                m_upperLimit = -m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                // Here m_normal is reversed, so m_normal1 is its opposite and leaves the free v2
                // side open, while the upper limit closes the side of v1.
                m_lowerLimit = m_normal1;
                m_upperLimit = -m_normal1;
            }
        }
        else
        {
            m_front = offset0 >= 0.0f && offset1 >= 0.0f;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = m_normal1;
                m_upperLimit = -m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = m_normal1;
                m_upperLimit = -m_normal0;
            }
        }
    }
    else if (hasVertex3)
    {
        if (convex2)
        {
            m_front = offset1 >= 0.0f || offset2 >= 0.0f;
            if (m_front)
            {
                m_normal = m_normal1;
                // The free end is now v1, so on the front side it is the lower limit that is left
                // open.
                m_lowerLimit = -m_normal1;
                m_upperLimit = m_normal2;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal1;
                m_upperLimit = m_normal1;
            }
        }
        else
        {
            m_front = offset1 >= 0.0f && offset2 >= 0.0f;
            if (m_front)
            {
                m_normal = m_normal1;
                m_lowerLimit = -m_normal1;
                m_upperLimit = m_normal1;
            }
            else
            {
                m_normal = -m_normal1;
                m_lowerLimit = -m_normal2;
                m_upperLimit = m_normal1;
            }
        }
    }
    else
    {
        // A lone edge has two equal sides and no neighbours to respect: both limits are opposite
        // to m_normal, so no polygon normal is ruled out. A centroid exactly on the line counts as
        // front.
        m_front = offset1 >= 0.0f;
        if (m_front)
        {
            m_normal = m_normal1;
            m_lowerLimit = -m_normal1;
            m_upperLimit = -m_normal1;
        }
        else
        {
            m_normal = -m_normal1;
            m_lowerLimit = m_normal1;
            m_upperLimit = m_normal1;
        }
    }
}

void qxEPCollider::TransformPolygon(const qxPolygonShape* polygonB)
{
    // The polygon in the edge's frame.
    m_polygonB.count = polygonB->m_count;
    for (int32 i = 0; i < polygonB->m_count; ++i)
    {
        m_polygonB.vertices[i] = qxMul(m_xf, polygonB->m_vertices[i]);
        // Normals are directions, so they take the rotation without the translation.
        m_polygonB.normals[i] = qxMul(m_xf.rotation, polygonB->m_normals[i]);
    }
}

// The incident edge (two clip vertices) and the reference face of the primary axis.
void qxEPCollider::FindIncidentEdge(const qxEdgePolygonAxis& primaryAxis, qxClipVertex ie[2],
                                    qxClipReferenceFace* rfOut) const
{
    qxClipReferenceFace& rf = *rfOut;
    if (primaryAxis.type == qxEdgePolygonAxis::edgeAxis)
    {
        // The incident edge is the polygon edge most anti-parallel to the edge normal.
        int32 bestIndex = 0;
        // The lowest dot product marks the polygon edge that faces the reference face most
        // directly. A strict comparison keeps the first of equal candidates.
        float bestValue = qxDot(m_normal, m_polygonB.normals[0]);
        for (int32 i = 1; i < m_polygonB.count; ++i)
        {
            float value = qxDot(m_normal, m_polygonB.normals[i]);
            if (value < bestValue)
            {
                bestValue = value;
                bestIndex = i;
            }
        }

        int32 i1 = bestIndex;
        int32 i2 = i1 + 1 < m_polygonB.count ? i1 + 1 : 0;

        ie[0].v = m_polygonB.vertices[i1];
        ie[0].id = qxMakeContactID(0, static_cast<uint8>(i1), qxContactFeature::face, qxContactFeature::vertex);

        ie[1].v = m_polygonB.vertices[i2];
        ie[1].id = qxMakeContactID(0, static_cast<uint8>(i2), qxContactFeature::face, qxContactFeature::vertex);

        if (m_front)
        {
            rf.index1 = 0;
            rf.index2 = 1;
            rf.point1 = m_v1;
            rf.point2 = m_v2;
            rf.normal = m_normal1;
        }
        else
        {
            // The ends swap together with the normal, so the side normals that Collide derives
            // from rf still point outwards.
            rf.index1 = 1;
            rf.index2 = 0;
            rf.point1 = m_v2;
            rf.point2 = m_v1;
            rf.normal = -m_normal1;
        }
    }
    else
    {
        // The roles are reversed: a polygon face is the reference and the whole edge is the
        // incident segment to be clipped.
        uint8 face = static_cast<uint8>(primaryAxis.index);
        ie[0].v = m_v1;
        ie[0].id = qxMakeContactID(0, face, qxContactFeature::vertex, qxContactFeature::face);

        ie[1].v = m_v2;
        ie[1].id = qxMakeContactID(0, face, qxContactFeature::vertex, qxContactFeature::face);

        rf.index1 = primaryAxis.index;
        rf.index2 = rf.index1 + 1 < m_polygonB.count ? rf.index1 + 1 : 0;
        rf.point1 = m_polygonB.vertices[rf.index1];
        rf.point2 = m_polygonB.vertices[rf.index2];
        rf.normal = m_polygonB.normals[rf.index1];
    }
}

// The clipped points within reach become the manifold's, in the frame of the face they were found against.
void qxEPCollider::WriteManifold(qxManifold* manifold, const qxPolygonShape* polygonB,
                                 const qxEdgePolygonAxis& primaryAxis, const qxClipReferenceFace& rf,
                                 const qxClipVertex clipPoints2[2]) const
{
    if (primaryAxis.type == qxEdgePolygonAxis::edgeAxis)
    {
        manifold->localNormal = rf.normal;
        manifold->localPoint = rf.point1;
    }
    else
    {
        // Taken from the untransformed polygon because a faceB manifold keeps its reference face
        // in the polygon's own frame, while rf holds the same face in the edge's frame.
        manifold->localNormal = polygonB->m_normals[rf.index1];
        manifold->localPoint = polygonB->m_vertices[rf.index1];
    }

    int32 pointCount = 0;
    for (int32 i = 0; i < qx_manifoldPointCapacity; ++i)
    {
        // Clipping only trimmed the segment sideways, so each point's depth must still be checked.
        // A point farther than m_radius from the reference face is dropped, and the kept ones are
        // packed from index 0.
        float separation = qxDot(rf.normal, clipPoints2[i].v - rf.point1);

        if (separation <= m_radius)
        {
            qxManifoldPoint* cp = manifold->points + pointCount;

            if (primaryAxis.type == qxEdgePolygonAxis::edgeAxis)
            {
                // Brings the point from the edge's frame back into the polygon's.
                cp->localPoint = qxMulT(m_xf, clipPoints2[i].v);
                cp->id = clipPoints2[i].id;
            }
            else
            {
                // Points stay in the edge's frame; the features are named from A's side.
                cp->localPoint = clipPoints2[i].v;
                cp->id.cf.typeA = clipPoints2[i].id.cf.typeB;
                cp->id.cf.typeB = clipPoints2[i].id.cf.typeA;
                cp->id.cf.indexA = clipPoints2[i].id.cf.indexB;
                cp->id.cf.indexB = clipPoints2[i].id.cf.indexA;
            }

            ++pointCount;
        }
    }

    manifold->pointCount = pointCount;
}

// Measures the polygon's deepest vertex along m_normal. For an edge on the x axis with m_normal
// (0,-1), vertices at y = -1 and y = 0.02 give 1 and -0.02, so the result is -0.02. Either end of
// the edge would serve as origin, as both lie on its line.
qxEdgePolygonAxis qxEPCollider::ComputeEdgeSeparation() const
{
    qxEdgePolygonAxis axis;
    axis.type = qxEdgePolygonAxis::edgeAxis;
    axis.index = m_front ? 0 : 1;
    axis.separation = qx_maxFloat;

    for (int32 i = 0; i < m_polygonB.count; ++i)
    {
        float s = qxDot(m_normal, m_polygonB.vertices[i] - m_v1);
        if (s < axis.separation)
        {
            axis.separation = s;
        }
    }

    return axis;
}

// Looks for the polygon face that separates the edge best, among the faces whose normals the
// neighbours allow. If every face is ruled out, the type stays noAxis and Collide falls back to
// the edge's own axis.
qxEdgePolygonAxis qxEPCollider::ComputePolygonSeparation() const
{
    qxEdgePolygonAxis axis;
    axis.type = qxEdgePolygonAxis::noAxis;
    axis.index = -1;
    axis.separation = -qx_maxFloat;

    // Tells the two limits apart: on the front side it points from v1 to v2, on the back side from
    // v2 to v1, which is why ChooseNormalRange swaps the limits there.
    qxVec2 perp(-m_normal.y, m_normal.x);

    for (int32 i = 0; i < m_polygonB.count; ++i)
    {
        qxVec2 n = -m_polygonB.normals[i];

        float s1 = qxDot(n, m_polygonB.vertices[i] - m_v1);
        float s2 = qxDot(n, m_polygonB.vertices[i] - m_v2);
        // The face separates only if both ends of the edge are beyond it, so the nearer or deeper
        // end counts.
        float s = qxMin(s1, s2);

        // Tested before the normal range, because a face with both ends beyond reach rules out
        // contact whichever segment owns its direction.
        if (s > m_radius)
        {
            // A separating axis: no collision.
            axis.type = qxEdgePolygonAxis::polygonAxis;
            axis.index = i;
            axis.separation = s;
            return axis;
        }

        // Normals outside the range the neighbours allow belong to the neighbouring segments.
        if (qxDot(n, perp) >= 0.0f)
        {
            // True when n leans farther from m_normal than the limit does. With the limit equal to
            // m_normal, n has to match it within the tolerance; with the opposite limit, no unit
            // normal fails.
            if (qxDot(n - m_upperLimit, m_normal) < -qx_angularTolerance)
            {
                continue;
            }
        }
        else
        {
            if (qxDot(n - m_lowerLimit, m_normal) < -qx_angularTolerance)
            {
                continue;
            }
        }

        if (s > axis.separation)
        {
            axis.type = qxEdgePolygonAxis::polygonAxis;
            axis.index = i;
            axis.separation = s;
        }
    }

    return axis;
}

void qxCollideEdgeAndPolygon(qxManifold* manifold, const qxEdgeShape* edgeA, const qxTransform& xfA,
                             const qxPolygonShape* polygonB, const qxTransform& xfB)
{
    // Holds all the working state of one test, so nothing carries over from one pair of shapes to
    // the next.
    qxEPCollider collider;
    collider.Collide(manifold, edgeA, xfA, polygonB, xfB);
}
