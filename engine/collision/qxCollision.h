#pragma once

#include "engine/foundation/qxMath.h"

class qxShape;
class qxCircleShape;
class qxEdgeShape;
class qxPolygonShape;

// The features that meet at a contact point; used to match points between steps.
struct qxContactFeature
{
    enum Type
    {
        vertex = 0,
        face = 1
    };

    uint8 indexA; // feature index on shape A
    uint8 indexB; // feature index on shape B
    uint8 typeA;  // feature type on shape A
    uint8 typeB;  // feature type on shape B
};

// The four feature bytes seen as one key, indexA in the lowest byte.
union qxContactID
{
    qxContactFeature cf;
    uint32 key;
};

static_assert(sizeof(qxContactID) == 4, "contact id must be four bytes");

// A contact point in body coordinates, with the impulses carried between steps.
struct qxManifoldPoint
{
    qxVec2 localPoint;
    float normalImpulse;
    float tangentImpulse;
    qxContactID id;
};

// How two shapes touch, in local coordinates so it can be re-evaluated as the bodies move.
struct qxManifold
{
    enum Type
    {
        circles = 0,
        faceA = 1,
        faceB = 2
    };

    qxManifoldPoint points[qx_manifoldPointCapacity];
    qxVec2 localNormal;
    qxVec2 localPoint;
    Type type;
    int32 pointCount;
};

// A manifold in world coordinates.
struct qxWorldManifold
{
    // Normal from A to B and contact points midway between the two surfaces.
    void Initialize(const qxManifold* manifold, const qxTransform& xfA, float radiusA, const qxTransform& xfB,
                    float radiusB);

    qxVec2 normal;
    qxVec2 points[qx_manifoldPointCapacity];
};

// Fate of a contact point between two successive manifolds.
enum qxPointState
{
    pointNull = 0,
    pointAdded = 1,
    pointPersisted = 2,
    pointRemoved = 3
};

// States of the old manifold's points (state1) and the new one's (state2), matched by id.
void qxGetPointStates(qxPointState state1[qx_manifoldPointCapacity], qxPointState state2[qx_manifoldPointCapacity],
                      const qxManifold* manifold1, const qxManifold* manifold2);

// A clipping vertex in world coordinates.
struct qxClipVertex
{
    qxVec2 v;
    qxContactID id;
};

struct qxRayCastInput
{
    qxVec2 p1, p2;
    float maxFraction;
};

// Hit at p1 + fraction * (p2 - p1) with the world surface normal there.
struct qxRayCastOutput
{
    qxVec2 normal;
    float fraction;
};

// Mass properties of a shape; I is about the shape origin, not the centre.
struct qxMassData
{
    float mass;
    qxVec2 center;
    float I;
};

// Axis-aligned box.
struct qxAABB
{
    bool IsValid() const;

    qxVec2 GetCenter() const { return 0.5f * (lower + upper); }

    qxVec2 GetExtents() const { return 0.5f * (upper - lower); }

    float GetPerimeter() const
    {
        float wx = upper.x - lower.x;
        float wy = upper.y - lower.y;
        return 2.0f * (wx + wy);
    }

    void Combine(const qxAABB& aabb)
    {
        lower = qxMin(lower, aabb.lower);
        upper = qxMax(upper, aabb.upper);
    }

    void Combine(const qxAABB& aabb1, const qxAABB& aabb2)
    {
        lower = qxMin(aabb1.lower, aabb2.lower);
        upper = qxMax(aabb1.upper, aabb2.upper);
    }

    // Touching counts as contained.
    bool Contains(const qxAABB& aabb) const
    {
        bool result = true;
        result = result && lower.x <= aabb.lower.x;
        result = result && lower.y <= aabb.lower.y;
        result = result && aabb.upper.x <= upper.x;
        result = result && aabb.upper.y <= upper.y;
        return result;
    }

    // A ray starting inside the box does not hit it.
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input) const;

    qxVec2 lower;
    qxVec2 upper;
};

// Touching boxes overlap.
inline bool qxTestOverlap(const qxAABB& a, const qxAABB& b)
{
    qxVec2 d1 = b.lower - a.upper;
    qxVec2 d2 = a.lower - b.upper;

    if (d1.x > 0.0f || d1.y > 0.0f)
    {
        return false;
    }

    if (d2.x > 0.0f || d2.y > 0.0f)
    {
        return false;
    }

    return true;
}

// Clips a segment against the half plane dot(normal, v) <= offset; returns the number of points kept.
int32 qxClipSegmentToLine(qxClipVertex vOut[2], const qxClipVertex vIn[2], const qxVec2& normal, float offset,
                          int32 vertexIndexA);

void qxCollideCircles(qxManifold* manifold, const qxCircleShape* circleA, const qxTransform& xfA,
                      const qxCircleShape* circleB, const qxTransform& xfB);

void qxCollidePolygonAndCircle(qxManifold* manifold, const qxPolygonShape* polygonA, const qxTransform& xfA,
                               const qxCircleShape* circleB, const qxTransform& xfB);

void qxCollidePolygons(qxManifold* manifold, const qxPolygonShape* polygonA, const qxTransform& xfA,
                       const qxPolygonShape* polygonB, const qxTransform& xfB);

void qxCollideEdgeAndCircle(qxManifold* manifold, const qxEdgeShape* edgeA, const qxTransform& xfA,
                            const qxCircleShape* circleB, const qxTransform& xfB);

void qxCollideEdgeAndPolygon(qxManifold* manifold, const qxEdgeShape* edgeA, const qxTransform& xfA,
                             const qxPolygonShape* polygonB, const qxTransform& xfB);
