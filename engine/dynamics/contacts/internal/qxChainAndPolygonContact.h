#pragma once

#include "engine/dynamics/contacts/qxContact.h"

class qxBlockAllocator;

// One child edge of a chain (fixture A) against a polygon (fixture B).
class qxChainAndPolygonContact : public qxContact
{
public:
    static qxContact* Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                             qxBlockAllocator* allocator);
    static void Destroy(qxContact* contact, qxBlockAllocator* allocator);

    qxChainAndPolygonContact(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB);
    ~qxChainAndPolygonContact() {}

    void Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB) override;
};
