#include "engine/collision/qxDistance.h"

#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"

// Counters shared by all queries: calls and iterations add up, while qx_gjkMaxIters holds the
// largest count seen in one query. Nothing here resets them.
int32 qx_gjkCalls = 0;
int32 qx_gjkIters = 0;
int32 qx_gjkMaxIters = 0;

void qxDistanceProxy::Set(const qxShape* shape, int32 index)
{
    switch (shape->GetType())
    {
    case qxShape::circle:
    {
        const qxCircleShape* circle = static_cast<const qxCircleShape*>(shape);
        // The proxy borrows the shape's own vertex here, and the polygon's array below, so the
        // shape must outlive it.
        m_vertices = &circle->m_p;
        m_count = 1;
        m_radius = circle->m_radius;
    }
    break;

    case qxShape::polygon:
    {
        const qxPolygonShape* polygon = static_cast<const qxPolygonShape*>(shape);
        m_vertices = polygon->m_vertices;
        m_count = polygon->m_count;
        m_radius = polygon->m_radius;
    }
    break;

    case qxShape::chain:
    {
        const qxChainShape* chain = static_cast<const qxChainShape*>(shape);
        // For a chain the index selects one segment. The last one closes the loop: with four
        // vertices, index 3 yields vertices 3 and 0.
        assert(0 <= index && index < chain->m_count);
        m_buffer[0] = chain->m_vertices[index];
        if (index + 1 < chain->m_count)
        {
            m_buffer[1] = chain->m_vertices[index + 1];
        }
        else
        {
            m_buffer[1] = chain->m_vertices[0];
        }
        // This points into the proxy itself, so a plain memberwise copy would still refer to the
        // source's buffer.
        m_vertices = m_buffer;
        m_count = 2;
        m_radius = chain->m_radius;
    }
    break;

    case qxShape::edge:
    {
        // The two end points are separate members, so they are gathered rather than walked as an array.
        const qxEdgeShape* edge = static_cast<const qxEdgeShape*>(shape);
        m_buffer[0] = edge->m_vertex1;
        m_buffer[1] = edge->m_vertex2;
        m_vertices = m_buffer;
        m_count = 2;
        m_radius = edge->m_radius;
    }
    break;

    default:
        assert(false);
        break;
    }
}

void qxSimplex::ReadCache(const qxSimplexCache* cache, const qxDistanceProxy* proxyA, const qxTransform& transformA,
                          const qxDistanceProxy* proxyB, const qxTransform& transformB)
{
    // The caller must set count before the first query; 0 means there is nothing to reuse. Cached
    // indices have to be valid for these proxies, as the vertices are fetched again under the
    // current transforms.
    assert(cache->count <= 3);

    m_count = cache->count;
    for (int32 i = 0; i < m_count; ++i)
    {
        qxSimplexVertex* v = &Vertex(i);
        v->indexA = cache->indexA[i];
        v->indexB = cache->indexB[i];
        qxVec2 wALocal = proxyA->GetVertex(v->indexA);
        qxVec2 wBLocal = proxyB->GetVertex(v->indexB);
        v->wA = qxMul(transformA, wALocal);
        v->wB = qxMul(transformB, wBLocal);
        v->w = v->wB - v->wA;
        v->a = 0.0f;
    }

    // A simplex that has grown or shrunk a lot no longer describes the pair: start afresh.
    if (m_count > 1)
    {
        float metric1 = cache->metric;
        float metric2 = GetMetric();
        // A cached metric of 2 accepts new values from 1 to 4. A triangle whose winding has
        // flipped has a negative metric and is dropped by the same test.
        if (metric2 < 0.5f * metric1 || 2.0f * metric1 < metric2 || metric2 < qx_epsilon)
        {
            m_count = 0;
        }
    }

    if (m_count == 0)
    {
        // Any vertex pair can start the search, and index 0 is the simplest choice.
        qxSimplexVertex* v = &m_v1;
        v->indexA = 0;
        v->indexB = 0;
        qxVec2 wALocal = proxyA->GetVertex(0);
        qxVec2 wBLocal = proxyB->GetVertex(0);
        v->wA = qxMul(transformA, wALocal);
        v->wB = qxMul(transformB, wBLocal);
        v->w = v->wB - v->wA;
        v->a = 1.0f;
        m_count = 1;
    }
}

void qxSimplex::WriteCache(qxSimplexCache* cache) const
{
    // ReadCache compares this value with the metric of the same vertices under later transforms.
    cache->metric = GetMetric();
    cache->count = static_cast<uint16>(m_count);
    for (int32 i = 0; i < m_count; ++i)
    {
        // Indices are narrowed to eight bits, so a proxy's vertex indices must not exceed 255.
        cache->indexA[i] = static_cast<uint8>(Vertex(i).indexA);
        cache->indexB[i] = static_cast<uint8>(Vertex(i).indexB);
    }
}

qxVec2 qxSimplex::GetSearchDirection() const
{
    switch (m_count)
    {
    case 1:
        return -m_v1.w;

    case 2:
    {
        qxVec2 e12 = m_v2.w - m_v1.w;
        // The sign tells on which side the origin lies. For w1 = (-1, -1) and e12 = (2, 0) it is
        // 2, so the direction is (0, 2), up towards the origin. Its length is that of e12, not the
        // distance.
        float sgn = qxCross(e12, -m_v1.w);
        if (sgn > 0.0f)
        {
            // Origin is left of e12.
            return qxCross(1.0f, e12);
        }
        return qxCross(e12, 1.0f);
    }

    default:
        assert(false);
        return qxVec2_zero;
    }
}

void qxSimplex::GetWitnessPoints(qxVec2* pA, qxVec2* pB) const
{
    switch (m_count)
    {
    case 1:
        *pA = m_v1.wA;
        *pB = m_v1.wB;
        break;

    case 2:
        *pA = m_v1.a * m_v1.wA + m_v2.a * m_v2.wA;
        *pB = m_v1.a * m_v1.wB + m_v2.a * m_v2.wB;
        break;

    case 3:
        *pA = m_v1.a * m_v1.wA + m_v2.a * m_v2.wA + m_v3.a * m_v3.wA;
        *pB = *pA;
        break;

    default:
        assert(false);
        break;
    }
}

float qxSimplex::GetMetric() const
{
    switch (m_count)
    {
    case 1:
        return 0.0f;

    case 2:
        return qxDistance(m_v1.w, m_v2.w);

    case 3:
        // Twice the signed area, positive for counter-clockwise vertices.
        return qxCross(m_v2.w - m_v1.w, m_v3.w - m_v1.w);

    default:
        assert(false);
        return 0.0f;
    }
}

// Closest point of the segment w1-w2 to the origin, in barycentric form.
void qxSimplex::Solve2()
{
    qxVec2 w1 = m_v1.w;
    qxVec2 w2 = m_v2.w;
    qxVec2 e12 = w2 - w1;

    // Region of w1.
    float d12_2 = -qxDot(w1, e12);
    if (d12_2 <= 0.0f)
    {
        m_v1.a = 1.0f;
        m_count = 1;
        return;
    }

    // Region of w2.
    float d12_1 = qxDot(w2, e12);
    if (d12_1 <= 0.0f)
    {
        m_v2.a = 1.0f;
        m_count = 1;
        // Readers of a one-point simplex look only at m_v1, so the survivor has to move there,
        // weight included.
        m_v1 = m_v2;
        return;
    }

    // Interior of the segment.
    float inv_d12 = 1.0f / (d12_1 + d12_2);
    // Each weight comes from the distance to the opposite end. For w1 = (-1, 1) and w2 = (3, 1),
    // d12_1 is 12 and d12_2 is 4, giving 0.75 and 0.25 and the closest point (0, 1). Both terms
    // are positive here, so the division is sound.
    m_v1.a = d12_1 * inv_d12;
    m_v2.a = d12_2 * inv_d12;
    m_count = 2;
}

// Closest feature of the triangle w1-w2-w3 to the origin; the vertex regions and edge regions are tested in a
// fixed order so that ties resolve the same way every time.
void qxSimplex::Solve3()
{
    qxVec2 w1 = m_v1.w;
    qxVec2 w2 = m_v2.w;
    qxVec2 w3 = m_v3.w;

    qxVec2 e12 = w2 - w1;
    float w1e12 = qxDot(w1, e12);
    float w2e12 = qxDot(w2, e12);
    // Unscaled edge weights: the suffix names the vertex the weight belongs to, and zero or less
    // means the origin projects beyond the other end.
    float d12_1 = w2e12;
    float d12_2 = -w1e12;

    qxVec2 e13 = w3 - w1;
    float w1e13 = qxDot(w1, e13);
    float w3e13 = qxDot(w3, e13);
    float d13_1 = w3e13;
    float d13_2 = -w1e13;

    qxVec2 e23 = w3 - w2;
    float w2e23 = qxDot(w2, e23);
    float w3e23 = qxDot(w3, e23);
    float d23_1 = w3e23;
    float d23_2 = -w2e23;

    float n123 = qxCross(e12, e13);

    // Multiplying by n123 cancels the winding, so each value is positive exactly when the origin
    // is on the inner side of the edge opposite that vertex.
    float d123_1 = n123 * qxCross(w2, w3);
    float d123_2 = n123 * qxCross(w3, w1);
    float d123_3 = n123 * qxCross(w1, w2);

    // Region of w1.
    if (d12_2 <= 0.0f && d13_2 <= 0.0f)
    {
        m_v1.a = 1.0f;
        m_count = 1;
        return;
    }

    // Edge 12.
    if (d12_1 > 0.0f && d12_2 > 0.0f && d123_3 <= 0.0f)
    {
        float inv_d12 = 1.0f / (d12_1 + d12_2);
        m_v1.a = d12_1 * inv_d12;
        m_v2.a = d12_2 * inv_d12;
        m_count = 2;
        return;
    }

    // Edge 13.
    if (d13_1 > 0.0f && d13_2 > 0.0f && d123_2 <= 0.0f)
    {
        float inv_d13 = 1.0f / (d13_1 + d13_2);
        m_v1.a = d13_1 * inv_d13;
        m_v3.a = d13_2 * inv_d13;
        m_count = 2;
        // Live vertices must fill the slots from the front, so w3 takes the place of the dropped
        // w2.
        m_v2 = m_v3;
        return;
    }

    // Region of w2.
    if (d12_1 <= 0.0f && d23_2 <= 0.0f)
    {
        m_v2.a = 1.0f;
        m_count = 1;
        m_v1 = m_v2;
        return;
    }

    // Region of w3.
    if (d13_1 <= 0.0f && d23_1 <= 0.0f)
    {
        m_v3.a = 1.0f;
        m_count = 1;
        m_v1 = m_v3;
        return;
    }

    // Edge 23.
    if (d23_1 > 0.0f && d23_2 > 0.0f && d123_1 <= 0.0f)
    {
        float inv_d23 = 1.0f / (d23_1 + d23_2);
        m_v2.a = d23_1 * inv_d23;
        m_v3.a = d23_2 * inv_d23;
        m_count = 2;
        // This leaves w3 before w2, which does no harm because GetSearchDirection finds the side
        // from the sign.
        m_v1 = m_v3;
        return;
    }

    // The origin is inside the triangle.
    float inv_d123 = 1.0f / (d123_1 + d123_2 + d123_3);
    // The sum equals n123 squared, so the triangle needs a non-zero area. For (-1, -1), (3, -1)
    // and (-1, 3) the cross products are 8, 4 and 4 and the weights 0.5, 0.25 and 0.25.
    m_v1.a = d123_1 * inv_d123;
    m_v2.a = d123_2 * inv_d123;
    m_v3.a = d123_3 * inv_d123;
    m_count = 3;
}

void qxDistance(qxDistanceOutput* output, qxSimplexCache* cache, const qxDistanceInput* input)
{
    qxCountWork(&qx_gjkCalls);

    const qxDistanceProxy* proxyA = &input->proxyA;
    const qxDistanceProxy* proxyB = &input->proxyB;

    qxTransform transformA = input->transformA;
    qxTransform transformB = input->transformB;

    qxSimplex simplex;
    simplex.ReadCache(cache, proxyA, transformA, proxyB, transformB);

    const int32 maxIterations = 20;

    // Vertices of the last simplex, to detect a support point that was already used.
    int32 saveA[3], saveB[3];
    int32 saveCount = 0;

    int32 iter = 0;
    while (iter < maxIterations)
    {
        saveCount = simplex.m_count;
        for (int32 i = 0; i < saveCount; ++i)
        {
            saveA[i] = simplex.Vertex(i).indexA;
            saveB[i] = simplex.Vertex(i).indexB;
        }

        switch (simplex.m_count)
        {
        case 1:
            break;

        case 2:
            simplex.Solve2();
            break;

        case 3:
            simplex.Solve3();
            break;

        default:
            assert(false);
        }

        // The origin is inside the triangle: the shapes overlap.
        if (simplex.m_count == 3)
        {
            break;
        }

        qxVec2 d = simplex.GetSearchDirection();

        // The origin lies on the simplex: touching or overlapping, and the direction is no longer reliable.
        if (d.LengthSquared() < qx_epsilon * qx_epsilon)
        {
            break;
        }

        qxSimplexVertex* vertex = &simplex.Vertex(simplex.m_count);
        vertex->indexA = proxyA->GetSupport(qxMulT(transformA.rotation, -d));
        vertex->wA = qxMul(transformA, proxyA->GetVertex(vertex->indexA));
        vertex->indexB = proxyB->GetSupport(qxMulT(transformB.rotation, d));
        vertex->wB = qxMul(transformB, proxyB->GetVertex(vertex->indexB));
        vertex->w = vertex->wB - vertex->wA;

        ++iter;
        qxCountWork(&qx_gjkIters);

        // A repeated support point means no further progress is possible.
        bool duplicate = false;
        for (int32 i = 0; i < saveCount; ++i)
        {
            if (vertex->indexA == saveA[i] && vertex->indexB == saveB[i])
            {
                duplicate = true;
                break;
            }
        }

        if (duplicate)
        {
            break;
        }

        ++simplex.m_count;
    }

    qxRecordMostWork(&qx_gjkMaxIters, iter);

    simplex.GetWitnessPoints(&output->pointA, &output->pointB);
    output->distance = qxDistance(output->pointA, output->pointB);
    output->iterations = iter;

    simplex.WriteCache(cache);

    if (input->useRadii)
    {
        float rA = proxyA->m_radius;
        float rB = proxyB->m_radius;

        if (output->distance > rA + rB && output->distance > qx_epsilon)
        {
            // The shapes are apart: move the witness points onto the surfaces.
            output->distance -= rA + rB;
            qxVec2 normal = output->pointB - output->pointA;
            normal.Normalize();
            output->pointA += rA * normal;
            output->pointB -= rB * normal;
        }
        else
        {
            // The cores are within the radii: report one shared point.
            qxVec2 p = 0.5f * (output->pointA + output->pointB);
            output->pointA = p;
            output->pointB = p;
            output->distance = 0.0f;
        }
    }
}

bool qxTestOverlap(const qxShape* shapeA, int32 indexA, const qxShape* shapeB, int32 indexB, const qxTransform& xfA,
                   const qxTransform& xfB)
{
    qxDistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    // Skins count as part of the shapes, so cores that are apart can still overlap.
    input.useRadii = true;

    qxSimplexCache cache;
    // Makes ReadCache start from vertex pair 0 and ignore the other cache fields, which are not
    // set here.
    cache.count = 0;

    qxDistanceOutput output;
    qxDistance(&output, &cache, &input);

    // The small margin absorbs rounding, so shapes that just touch count as overlapping.
    return output.distance < 10.0f * qx_epsilon;
}
