#include "engine/dynamics/contacts/internal/qxCircleContact.h"

#include <cassert>
#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/dynamics/qxFixture.h"

qxContact* qxCircleContact::Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                                   qxBlockAllocator* allocator)
{
    (void)indexA;
    (void)indexB;
    void* memory = allocator->Allocate(sizeof(qxCircleContact));
    return new (memory) qxCircleContact(fixtureA, fixtureB);
}

void qxCircleContact::Destroy(qxContact* contact, qxBlockAllocator* allocator)
{
    ((qxCircleContact*)contact)->~qxCircleContact();
    allocator->Free(contact, sizeof(qxCircleContact));
}

qxCircleContact::qxCircleContact(qxFixture* fixtureA, qxFixture* fixtureB) : qxContact(fixtureA, 0, fixtureB, 0)
{
    assert(m_fixtureA->GetType() == qxShape::circle);
    assert(m_fixtureB->GetType() == qxShape::circle);
}

void qxCircleContact::Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB)
{
    qxCollideCircles(manifold, (qxCircleShape*)m_fixtureA->GetShape(), xfA, (qxCircleShape*)m_fixtureB->GetShape(),
                     xfB);
}
