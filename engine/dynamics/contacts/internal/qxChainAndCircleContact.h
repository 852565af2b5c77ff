#pragma once

#include "engine/dynamics/contacts/qxContact.h"

class qxBlockAllocator;

// One child edge of a chain (fixture A) against a circle (fixture B).
class qxChainAndCircleContact : public qxContact
{
public:
    static qxContact* Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                             qxBlockAllocator* allocator);
    static void Destroy(qxContact* contact, qxBlockAllocator* allocator);

    qxChainAndCircleContact(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB);
    ~qxChainAndCircleContact() {}

    void Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB) override;
};
