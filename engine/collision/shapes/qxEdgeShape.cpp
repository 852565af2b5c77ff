/*
 * Answers point, ray, bounds and mass queries for a single line segment stored in body
 * coordinates. The ray test moves the ray into the edge's frame, solves there and rotates only the
 * normal back, while the box is built from ends placed in the world. The skin radius widens the
 * box but plays no part in the ray test.
 */
#include "engine/collision/shapes/qxEdgeShape.h"

#include <new>

void qxEdgeShape::Set(const qxVec2& v1, const qxVec2& v2)
{
    m_vertex1 = v1;
    m_vertex2 = v2;
    // Old neighbour coordinates stay in place and the flags alone switch them off, so neighbours
    // have to be assigned after this call.
    m_hasVertex0 = false;
    m_hasVertex3 = false;
}

qxShape* qxEdgeShape::Clone(qxBlockAllocator* allocator) const
{
    void* mem = allocator->Allocate(sizeof(qxEdgeShape));
    // Constructing first gives the raw block a live object, which the assignment below needs; it
    // then copies the ends, neighbours, flags and radius.
    qxEdgeShape* clone = new (mem) qxEdgeShape;
    *clone = *this;
    return clone;
}

int32 qxEdgeShape::GetChildCount() const
{
    return 1;
}

bool qxEdgeShape::TestPoint(const qxTransform& xf, const qxVec2& p) const
{
    (void)xf;
    (void)p;
    return false;
}

// Both faces of the segment can be hit; the reported normal faces the ray's start.
bool qxEdgeShape::RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                          int32 childIndex) const
{
    (void)childIndex;

    // Put the ray into the edge's frame.
    qxVec2 p1 = qxMulT(xf.rotation, input.p1 - xf.position);
    qxVec2 p2 = qxMulT(xf.rotation, input.p2 - xf.position);
    qxVec2 d = p2 - p1;

    qxVec2 v1 = m_vertex1;
    qxVec2 v2 = m_vertex2;
    qxVec2 e = v2 - v1;
    // The edge turned clockwise: from (0,0) to (2,0), e is (2,0) and the normal becomes (0,-1).
    qxVec2 normal(e.y, -e.x);
    normal.Normalize();

    // Where the ray meets the edge's line: dot(normal, p1 + t d - v1) = 0.
    float numerator = qxDot(normal, v1 - p1);
    float denominator = qxDot(normal, d);

    // Parallel rays miss, even one running along the segment, and so does a ray of zero length.
    // The test also guards the division.
    if (denominator == 0.0f)
    {
        return false;
    }

    float t = numerator / denominator;
    if (t < 0.0f || input.maxFraction < t)
    {
        return false;
    }

    qxVec2 q = p1 + t * d;

    // Whether that point lies within the segment.
    qxVec2 r = e;
    float rr = qxDot(r, r);
    if (rr == 0.0f)
    {
        return false;
    }

    // Projection onto the edge as a share of its length, 0 at v1 and 1 at v2; both ends count as
    // hits. For the edge (0,0)-(2,0) and a ray from (1,1) to (1,-1), t = 1/2, q = (1,0) and s =
    // 2/4.
    float s = qxDot(q - v1, r) / rr;
    if (s < 0.0f || 1.0f < s)
    {
        return false;
    }

    output->fraction = t;
    // A positive numerator means the normal points away from the ray's start. In the example it is
    // 1, so (0,-1) turns into (0,1).
    if (numerator > 0.0f)
    {
        normal = -normal;
    }
    output->normal = qxMul(xf.rotation, normal);
    return true;
}

void qxEdgeShape::ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const
{
    (void)childIndex;

    qxVec2 v1 = qxMul(xf, m_vertex1);
    qxVec2 v2 = qxMul(xf, m_vertex2);

    // Rotation can swap which end is lower on an axis, so the corners are taken per component.
    qxVec2 lower = qxMin(v1, v2);
    qxVec2 upper = qxMax(v1, v2);

    qxVec2 r(m_radius, m_radius);
    aabb->lower = lower - r;
    aabb->upper = upper + r;
}

void qxEdgeShape::ComputeMass(qxMassData* massData, float density) const
{
    (void)density;

    massData->mass = 0.0f;
    massData->center = 0.5f * (m_vertex1 + m_vertex2);
    massData->I = 0.0f;
}
