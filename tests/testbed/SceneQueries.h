#pragma once

#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/qxWorldCallbacks.h"

#include <vector>

// Finds in a scene's world what its tests look at.

// The first static body in the world's list that carries fixtures (the harness's own ground has none).
inline qxBody* FirstStaticBodyWithFixtures(qxWorld* world)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == staticBody && b->GetFixtureCount() > 0)
        {
            return b;
        }
    }
    return nullptr;
}

// One fixture a world ray cast reported.
struct RayHitRecord
{
    qxFixture* fixture;
    qxVec2 point;
    qxVec2 normal;
    float fraction;
};

// Every fixture the world reports along the whole segment p1-p2, in the order reported, nothing ignored.
inline std::vector<RayHitRecord> AllRayHits(qxWorld* world, const qxVec2& p1, const qxVec2& p2)
{
    class Collector : public qxRayCastCallback
    {
    public:
        float ReportFixture(qxFixture* fixture, const qxVec2& point, const qxVec2& normal, float fraction) override
        {
            hits.push_back({fixture, point, normal, fraction});
            return 1.0f;
        }
        std::vector<RayHitRecord> hits;
    };
    Collector collector;
    world->RayCast(&collector, p1, p2);
    return collector.hits;
}

// The hit closest to p1 among those accepted, or null when there is none.
template <typename Accept> const RayHitRecord* ClosestRayHit(const std::vector<RayHitRecord>& hits, Accept accept)
{
    const RayHitRecord* best = nullptr;
    for (const RayHitRecord& hit : hits)
    {
        if (accept(hit) && (best == nullptr || hit.fraction < best->fraction))
        {
            best = &hit;
        }
    }
    return best;
}

// Whether the contact joins a fixture of body a with one of body b, either way round.
inline bool ContactJoins(const qxContact* contact, const qxBody* a, const qxBody* b)
{
    const qxBody* ba = contact->GetFixtureA()->GetBody();
    const qxBody* bb = contact->GetFixtureB()->GetBody();
    return (ba == a && bb == b) || (ba == b && bb == a);
}

// The touching contacts of the world, in the world's list order.
inline std::vector<const qxContact*> TouchingContacts(const qxWorld* world)
{
    std::vector<const qxContact*> touching;
    for (const qxContact* c = world->GetContactList(); c != nullptr; c = c->GetNext())
    {
        if (c->IsTouching())
        {
            touching.push_back(c);
        }
    }
    return touching;
}
