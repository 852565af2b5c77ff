#include "engine/dynamics/contacts/internal/qxEdgeAndCircleContact.h"

#include <cassert>
#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/dynamics/qxFixture.h"

qxContact* qxEdgeAndCircleContact::Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                                          qxBlockAllocator* allocator)
{
    (void)indexA;
    (void)indexB;
    void* memory = allocator->Allocate(sizeof(qxEdgeAndCircleContact));
    return new (memory) qxEdgeAndCircleContact(fixtureA, fixtureB);
}

void qxEdgeAndCircleContact::Destroy(qxContact* contact, qxBlockAllocator* allocator)
{
    ((qxEdgeAndCircleContact*)contact)->~qxEdgeAndCircleContact();
    allocator->Free(contact, sizeof(qxEdgeAndCircleContact));
}

qxEdgeAndCircleContact::qxEdgeAndCircleContact(qxFixture* fixtureA, qxFixture* fixtureB)
    : qxContact(fixtureA, 0, fixtureB, 0)
{
    assert(m_fixtureA->GetType() == qxShape::edge);
    assert(m_fixtureB->GetType() == qxShape::circle);
}

void qxEdgeAndCircleContact::Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB)
{
    qxCollideEdgeAndCircle(manifold, (qxEdgeShape*)m_fixtureA->GetShape(), xfA, (qxCircleShape*)m_fixtureB->GetShape(),
                           xfB);
}
