/*
 * Turns local manifolds into world normals and points, matches the points of two manifolds, clips
 * segments and tests boxes against rays. The functions call none of each other and are linked by
 * their data: clipping gives each new point an id, and the matching later compares those ids as
 * single integer keys. The world conversion depends on the manifold type to know which body's
 * frame holds the reference plane and which holds the points.
 */
#include "engine/collision/qxCollision.h"

void qxWorldManifold::Initialize(const qxManifold* manifold, const qxTransform& xfA, float radiusA,
                                 const qxTransform& xfB, float radiusB)
{
    if (manifold->pointCount == 0)
    {
        // Normal and points stay unwritten for an empty manifold, so a caller must look at
        // pointCount before reading them.
        return;
    }

    switch (manifold->type)
    {
    case qxManifold::circles:
    {
        normal.Set(1.0f, 0.0f);
        qxVec2 pointA = qxMul(xfA, manifold->localPoint);
        qxVec2 pointB = qxMul(xfB, manifold->points[0].localPoint);
        // Concentric circles keep the fixed normal rather than a zero one.
        if (qxDistanceSquared(pointA, pointB) > qx_epsilon * qx_epsilon)
        {
            normal = pointB - pointA;
            normal.Normalize();
        }

        qxVec2 cA = pointA + radiusA * normal;
        qxVec2 cB = pointB - radiusB * normal;
        // Centres at x = 0 and x = 1.8 with radii of 1 give surface points at 1 and 0.8, and a
        // contact at 0.9.
        points[0] = 0.5f * (cA + cB);
    }
    break;

    case qxManifold::faceA:
    {
        normal = qxMul(xfA.rotation, manifold->localNormal);
        qxVec2 planePoint = qxMul(xfA, manifold->localPoint);

        for (int32 i = 0; i < manifold->pointCount; ++i)
        {
            qxVec2 clipPoint = qxMul(xfB, manifold->points[i].localPoint);
            // Shifts the clip point along the normal until it lies radiusA above the face plane.
            // With both radii 0.01 and the point 0.004 below the plane, cA is at 0.01, cB at
            // -0.014 and the contact at -0.002.
            qxVec2 cA = clipPoint + (radiusA - qxDot(clipPoint - planePoint, normal)) * normal;
            qxVec2 cB = clipPoint - radiusB * normal;
            points[i] = 0.5f * (cA + cB);
        }
    }
    break;

    case qxManifold::faceB:
    {
        // The frames trade places: the plane comes from B and the clip points from A.
        normal = qxMul(xfB.rotation, manifold->localNormal);
        qxVec2 planePoint = qxMul(xfB, manifold->localPoint);

        for (int32 i = 0; i < manifold->pointCount; ++i)
        {
            qxVec2 clipPoint = qxMul(xfA, manifold->points[i].localPoint);
            qxVec2 cB = clipPoint + (radiusB - qxDot(clipPoint - planePoint, normal)) * normal;
            qxVec2 cA = clipPoint - radiusA * normal;
            points[i] = 0.5f * (cA + cB);
        }

        // The reference face was on B; the normal must still point from A to B.
        normal = -normal;
    }
    break;
    }
}

void qxGetPointStates(qxPointState state1[qx_manifoldPointCapacity], qxPointState state2[qx_manifoldPointCapacity],
                      const qxManifold* manifold1, const qxManifold* manifold2)
{
    // Slots past pointCount are not visited below, so they must be cleared here.
    for (int32 i = 0; i < qx_manifoldPointCapacity; ++i)
    {
        state1[i] = pointNull;
        state2[i] = pointNull;
    }

    for (int32 i = 0; i < manifold1->pointCount; ++i)
    {
        qxContactID id = manifold1->points[i].id;

        // Removed is assumed until the same key turns up in the new manifold. Slot order does not
        // matter, so a persisting point may sit at different indices in the two arrays.
        state1[i] = pointRemoved;

        for (int32 j = 0; j < manifold2->pointCount; ++j)
        {
            if (manifold2->points[j].id.key == id.key)
            {
                state1[i] = pointPersisted;
                break;
            }
        }
    }

    for (int32 i = 0; i < manifold2->pointCount; ++i)
    {
        qxContactID id = manifold2->points[i].id;

        state2[i] = pointAdded;

        for (int32 j = 0; j < manifold1->pointCount; ++j)
        {
            if (manifold1->points[j].id.key == id.key)
            {
                state2[i] = pointPersisted;
                break;
            }
        }
    }
}

bool qxAABB::IsValid() const
{
    qxVec2 d = upper - lower;
    // A box of zero size passes; a NaN difference fails because its comparisons are false.
    bool valid = d.x >= 0.0f && d.y >= 0.0f;
    valid = valid && lower.IsValid() && upper.IsValid();
    return valid;
}

bool qxAABB::RayCast(qxRayCastOutput* output, const qxRayCastInput& input) const
{
    // Entry and exit fractions start unbounded and are narrowed by each axis: tmin is the latest
    // entry, tmax the earliest exit.
    float tmin = -qx_maxFloat;
    float tmax = qx_maxFloat;

    qxVec2 p = input.p1;
    qxVec2 d = input.p2 - input.p1;
    qxVec2 absD = qxAbs(d);

    qxVec2 normal(0.0f, 0.0f);

    const float pv[2] = {p.x, p.y};
    const float dv[2] = {d.x, d.y};
    const float absDv[2] = {absD.x, absD.y};
    const float lowerv[2] = {lower.x, lower.y};
    const float upperv[2] = {upper.x, upper.y};

    for (int32 i = 0; i < 2; ++i)
    {
        if (absDv[i] < qx_epsilon)
        {
            // Parallel to this slab.
            if (pv[i] < lowerv[i] || upperv[i] < pv[i])
            {
                return false;
            }
        }
        else
        {
            // A ray from x = -2 to x = 2 against a slab from -1 to 1 gives t1 = 0.25 and t2 =
            // 0.75, with normal x = -1.
            float inv_d = 1.0f / dv[i];
            float t1 = (lowerv[i] - pv[i]) * inv_d;
            float t2 = (upperv[i] - pv[i]) * inv_d;

            // Sign of the normal of the slab face the ray enters.
            float s = -1.0f;

            if (t1 > t2)
            {
                // A ray moving in the negative direction enters through the upper face, so both
                // the order and the normal's sign turn round.
                qxSwap(t1, t2);
                s = 1.0f;
            }

            if (t1 > tmin)
            {
                normal.SetZero();
                if (i == 0)
                {
                    normal.x = s;
                }
                else
                {
                    normal.y = s;
                }
                tmin = t1;
            }

            tmax = qxMin(tmax, t2);

            if (tmin > tmax)
            {
                return false;
            }
        }
    }

    // Starting inside or behind the box, or stopping short of it.
    if (tmin < 0.0f || input.maxFraction < tmin)
    {
        return false;
    }

    // Output is written only on a hit.
    output->fraction = tmin;
    output->normal = normal;
    return true;
}

int32 qxClipSegmentToLine(qxClipVertex vOut[2], const qxClipVertex vIn[2], const qxVec2& normal, float offset,
                          int32 vertexIndexA)
{
    int32 numOut = 0;

    float distance0 = qxDot(normal, vIn[0].v) - offset;
    float distance1 = qxDot(normal, vIn[1].v) - offset;

    if (distance0 <= 0.0f)
    {
        vOut[numOut++] = vIn[0];
    }
    if (distance1 <= 0.0f)
    {
        vOut[numOut++] = vIn[1];
    }

    // The product is negative only when exactly one end was kept, so vOut never gets a third
    // point. An end lying on the line gives zero and is not added twice.
    if (distance0 * distance1 < 0.0f)
    {
        // The segment crosses the line: add the crossing point, made by A's vertex meeting B's face.
        float interp = distance0 / (distance0 - distance1);
        // Distances of -1 and 3 give interp = -1 / -4 = 0.25, a quarter of the way from vIn[0].
        vOut[numOut].v = vIn[0].v + interp * (vIn[1].v - vIn[0].v);

        vOut[numOut].id.cf.indexA = static_cast<uint8>(vertexIndexA);
        // vIn[0] supplies the index whichever end was cut off.
        vOut[numOut].id.cf.indexB = vIn[0].id.cf.indexB;
        vOut[numOut].id.cf.typeA = qxContactFeature::vertex;
        vOut[numOut].id.cf.typeB = qxContactFeature::face;
        ++numOut;
    }

    return numOut;
}
