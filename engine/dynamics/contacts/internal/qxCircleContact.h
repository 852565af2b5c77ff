#pragma once

#include "engine/dynamics/contacts/qxContact.h"

class qxBlockAllocator;

// Circle against circle.
class qxCircleContact : public qxContact
{
public:
    static qxContact* Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                             qxBlockAllocator* allocator);
    static void Destroy(qxContact* contact, qxBlockAllocator* allocator);

    qxCircleContact(qxFixture* fixtureA, qxFixture* fixtureB);
    ~qxCircleContact() {}

    void Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB) override;
};
