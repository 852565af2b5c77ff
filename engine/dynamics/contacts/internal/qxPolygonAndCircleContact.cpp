#include "engine/dynamics/contacts/internal/qxPolygonAndCircleContact.h"

#include <cassert>
#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/dynamics/qxFixture.h"

qxContact* qxPolygonAndCircleContact::Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                                             qxBlockAllocator* allocator)
{
    (void)indexA;
    (void)indexB;
    void* memory = allocator->Allocate(sizeof(qxPolygonAndCircleContact));
    return new (memory) qxPolygonAndCircleContact(fixtureA, fixtureB);
}

void qxPolygonAndCircleContact::Destroy(qxContact* contact, qxBlockAllocator* allocator)
{
    ((qxPolygonAndCircleContact*)contact)->~qxPolygonAndCircleContact();
    allocator->Free(contact, sizeof(qxPolygonAndCircleContact));
}

qxPolygonAndCircleContact::qxPolygonAndCircleContact(qxFixture* fixtureA, qxFixture* fixtureB)
    : qxContact(fixtureA, 0, fixtureB, 0)
{
    assert(m_fixtureA->GetType() == qxShape::polygon);
    assert(m_fixtureB->GetType() == qxShape::circle);
}

void qxPolygonAndCircleContact::Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB)
{
    qxCollidePolygonAndCircle(manifold, (qxPolygonShape*)m_fixtureA->GetShape(), xfA,
                              (qxCircleShape*)m_fixtureB->GetShape(), xfB);
}
