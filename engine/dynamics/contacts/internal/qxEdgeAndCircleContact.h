#pragma once

#include "engine/dynamics/contacts/qxContact.h"

class qxBlockAllocator;

// Edge (fixture A) against circle (fixture B).
class qxEdgeAndCircleContact : public qxContact
{
public:
    static qxContact* Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                             qxBlockAllocator* allocator);
    static void Destroy(qxContact* contact, qxBlockAllocator* allocator);

    qxEdgeAndCircleContact(qxFixture* fixtureA, qxFixture* fixtureB);
    ~qxEdgeAndCircleContact() {}

    void Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB) override;
};
