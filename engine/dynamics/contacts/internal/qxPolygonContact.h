#pragma once

#include "engine/dynamics/contacts/qxContact.h"

class qxBlockAllocator;

// Polygon against polygon.
class qxPolygonContact : public qxContact
{
public:
    static qxContact* Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                             qxBlockAllocator* allocator);
    static void Destroy(qxContact* contact, qxBlockAllocator* allocator);

    qxPolygonContact(qxFixture* fixtureA, qxFixture* fixtureB);
    ~qxPolygonContact() {}

    void Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB) override;
};
