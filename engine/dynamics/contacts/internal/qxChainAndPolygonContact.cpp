#include "engine/dynamics/contacts/internal/qxChainAndPolygonContact.h"

#include <cassert>
#include <new>

#include "engine/foundation/qxBlockAllocator.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/dynamics/qxFixture.h"

qxContact* qxChainAndPolygonContact::Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                                            qxBlockAllocator* allocator)
{
    void* memory = allocator->Allocate(sizeof(qxChainAndPolygonContact));
    return new (memory) qxChainAndPolygonContact(fixtureA, indexA, fixtureB, indexB);
}

void qxChainAndPolygonContact::Destroy(qxContact* contact, qxBlockAllocator* allocator)
{
    ((qxChainAndPolygonContact*)contact)->~qxChainAndPolygonContact();
    allocator->Free(contact, sizeof(qxChainAndPolygonContact));
}

qxChainAndPolygonContact::qxChainAndPolygonContact(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB)
    : qxContact(fixtureA, indexA, fixtureB, indexB)
{
    assert(m_fixtureA->GetType() == qxShape::chain);
    assert(m_fixtureB->GetType() == qxShape::polygon);
}

void qxChainAndPolygonContact::Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB)
{
    // The child edge carries the chain's neighbouring vertices, so bodies slide over the inner corners.
    qxChainShape* chain = (qxChainShape*)m_fixtureA->GetShape();
    qxEdgeShape edge;
    chain->GetChildEdge(&edge, m_indexA);
    qxCollideEdgeAndPolygon(manifold, &edge, xfA, (qxPolygonShape*)m_fixtureB->GetShape(), xfB);
}
