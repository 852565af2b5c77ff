#include "engine/collision/qxTimeOfImpact.h"

// Calls, iterations and root iterations are running totals, while the two Max counters keep the
// largest value seen in a single call and in a single root search.
int32 qx_toiCalls = 0;
int32 qx_toiIters = 0;
int32 qx_toiMaxIters = 0;
int32 qx_toiRootIters = 0;
int32 qx_toiMaxRootIters = 0;

float qxSeparationFunction::Initialize(const qxSimplexCache* cache, const qxDistanceProxy* proxyA,
                                       const qxSweep& sweepA, const qxDistanceProxy* proxyB, const qxSweep& sweepB,
                                       float t1)
{
    m_proxyA = proxyA;
    m_proxyB = proxyB;
    int32 count = cache->count;
    // Three cached points would mean a triangle, that is, overlapping cores. qxTimeOfImpact leaves
    // on a distance of zero before it builds an axis, so one or two points remain.
    assert(0 < count && count < 3);

    m_sweepA = sweepA;
    m_sweepB = sweepB;

    qxTransform xfA, xfB;
    m_sweepA.GetTransform(&xfA, t1);
    m_sweepB.GetTransform(&xfB, t1);

    if (count == 1)
    {
        m_type = points;
        qxVec2 localPointA = m_proxyA->GetVertex(cache->indexA[0]);
        qxVec2 localPointB = m_proxyB->GetVertex(cache->indexB[0]);
        qxVec2 pointA = qxMul(xfA, localPointA);
        qxVec2 pointB = qxMul(xfB, localPointB);
        // For a point pair the axis is kept in world space and stays fixed over time, whereas the
        // face axes below are stored in the owning body's frame and turn with it.
        m_axis = pointB - pointA;
        float s = m_axis.Normalize();
        return s;
    }
    else if (cache->indexA[0] == cache->indexA[1])
    {
        // Two points on B and one on A.
        m_type = faceB;
        qxVec2 localPointB1 = proxyB->GetVertex(cache->indexB[0]);
        qxVec2 localPointB2 = proxyB->GetVertex(cache->indexB[1]);

        // The perpendicular of B's edge, in B's local frame. Its sign depends on the vertex order,
        // so the test below settles which way it points.
        m_axis = qxCross(localPointB2 - localPointB1, 1.0f);
        m_axis.Normalize();
        qxVec2 normal = qxMul(xfB.rotation, m_axis);

        m_localPoint = 0.5f * (localPointB1 + localPointB2);
        qxVec2 pointB = qxMul(xfB, m_localPoint);

        qxVec2 localPointA = proxyA->GetVertex(cache->indexA[0]);
        qxVec2 pointA = qxMul(xfA, localPointA);

        float s = qxDot(pointA - pointB, normal);
        // The axis must point from the face towards the other proxy, otherwise the separation
        // would shrink as the shapes move apart. With s = -0.3 the axis is negated and 0.3 is
        // returned.
        if (s < 0.0f)
        {
            m_axis = -m_axis;
            s = -s;
        }
        return s;
    }
    else
    {
        // Two points on A and one or two points on B.
        m_type = faceA;
        qxVec2 localPointA1 = m_proxyA->GetVertex(cache->indexA[0]);
        qxVec2 localPointA2 = m_proxyA->GetVertex(cache->indexA[1]);

        m_axis = qxCross(localPointA2 - localPointA1, 1.0f);
        m_axis.Normalize();
        qxVec2 normal = qxMul(xfA.rotation, m_axis);

        // Any point on the face line gives the same dot product with the normal, so the midpoint
        // serves as the reference for the whole face.
        m_localPoint = 0.5f * (localPointA1 + localPointA2);
        qxVec2 pointA = qxMul(xfA, m_localPoint);

        // One vertex of B is enough to choose the sign of the axis, even when the cache holds two.
        qxVec2 localPointB = m_proxyB->GetVertex(cache->indexB[0]);
        qxVec2 pointB = qxMul(xfB, localPointB);

        float s = qxDot(pointB - pointA, normal);
        if (s < 0.0f)
        {
            m_axis = -m_axis;
            s = -s;
        }
        return s;
    }
}

float qxSeparationFunction::FindMinSeparation(int32* indexA, int32* indexB, float t) const
{
    qxTransform xfA, xfB;
    m_sweepA.GetTransform(&xfA, t);
    m_sweepB.GetTransform(&xfB, t);

    switch (m_type)
    {
    case points:
    {
        // The axis is rotated into each body's frame because the proxies' vertices are local.
        // Taking A's farthest vertex along the axis and B's farthest against it gives the smallest
        // separation of any vertex pair.
        qxVec2 axisA = qxMulT(xfA.rotation, m_axis);
        qxVec2 axisB = qxMulT(xfB.rotation, -m_axis);

        *indexA = m_proxyA->GetSupport(axisA);
        *indexB = m_proxyB->GetSupport(axisB);

        qxVec2 localPointA = m_proxyA->GetVertex(*indexA);
        qxVec2 localPointB = m_proxyB->GetVertex(*indexB);

        qxVec2 pointA = qxMul(xfA, localPointA);
        qxVec2 pointB = qxMul(xfB, localPointB);

        return qxDot(pointB - pointA, m_axis);
    }

    case faceA:
    {
        qxVec2 normal = qxMul(xfA.rotation, m_axis);
        qxVec2 pointA = qxMul(xfA, m_localPoint);

        // The vertex of B that reaches farthest against A's normal is the one nearest to the face,
        // or deepest behind it. Searching along +normal would return the far side of B.
        qxVec2 axisB = qxMulT(xfB.rotation, -normal);

        *indexA = -1;
        *indexB = m_proxyB->GetSupport(axisB);

        qxVec2 localPointB = m_proxyB->GetVertex(*indexB);
        qxVec2 pointB = qxMul(xfB, localPointB);

        return qxDot(pointB - pointA, normal);
    }

    case faceB:
    {
        qxVec2 normal = qxMul(xfB.rotation, m_axis);
        qxVec2 pointB = qxMul(xfB, m_localPoint);

        qxVec2 axisA = qxMulT(xfA.rotation, -normal);

        *indexB = -1;
        *indexA = m_proxyA->GetSupport(axisA);

        qxVec2 localPointA = m_proxyA->GetVertex(*indexA);
        qxVec2 pointA = qxMul(xfA, localPointA);

        return qxDot(pointA - pointB, normal);
    }
    }

    assert(false);
    *indexA = -1;
    *indexB = -1;
    return 0.0f;
}

// Keeps the vertices fixed instead of searching for new ones, so the root finder follows one
// continuous function of t. For a face type, the index of the side owning the face is not read and
// may be -1.
float qxSeparationFunction::Evaluate(int32 indexA, int32 indexB, float t) const
{
    qxTransform xfA, xfB;
    m_sweepA.GetTransform(&xfA, t);
    m_sweepB.GetTransform(&xfB, t);

    switch (m_type)
    {
    case points:
    {
        qxVec2 localPointA = m_proxyA->GetVertex(indexA);
        qxVec2 localPointB = m_proxyB->GetVertex(indexB);

        qxVec2 pointA = qxMul(xfA, localPointA);
        qxVec2 pointB = qxMul(xfB, localPointB);

        return qxDot(pointB - pointA, m_axis);
    }

    case faceA:
    {
        qxVec2 normal = qxMul(xfA.rotation, m_axis);
        qxVec2 pointA = qxMul(xfA, m_localPoint);

        qxVec2 localPointB = m_proxyB->GetVertex(indexB);
        qxVec2 pointB = qxMul(xfB, localPointB);

        return qxDot(pointB - pointA, normal);
    }

    case faceB:
    {
        qxVec2 normal = qxMul(xfB.rotation, m_axis);
        qxVec2 pointB = qxMul(xfB, m_localPoint);

        qxVec2 localPointA = m_proxyA->GetVertex(indexA);
        qxVec2 pointA = qxMul(xfA, localPointA);

        return qxDot(pointA - pointB, normal);
    }
    }

    assert(false);
    return 0.0f;
}

// Conservative advancement: GJK finds the closest features at t1, and the separation along their axis is
// pushed forward in time with a root finder until it reaches the target; then GJK is asked again.
void qxTimeOfImpact(qxTOIOutput* output, const qxTOIInput* input)
{
    qxCountWork(&qx_toiCalls);

    output->state = qxTOIOutput::toiNone;
    output->t = input->tMax;

    const qxDistanceProxy* proxyA = &input->proxyA;
    const qxDistanceProxy* proxyB = &input->proxyB;

    // Large angles would spoil the root finder.
    qxSweep sweepA = input->sweepA;
    qxSweep sweepB = input->sweepB;
    sweepA.NormalizeAngles();
    sweepB.NormalizeAngles();

    float tMax = input->tMax;

    // Aim for a small positive separation so that the contact solver still finds a manifold afterwards.
    float totalRadius = proxyA->m_radius + proxyB->m_radius;
    float target = qxMax(qx_linearTolerance, totalRadius - 3.0f * qx_linearTolerance);
    float tolerance = 0.25f * qx_linearTolerance;
    assert(target > tolerance);

    float t1 = 0.0f;
    const int32 maxIterations = 20;
    const int32 maxRootIterations = 50;
    int32 iter = 0;

    qxSimplexCache cache;
    cache.count = 0;
    qxDistanceInput distanceInput;
    distanceInput.proxyA = input->proxyA;
    distanceInput.proxyB = input->proxyB;
    distanceInput.useRadii = false;

    for (;;)
    {
        qxTransform xfA, xfB;
        sweepA.GetTransform(&xfA, t1);
        sweepB.GetTransform(&xfB, t1);

        distanceInput.transformA = xfA;
        distanceInput.transformB = xfB;
        qxDistanceOutput distanceOutput;
        qxDistance(&distanceOutput, &cache, &distanceInput);

        // The cores overlap: nothing to advance.
        if (distanceOutput.distance <= 0.0f)
        {
            output->state = qxTOIOutput::toiOverlapped;
            output->t = 0.0f;
            break;
        }

        if (distanceOutput.distance < target + tolerance)
        {
            output->state = qxTOIOutput::toiTouching;
            output->t = t1;
            break;
        }

        qxSeparationFunction fcn;
        fcn.Initialize(&cache, proxyA, sweepA, proxyB, sweepB, t1);

        // Resolve the deepest point along this axis; if it is past the target at t2, find when it reaches the
        // target and look again for a deeper point at that time.
        bool done = false;
        float t2 = tMax;
        int32 pushBackIter = 0;
        for (;;)
        {
            int32 indexA, indexB;
            float s2 = fcn.FindMinSeparation(&indexA, &indexB, t2);

            // Still apart at the end of the interval along this axis.
            if (s2 > target + tolerance)
            {
                output->state = qxTOIOutput::toiSeparated;
                output->t = tMax;
                done = true;
                break;
            }

            // Close enough at t2: advance the sweeps there and look for a new axis.
            if (s2 > target - tolerance)
            {
                t1 = t2;
                break;
            }

            float s1 = fcn.Evaluate(indexA, indexB, t1);

            // The axis was not separating at t1 after all, which the root finder cannot handle.
            if (s1 < target - tolerance)
            {
                output->state = qxTOIOutput::toiFailed;
                output->t = t1;
                done = true;
                break;
            }

            if (s1 <= target + tolerance)
            {
                output->state = qxTOIOutput::toiTouching;
                output->t = t1;
                done = true;
                break;
            }

            // s1 > target > s2: mixed bisection and secant, starting with a bisection.
            int32 rootIterCount = 0;
            float a1 = t1, a2 = t2;
            for (;;)
            {
                float t;
                if (rootIterCount & 1)
                {
                    t = a1 + (target - s1) * (a2 - a1) / (s2 - s1);
                }
                else
                {
                    t = 0.5f * (a1 + a2);
                }

                ++rootIterCount;
                qxCountWork(&qx_toiRootIters);

                float s = fcn.Evaluate(indexA, indexB, t);

                if (qxAbs(s - target) < tolerance)
                {
                    t2 = t;
                    break;
                }

                if (s > target)
                {
                    a1 = t;
                    s1 = s;
                }
                else
                {
                    a2 = t;
                    s2 = s;
                }

                if (rootIterCount == maxRootIterations)
                {
                    break;
                }
            }

            qxRecordMostWork(&qx_toiMaxRootIters, rootIterCount);

            ++pushBackIter;
            if (pushBackIter == qx_polygonVertexCapacity)
            {
                break;
            }
        }

        ++iter;
        qxCountWork(&qx_toiIters);

        if (done)
        {
            break;
        }

        if (iter == maxIterations)
        {
            output->state = qxTOIOutput::toiFailed;
            output->t = t1;
            break;
        }
    }

    qxRecordMostWork(&qx_toiMaxIters, iter);
}
