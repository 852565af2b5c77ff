#include "engine/collision/shapes/qxPolygonShape.h"

#include <cfloat>
#include <cmath>
#include <new>

qxShape* qxPolygonShape::Clone(qxBlockAllocator* allocator) const
{
    void* mem = allocator->Allocate(sizeof(qxPolygonShape));
    qxPolygonShape* clone = new (mem) qxPolygonShape;
    *clone = *this;
    return clone;
}

int32 qxPolygonShape::GetChildCount() const
{
    return 1;
}

void qxPolygonShape::SetAsBox(float hx, float hy)
{
    m_count = 4;
    m_vertices[0].Set(-hx, -hy);
    m_vertices[1].Set(hx, -hy);
    m_vertices[2].Set(hx, hy);
    m_vertices[3].Set(-hx, hy);
    m_normals[0].Set(0.0f, -1.0f);
    m_normals[1].Set(1.0f, 0.0f);
    m_normals[2].Set(0.0f, 1.0f);
    m_normals[3].Set(-1.0f, 0.0f);
    m_centroid.SetZero();
}

void qxPolygonShape::SetAsBox(float hx, float hy, const qxVec2& center, float angle)
{
    SetAsBox(hx, hy);
    m_centroid = center;

    qxTransform xf;
    xf.position = center;
    xf.rotation.SetAngle(angle);

    for (int32 i = 0; i < m_count; ++i)
    {
        m_vertices[i] = qxMul(xf, m_vertices[i]);
        m_normals[i] = qxMul(xf.rotation, m_normals[i]);
    }
}

void qxPolygonShape::Set(const qxVec2* vertices, int32 count)
{
    if (count < 3)
    {
        SetAsBox(1.0f, 1.0f);
        return;
    }

    int32 n = qxMin(count, qx_polygonVertexCapacity);

    qxVec2 ps[qx_polygonVertexCapacity];
    for (int32 i = 0; i < n; ++i)
    {
        ps[i] = vertices[i];
    }

    // Gift wrapping starts from the right-most point, the lowest among ties; it is on the hull.
    int32 i0 = 0;
    float x0 = ps[0].x;
    for (int32 i = 1; i < n; ++i)
    {
        float x = ps[i].x;
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y))
        {
            i0 = i;
            x0 = x;
        }
    }

    int32 hull[qx_polygonVertexCapacity];
    int32 m = 0;
    int32 ih = i0;

    for (;;)
    {
        // A hull never has more vertices than input points; stop rather than overrun if the input cycles.
        if (m == n)
        {
            m = 0;
            break;
        }

        hull[m] = ih;

        int32 ie = 0;
        for (int32 j = 1; j < n; ++j)
        {
            if (ie == ih)
            {
                ie = j;
                continue;
            }

            qxVec2 r = ps[ie] - ps[hull[m]];
            qxVec2 v = ps[j] - ps[hull[m]];
            float c = qxCross(r, v);
            if (c < 0.0f)
            {
                ie = j;
            }

            // Of collinear points keep the farthest, so points inside a hull edge are skipped.
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
            {
                ie = j;
            }
        }

        ++m;
        ih = ie;

        if (ie == i0)
        {
            break;
        }
    }

    // Collinear or coincident points enclose no area: use the same box as too few points.
    if (m < 3)
    {
        SetAsBox(1.0f, 1.0f);
        return;
    }

    m_count = m;

    for (int32 i = 0; i < m; ++i)
    {
        m_vertices[i] = ps[hull[i]];
    }

    for (int32 i = 0; i < m; ++i)
    {
        int32 i1 = i;
        int32 i2 = i + 1 < m ? i + 1 : 0;
        qxVec2 edge = m_vertices[i2] - m_vertices[i1];
        m_normals[i] = qxCross(edge, 1.0f);
        m_normals[i].Normalize();
    }

    // Centroid as the area-weighted mean of the fan of triangles from the origin.
    qxVec2 c(0.0f, 0.0f);
    float area = 0.0f;
    const float inv3 = 1.0f / 3.0f;

    for (int32 i = 0; i < m; ++i)
    {
        qxVec2 p2 = m_vertices[i];
        qxVec2 p3 = i + 1 < m ? m_vertices[i + 1] : m_vertices[0];

        float D = qxCross(p2, p3);

        float triangleArea = 0.5f * D;
        area += triangleArea;

        c += triangleArea * inv3 * (p2 + p3);
    }

    c *= 1.0f / area;

    // Far from the origin the fan's areas cancel and the centroid overflows; only then sum the fan about the
    // first vertex instead, so every finite result stays as it was.
    if (!std::isfinite(c.x) || !std::isfinite(c.y))
    {
        const qxVec2 ref = m_vertices[0];
        c.SetZero();
        area = 0.0f;
        for (int32 i = 0; i < m; ++i)
        {
            qxVec2 p2 = m_vertices[i] - ref;
            qxVec2 p3 = (i + 1 < m ? m_vertices[i + 1] : m_vertices[0]) - ref;
            float triangleArea = 0.5f * qxCross(p2, p3);
            area += triangleArea;
            c += triangleArea * inv3 * (p2 + p3);
        }
        c = ref + (1.0f / area) * c;
    }
    m_centroid = c;
}

bool qxPolygonShape::TestPoint(const qxTransform& xf, const qxVec2& p) const
{
    qxVec2 pLocal = qxMulT(xf.rotation, p - xf.position);

    for (int32 i = 0; i < m_count; ++i)
    {
        float dot = qxDot(m_normals[i], pLocal - m_vertices[i]);
        if (dot > 0.0f)
        {
            return false;
        }
    }

    return true;
}

// Clips the ray against each edge's half plane; the last entering edge gives the hit.
bool qxPolygonShape::RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                             int32 childIndex) const
{
    (void)childIndex;

    qxVec2 p1 = qxMulT(xf.rotation, input.p1 - xf.position);
    qxVec2 p2 = qxMulT(xf.rotation, input.p2 - xf.position);
    qxVec2 d = p2 - p1;

    float lower = 0.0f, upper = input.maxFraction;

    int32 index = -1;

    for (int32 i = 0; i < m_count; ++i)
    {
        // p = p1 + a * d; dot(normal, p - v) = 0; dot(normal, p1 - v) + a * dot(normal, d) = 0
        float numerator = qxDot(m_normals[i], m_vertices[i] - p1);
        float denominator = qxDot(m_normals[i], d);

        if (denominator == 0.0f)
        {
            if (numerator < 0.0f)
            {
                // Parallel to this edge and outside it.
                return false;
            }
        }
        else
        {
            if (denominator < 0.0f && numerator < lower * denominator)
            {
                // The ray enters this half plane later than any seen so far.
                lower = numerator / denominator;
                index = i;
            }
            else if (denominator > 0.0f && numerator < upper * denominator)
            {
                // The ray leaves this half plane earlier than any seen so far.
                upper = numerator / denominator;
            }
        }

        if (upper < lower)
        {
            return false;
        }
    }

    if (index >= 0)
    {
        output->fraction = lower;
        output->normal = qxMul(xf.rotation, m_normals[index]);
        return true;
    }

    return false;
}

void qxPolygonShape::ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const
{
    (void)childIndex;

    qxVec2 lower = qxMul(xf, m_vertices[0]);
    qxVec2 upper = lower;

    for (int32 i = 1; i < m_count; ++i)
    {
        qxVec2 v = qxMul(xf, m_vertices[i]);
        lower = qxMin(lower, v);
        upper = qxMax(upper, v);
    }

    qxVec2 r(m_radius, m_radius);
    aabb->lower = lower - r;
    aabb->upper = upper + r;
}

// Integrates over the fan of triangles from the vertex average s, which keeps the products small, then moves
// the inertia from s to the shape origin. The skin is not counted.
void qxPolygonShape::ComputeMass(qxMassData* massData, float density) const
{
    assert(m_count >= 3);

    qxVec2 center(0.0f, 0.0f);
    float area = 0.0f;
    float I = 0.0f;

    qxVec2 s(0.0f, 0.0f);
    for (int32 i = 0; i < m_count; ++i)
    {
        s += m_vertices[i];
    }
    s *= 1.0f / m_count;

    const float k_inv3 = 1.0f / 3.0f;

    for (int32 i = 0; i < m_count; ++i)
    {
        qxVec2 e1 = m_vertices[i] - s;
        qxVec2 e2 = i + 1 < m_count ? m_vertices[i + 1] - s : m_vertices[0] - s;

        float D = qxCross(e1, e2);

        float triangleArea = 0.5f * D;
        area += triangleArea;

        center += triangleArea * k_inv3 * (e1 + e2);

        float ex1 = e1.x, ey1 = e1.y;
        float ex2 = e2.x, ey2 = e2.y;

        float intx2 = ex1 * ex1 + ex2 * ex1 + ex2 * ex2;
        float inty2 = ey1 * ey1 + ey2 * ey1 + ey2 * ey2;

        I += (0.25f * k_inv3 * D) * (intx2 + inty2);
    }

    // A polygon of no area (a box of zero width, points on one line) has no mass: its centre falls back to the
    // vertex average, so that the body gets the fallback mass instead of a centre of 0/0.
    if (!(std::fabs(area) >= FLT_MIN) || !std::isfinite(area))
    {
        massData->mass = 0.0f;
        massData->center = s;
        massData->I = 0.0f;
        return;
    }

    massData->mass = density * area;

    center *= 1.0f / area;
    massData->center = center + s;

    massData->I = density * I;
    massData->I += massData->mass * (qxDot(massData->center, massData->center) - qxDot(center, center));
}

bool qxPolygonShape::Validate() const
{
    for (int32 i = 0; i < m_count; ++i)
    {
        int32 i1 = i;
        int32 i2 = i < m_count - 1 ? i1 + 1 : 0;
        qxVec2 p = m_vertices[i1];
        qxVec2 e = m_vertices[i2] - p;

        for (int32 j = 0; j < m_count; ++j)
        {
            if (j == i1 || j == i2)
            {
                continue;
            }

            qxVec2 v = m_vertices[j] - p;
            float c = qxCross(e, v);
            if (c < 0.0f)
            {
                return false;
            }
        }
    }

    return true;
}
