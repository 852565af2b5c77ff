#include "engine/dynamics/contacts/internal/qxPolygonContact.h"

#include <cassert>
#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxFixture.h"

qxContact* qxPolygonContact::Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                                    qxBlockAllocator* allocator)
{
    (void)indexA;
    (void)indexB;
    void* memory = allocator->Allocate(sizeof(qxPolygonContact));
    return new (memory) qxPolygonContact(fixtureA, fixtureB);
}

void qxPolygonContact::Destroy(qxContact* contact, qxBlockAllocator* allocator)
{
    ((qxPolygonContact*)contact)->~qxPolygonContact();
    allocator->Free(contact, sizeof(qxPolygonContact));
}

qxPolygonContact::qxPolygonContact(qxFixture* fixtureA, qxFixture* fixtureB) : qxContact(fixtureA, 0, fixtureB, 0)
{
    assert(m_fixtureA->GetType() == qxShape::polygon);
    assert(m_fixtureB->GetType() == qxShape::polygon);
}

void qxPolygonContact::Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB)
{
    qxCollidePolygons(manifold, (qxPolygonShape*)m_fixtureA->GetShape(), xfA, (qxPolygonShape*)m_fixtureB->GetShape(),
                      xfB);
}
