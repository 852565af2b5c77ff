#include "engine/dynamics/contacts/internal/qxEdgeAndPolygonContact.h"

#include <cassert>
#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxFixture.h"

qxContact* qxEdgeAndPolygonContact::Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                                           qxBlockAllocator* allocator)
{
    (void)indexA;
    (void)indexB;
    void* memory = allocator->Allocate(sizeof(qxEdgeAndPolygonContact));
    return new (memory) qxEdgeAndPolygonContact(fixtureA, fixtureB);
}

void qxEdgeAndPolygonContact::Destroy(qxContact* contact, qxBlockAllocator* allocator)
{
    ((qxEdgeAndPolygonContact*)contact)->~qxEdgeAndPolygonContact();
    allocator->Free(contact, sizeof(qxEdgeAndPolygonContact));
}

qxEdgeAndPolygonContact::qxEdgeAndPolygonContact(qxFixture* fixtureA, qxFixture* fixtureB)
    : qxContact(fixtureA, 0, fixtureB, 0)
{
    assert(m_fixtureA->GetType() == qxShape::edge);
    assert(m_fixtureB->GetType() == qxShape::polygon);
}

void qxEdgeAndPolygonContact::Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB)
{
    qxCollideEdgeAndPolygon(manifold, (qxEdgeShape*)m_fixtureA->GetShape(), xfA,
                            (qxPolygonShape*)m_fixtureB->GetShape(), xfB);
}
