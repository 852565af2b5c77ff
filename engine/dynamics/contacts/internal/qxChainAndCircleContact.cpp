#include "engine/dynamics/contacts/internal/qxChainAndCircleContact.h"

#include <cassert>
#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/dynamics/qxFixture.h"

qxContact* qxChainAndCircleContact::Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                                           qxBlockAllocator* allocator)
{
    void* memory = allocator->Allocate(sizeof(qxChainAndCircleContact));
    return new (memory) qxChainAndCircleContact(fixtureA, indexA, fixtureB, indexB);
}

void qxChainAndCircleContact::Destroy(qxContact* contact, qxBlockAllocator* allocator)
{
    ((qxChainAndCircleContact*)contact)->~qxChainAndCircleContact();
    allocator->Free(contact, sizeof(qxChainAndCircleContact));
}

qxChainAndCircleContact::qxChainAndCircleContact(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB)
    : qxContact(fixtureA, indexA, fixtureB, indexB)
{
    assert(m_fixtureA->GetType() == qxShape::chain);
    assert(m_fixtureB->GetType() == qxShape::circle);
}

void qxChainAndCircleContact::Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB)
{
    // The child edge carries the chain's neighbouring vertices, so bodies slide over the inner corners.
    qxChainShape* chain = (qxChainShape*)m_fixtureA->GetShape();
    qxEdgeShape edge;
    chain->GetChildEdge(&edge, m_indexA);
    qxCollideEdgeAndCircle(manifold, &edge, xfA, (qxCircleShape*)m_fixtureB->GetShape(), xfB);
}
