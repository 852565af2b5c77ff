/*
 * Holds a polyline as one owned vertex array and serves it to collision code segment by segment.
 * CreateLoop or CreateChain fills the array, and the queries then take a child index that selects
 * two consecutive vertices. GetChildEdge also hands over the vertices on either side, taken from
 * the array or, at the ends, from the stored neighbours. Assignment and Clone allocate a separate
 * array, so each chain's destructor frees its own.
 */
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"

#include <cstring>
#include <new>

// The default constructor runs first so that m_vertices is null when the assignment frees it.
// Without it, an uninitialized pointer would be passed to qxFree.
qxChainShape::qxChainShape(const qxChainShape& other) : qxChainShape()
{
    *this = other;
}

qxChainShape& qxChainShape::operator=(const qxChainShape& other)
{
    // Self-assignment would otherwise free the very array that is about to be copied.
    if (this == &other)
    {
        return *this;
    }
    qxFree(m_vertices);
    m_vertices = nullptr;
    m_count = other.m_count;
    if (other.m_vertices != nullptr && other.m_count > 0)
    {
        m_vertices = static_cast<qxVec2*>(qxAlloc(other.m_count * int32(sizeof(qxVec2))));
        std::memcpy(m_vertices, other.m_vertices, size_t(other.m_count) * sizeof(qxVec2));
    }
    m_type = other.m_type;
    m_radius = other.m_radius;
    m_prevVertex = other.m_prevVertex;
    m_nextVertex = other.m_nextVertex;
    m_hasPrevVertex = other.m_hasPrevVertex;
    m_hasNextVertex = other.m_hasNextVertex;
    return *this;
}

qxChainShape::~qxChainShape()
{
    qxFree(m_vertices);
    m_vertices = nullptr;
    m_count = 0;
}

// Vertices are created once per chain; should a release build be handed a second call, drop the old array
// rather than leak it.
static void qxReleaseVertices(qxVec2*& vertices, int32& count)
{
    if (vertices != nullptr)
    {
        qxFree(vertices);
        vertices = nullptr;
    }
    count = 0;
}

void qxChainShape::CreateLoop(const qxVec2* vertices, int32 count)
{
    assert(vertices != nullptr && count >= 2);
    assert(m_vertices == nullptr && m_count == 0);
    qxReleaseVertices(m_vertices, m_count);

    // One extra slot repeats the first vertex, so the closing segment needs no special case. Four
    // corners give m_count = 5 and four children. The neighbour before the start is then
    // m_vertices[3], since index 4 duplicates vertex 0, and the one after the end is
    // m_vertices[1].
    m_count = count + 1;
    m_vertices = static_cast<qxVec2*>(qxAlloc(m_count * static_cast<int32>(sizeof(qxVec2))));
    memcpy(m_vertices, vertices, count * sizeof(qxVec2));
    m_vertices[count] = m_vertices[0];
    m_prevVertex = m_vertices[m_count - 2];
    m_nextVertex = m_vertices[1];
    m_hasPrevVertex = true;
    m_hasNextVertex = true;
}

void qxChainShape::CreateChain(const qxVec2* vertices, int32 count)
{
    assert(vertices != nullptr && count >= 2);
    assert(m_vertices == nullptr && m_count == 0);
    qxReleaseVertices(m_vertices, m_count);

    m_count = count;
    m_vertices = static_cast<qxVec2*>(qxAlloc(count * static_cast<int32>(sizeof(qxVec2))));
    memcpy(m_vertices, vertices, count * sizeof(qxVec2));

    // Clears any neighbours set earlier, so SetPrevVertex and SetNextVertex have to come after
    // this call.
    m_hasPrevVertex = false;
    m_hasNextVertex = false;
}

void qxChainShape::SetPrevVertex(const qxVec2& prevVertex)
{
    m_prevVertex = prevVertex;
    m_hasPrevVertex = true;
}

void qxChainShape::SetNextVertex(const qxVec2& nextVertex)
{
    m_nextVertex = nextVertex;
    m_hasNextVertex = true;
}

qxShape* qxChainShape::Clone(qxBlockAllocator* allocator) const
{
    // Only the object itself sits in the block allocator; its vertices come from qxAlloc. The
    // destructor must run before the block is returned, or the array leaks.
    void* mem = allocator->Allocate(sizeof(qxChainShape));
    qxChainShape* clone = new (mem) qxChainShape;
    // A loop is also copied through CreateChain, because its closing vertex is already in the
    // array and CreateLoop would append another. The neighbours are copied afterwards, since
    // CreateChain resets their flags. Its assert requires at least two vertices.
    clone->CreateChain(m_vertices, m_count);
    clone->m_prevVertex = m_prevVertex;
    clone->m_nextVertex = m_nextVertex;
    clone->m_hasPrevVertex = m_hasPrevVertex;
    clone->m_hasNextVertex = m_hasNextVertex;
    return clone;
}

int32 qxChainShape::GetChildCount() const
{
    // One segment between each pair of neighbouring vertices.
    return m_count - 1;
}

void qxChainShape::GetChildEdge(qxEdgeShape* edge, int32 index) const
{
    assert(0 <= index && index < m_count - 1);
    edge->m_type = qxShape::edge;
    edge->m_radius = m_radius;

    edge->m_vertex1 = m_vertices[index + 0];
    edge->m_vertex2 = m_vertices[index + 1];

    // With four vertices, child 1 takes vertices 0 and 3 as neighbours, while child 0 uses
    // m_prevVertex and child 2 uses m_nextVertex. Both flags are written on every path, so a
    // reused edge keeps no stale neighbour.
    if (index > 0)
    {
        edge->m_vertex0 = m_vertices[index - 1];
        edge->m_hasVertex0 = true;
    }
    else
    {
        edge->m_vertex0 = m_prevVertex;
        edge->m_hasVertex0 = m_hasPrevVertex;
    }

    if (index < m_count - 2)
    {
        edge->m_vertex3 = m_vertices[index + 2];
        edge->m_hasVertex3 = true;
    }
    else
    {
        edge->m_vertex3 = m_nextVertex;
        edge->m_hasVertex3 = m_hasNextVertex;
    }
}

bool qxChainShape::TestPoint(const qxTransform& xf, const qxVec2& p) const
{
    (void)xf;
    (void)p;
    return false;
}

bool qxChainShape::RayCast(qxRayCastOutput* output, const qxRayCastInput& input, const qxTransform& xf,
                           int32 childIndex) const
{
    assert(0 <= childIndex && childIndex < m_count - 1);

    qxEdgeShape edgeShape;
    edgeShape.Set(m_vertices[childIndex], m_vertices[childIndex + 1]);
    // The temporary edge is a single segment, so its own child index is 0 whatever childIndex was.
    return edgeShape.RayCast(output, input, xf, 0);
}

void qxChainShape::ComputeAABB(qxAABB* aabb, const qxTransform& xf, int32 childIndex) const
{
    assert(0 <= childIndex && childIndex < m_count - 1);

    qxVec2 v1 = qxMul(xf, m_vertices[childIndex]);
    qxVec2 v2 = qxMul(xf, m_vertices[childIndex + 1]);

    aabb->lower = qxMin(v1, v2);
    aabb->upper = qxMax(v1, v2);
}

void qxChainShape::ComputeMass(qxMassData* massData, float density) const
{
    (void)density;

    // With all three fields zeroed, adding this result to a body's totals changes nothing.
    massData->mass = 0.0f;
    massData->center.SetZero();
    massData->I = 0.0f;
}
