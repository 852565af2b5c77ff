/*
 * Builds the contact between a circle and either another circle or a convex polygon, with at most
 * one point. Both collision functions set pointCount to zero first and return early when the
 * shapes are apart, so the other manifold fields carry meaning only when pointCount is 1.
 * Positions and normals are stored in the shapes' local frames.
 */
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

void qxCollideCircles(qxManifold* manifold, const qxCircleShape* circleA, const qxTransform& xfA,
                      const qxCircleShape* circleB, const qxTransform& xfB)
{
    manifold->pointCount = 0;

    qxVec2 pA = qxMul(xfA, circleA->m_p);
    qxVec2 pB = qxMul(xfB, circleB->m_p);

    qxVec2 d = pB - pA;
    float distSqr = qxDot(d, d);
    float rA = circleA->m_radius, rB = circleB->m_radius;
    float radius = rA + rB;
    // Compares squares to avoid a root. Exact touching counts as contact: radii 1 and 0.5 with
    // centres 1.5 apart give 2.25 against 2.25, which does not return.
    if (distSqr > radius * radius)
    {
        return;
    }

    manifold->type = qxManifold::circles;
    manifold->localPoint = circleA->m_p;
    // For this type the two stored centres are enough to derive a direction later, so no normal is
    // kept.
    manifold->localNormal.SetZero();
    manifold->pointCount = 1;

    manifold->points[0].localPoint = circleB->m_p;
    manifold->points[0].id.key = 0;
}

// The one contact point a circle makes with a polygon face or vertex.
static void qxSetCirclePoint(qxManifold* manifold, const qxVec2& localNormal, const qxVec2& localPoint,
                             const qxCircleShape* circleB)
{
    manifold->pointCount = 1;
    manifold->type = qxManifold::faceA;
    manifold->localNormal = localNormal;
    manifold->localPoint = localPoint;
    manifold->points[0].localPoint = circleB->m_p;
    manifold->points[0].id.key = 0;
}

void qxCollidePolygonAndCircle(qxManifold* manifold, const qxPolygonShape* polygonA, const qxTransform& xfA,
                               const qxCircleShape* circleB, const qxTransform& xfB)
{
    manifold->pointCount = 0;

    // Circle centre in the polygon's frame.
    qxVec2 c = qxMul(xfB, circleB->m_p);
    qxVec2 cLocal = qxMulT(xfA, c);

    // Face of least penetration.
    int32 normalIndex = 0;
    float separation = -qx_maxFloat;
    float radius = polygonA->m_radius + circleB->m_radius;
    int32 vertexCount = polygonA->m_count;
    const qxVec2* vertices = polygonA->m_vertices;
    const qxVec2* normals = polygonA->m_normals;

    for (int32 i = 0; i < vertexCount; ++i)
    {
        // Signed distance of the centre from the face line, positive outside. The largest value
        // over all faces is the least penetration.
        float s = qxDot(normals[i], cLocal - vertices[i]);

        if (s > radius)
        {
            // Separated along this face.
            return;
        }

        if (s > separation)
        {
            separation = s;
            normalIndex = i;
        }
    }

    int32 vertIndex1 = normalIndex;
    int32 vertIndex2 = vertIndex1 + 1 < vertexCount ? vertIndex1 + 1 : 0;
    qxVec2 v1 = vertices[vertIndex1];
    qxVec2 v2 = vertices[vertIndex2];

    // Centre inside the polygon: the face of least penetration is the contact face.
    if (separation < qx_epsilon)
    {
        qxSetCirclePoint(manifold, normals[normalIndex], 0.5f * (v1 + v2), circleB);
        return;
    }

    // Which Voronoi region of the face holds the centre.
    float u1 = qxDot(cLocal - v1, v2 - v1);
    // u1 and u2 are projections from each end towards the other. On a face from (0,0) to (4,0), a
    // centre at x = -1 gives u1 = -4, so the first vertex is nearest.
    float u2 = qxDot(cLocal - v2, v1 - v2);
    if (u1 <= 0.0f)
    {
        if (qxDistanceSquared(cLocal, v1) > radius * radius)
        {
            return;
        }

        // The centre lies at least qx_epsilon outside the face here, so this vector is not zero
        // and can be normalized.
        qxVec2 normal = cLocal - v1;
        normal.Normalize();
        qxSetCirclePoint(manifold, normal, v1, circleB);
    }
    else if (u2 <= 0.0f)
    {
        if (qxDistanceSquared(cLocal, v2) > radius * radius)
        {
            return;
        }

        qxVec2 normal = cLocal - v2;
        normal.Normalize();
        qxSetCirclePoint(manifold, normal, v2, circleB);
    }
    else
    {
        qxVec2 faceCenter = 0.5f * (v1 + v2);
        float s = qxDot(cLocal - faceCenter, normals[vertIndex1]);
        if (s > radius)
        {
            return;
        }

        qxSetCirclePoint(manifold, normals[vertIndex1], faceCenter, circleB);
    }
}
