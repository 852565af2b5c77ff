#pragma once

#include "engine/foundation/qxMath.h"

class qxShape;

// A convex vertex set with a radius: what the distance algorithm sees of a shape child.
struct qxDistanceProxy
{
    // The buffer starts zeroed so that copying a proxy of a circle or polygon never reads unset floats.
    qxDistanceProxy() : m_buffer{}, m_vertices(nullptr), m_count(0), m_radius(0.0f) {}

    // A copy must not keep pointing at the source's buffer, which may die before it.
    qxDistanceProxy(const qxDistanceProxy& other) { CopyFrom(other); }
    qxDistanceProxy& operator=(const qxDistanceProxy& other)
    {
        if (this != &other)
        {
            CopyFrom(other);
        }
        return *this;
    }

    // Takes the geometry of child `index` of the shape; the shape must outlive the proxy.
    void Set(const qxShape* shape, int32 index);

    // Index of the vertex farthest along d; ties keep the lower index.
    int32 GetSupport(const qxVec2& d) const
    {
        assert(m_count > 0);
        int32 bestIndex = 0;
        float bestValue = qxDot(m_vertices[0], d);
        for (int32 i = 1; i < m_count; ++i)
        {
            float value = qxDot(m_vertices[i], d);
            if (value > bestValue)
            {
                bestIndex = i;
                bestValue = value;
            }
        }
        return bestIndex;
    }

    const qxVec2& GetSupportVertex(const qxVec2& d) const { return m_vertices[GetSupport(d)]; }

    int32 GetVertexCount() const { return m_count; }

    const qxVec2& GetVertex(int32 index) const
    {
        assert(0 <= index && index < m_count);
        return m_vertices[index];
    }

    qxVec2 m_buffer[2];
    const qxVec2* m_vertices;
    int32 m_count;
    float m_radius;

private:
    void CopyFrom(const qxDistanceProxy& other)
    {
        m_buffer[0] = other.m_buffer[0];
        m_buffer[1] = other.m_buffer[1];
        m_vertices = other.m_vertices == other.m_buffer ? m_buffer : other.m_vertices;
        m_count = other.m_count;
        m_radius = other.m_radius;
    }
};

// The final simplex of one query, handed to the next query on the same pair. Set count = 0 before the first call.
struct qxSimplexCache
{
    float metric; // segment length or signed triangle area
    uint16 count;
    uint8 indexA[3];
    uint8 indexB[3];
};

struct qxDistanceInput
{
    qxDistanceProxy proxyA;
    qxDistanceProxy proxyB;
    qxTransform transformA;
    qxTransform transformB;
    bool useRadii;
};

struct qxDistanceOutput
{
    qxVec2 pointA; // closest point on A, world
    qxVec2 pointB; // closest point on B, world
    float distance;
    int32 iterations; // support-point searches made
};

struct qxSimplexVertex
{
    qxVec2 wA; // support point of A, world
    qxVec2 wB; // support point of B, world
    qxVec2 w;  // wB - wA
    float a;   // barycentric weight of this vertex in the closest point
    int32 indexA;
    int32 indexB;
};

struct qxSimplex
{
    void ReadCache(const qxSimplexCache* cache, const qxDistanceProxy* proxyA, const qxTransform& transformA,
                   const qxDistanceProxy* proxyB, const qxTransform& transformB);
    void WriteCache(qxSimplexCache* cache) const;
    qxVec2 GetSearchDirection() const;
    void GetWitnessPoints(qxVec2* pA, qxVec2* pB) const;
    float GetMetric() const;

    // Vertex i (0 to 2) of the simplex.
    qxSimplexVertex& Vertex(int32 i) { return i == 0 ? m_v1 : (i == 1 ? m_v2 : m_v3); }
    const qxSimplexVertex& Vertex(int32 i) const { return i == 0 ? m_v1 : (i == 1 ? m_v2 : m_v3); }

    // Reduce the simplex to the feature closest to the origin.
    void Solve2();
    void Solve3();

    qxSimplexVertex m_v1, m_v2, m_v3;
    int32 m_count;
};

// Work done by the distance algorithm since start-up; never reset by the engine.
extern int32 qx_gjkCalls;
extern int32 qx_gjkIters;
extern int32 qx_gjkMaxIters;

// Adds one to a work counter; a counter stops at the largest int32 rather than overflowing in a long run. The
// counters are shared by every world, and worlds may step on threads of their own, so each update is a relaxed
// atomic operation: the counts stay exact and no thread waits for another.
inline void qxCountWork(int32* counter)
{
    int32 seen = __atomic_load_n(counter, __ATOMIC_RELAXED);
    while (seen < INT32_MAX &&
           !__atomic_compare_exchange_n(counter, &seen, seen + 1, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
    {
    }
}

// Raises a maximum counter to the value, atomically as above.
inline void qxRecordMostWork(int32* counter, int32 value)
{
    int32 seen = __atomic_load_n(counter, __ATOMIC_RELAXED);
    while (seen < value &&
           !__atomic_compare_exchange_n(counter, &seen, value, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
    {
    }
}

// Closest points of two convex proxies (GJK); reads and updates the cache.
void qxDistance(qxDistanceOutput* output, qxSimplexCache* cache, const qxDistanceInput* input);

// True when child indexA of A and child indexB of B, radii included, overlap.
bool qxTestOverlap(const qxShape* shapeA, int32 indexA, const qxShape* shapeB, int32 indexB, const qxTransform& xfA,
                   const qxTransform& xfB);
