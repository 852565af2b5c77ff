#pragma once

#include "engine/dynamics/contacts/qxContact.h"

class qxBlockAllocator;

// Polygon (fixture A) against circle (fixture B).
class qxPolygonAndCircleContact : public qxContact
{
public:
    static qxContact* Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                             qxBlockAllocator* allocator);
    static void Destroy(qxContact* contact, qxBlockAllocator* allocator);

    qxPolygonAndCircleContact(qxFixture* fixtureA, qxFixture* fixtureB);
    ~qxPolygonAndCircleContact() {}

    void Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB) override;
};
