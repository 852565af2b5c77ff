/*
 * Answers point, ray, box and mass queries for a disc whose centre may lie away from the body
 * origin. The point, ray and box queries first carry the centre into world space, while the mass
 * data stays in body coordinates.
 */
#include "engine/collision/shapes/qxCircleShape.h"

#include <new>

qxShape* qxCircleShape::Clone(qxBlockAllocator* allocator) const
{
    void* mem = allocator->Allocate(sizeof(qxCircleShape));
    qxCircleShape* clone = new (mem) qxCircleShape;
    *clone = *this;
    return clone;
}

int32 qxCircleShape::GetChildCount() const
{
    return 1;
}

bool qxCircleShape::TestPoint(const qxTransform& transform, const qxVec2& p) const
{
    qxVec2 center = transform.position + qxMul(transform.rotation, m_p);
    qxVec2 d = p - center;
    // Comparing squares avoids a square root; a point exactly on the rim counts as inside.
    return qxDot(d, d) <= m_radius * m_radius;
}

// Solves |s + t d| = r for the smaller root; a start inside the circle gives a negative root and no hit.
bool qxCircleShape::RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& transform,
                            int32 childIndex) const
{
    (void)childIndex;

    qxVec2 position = transform.position + qxMul(transform.rotation, m_p);
    qxVec2 s = input.p1 - position;
    float b = qxDot(s, s) - m_radius * m_radius;

    qxVec2 r = input.p2 - input.p1;
    float c = qxDot(s, r);
    float rr = qxDot(r, r);
    float sigma = c * c - rr * b;

    if (sigma < 0.0f || rr < qx_epsilon)
    {
        return false;
    }

    // This is the root still multiplied by rr, so the range is tested before dividing. A ray from
    // (-3, 0) to (1, 0) against a unit circle at the origin has c = -12, rr = 16, sigma = 16 and a
    // = 8, giving fraction 0.5 and a hit at (-1, 0).
    float a = -(c + sqrtf(sigma));

    if (0.0f <= a && a <= input.maxFraction * rr)
    {
        a /= rr;
        output->fraction = a;
        output->normal = s + a * r;
        output->normal.Normalize();
        return true;
    }

    return false;
}

void qxCircleShape::ComputeAABB(qxAABB* aabb, const qxTransform& transform, int32 childIndex) const
{
    (void)childIndex;

    qxVec2 p = qxMul(transform, m_p);
    aabb->lower.Set(p.x - m_radius, p.y - m_radius);
    aabb->upper.Set(p.x + m_radius, p.y + m_radius);
}

void qxCircleShape::ComputeMass(qxMassData* massData, float density) const
{
    // The inertia below adds mass times squared centre offset to the disc's own half m r squared:
    // mass 2, radius 1 and offset 3 give 2 * (0.5 + 9) = 19.
    massData->mass = density * qx_pi * m_radius * m_radius;
    massData->center = m_p;

    // Inertia about the shape origin.
    massData->I = massData->mass * (0.5f * m_radius * m_radius + qxDot(m_p, m_p));
}
