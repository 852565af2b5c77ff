#pragma once

#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/dynamics/qxWorldCallbacks.h"
#include "engine/joints/qxJoint.h"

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

// Whether the body is still one of the world's.
inline bool WorldHasBody(const qxWorld* world, const qxBody* body)
{
    for (const qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b == body)
        {
            return true;
        }
    }
    return false;
}

// The first static body in the world's list whose first fixture is an edge: a scene's ground edge.
inline qxBody* GroundEdgeBody(qxWorld* world)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == staticBody && b->GetFixtureList() != nullptr &&
            b->GetFixtureList()->GetShape()->GetType() == qxShape::edge)
        {
            return b;
        }
    }
    return nullptr;
}

// How many of the world's joints are of the given type.
inline int CountJoints(const qxWorld* world, qxJointType type)
{
    int count = 0;
    for (const qxJoint* j = world->GetJointList(); j != nullptr; j = j->GetNext())
    {
        count += j->GetType() == type ? 1 : 0;
    }
    return count;
}

// Whether any contact of the body is touching.
inline bool IsTouchingAnything(const qxBody* body)
{
    for (const qxContactLink* link = body->GetContactList(); link != nullptr; link = link->next)
    {
        if (link->contact->IsTouching())
        {
            return true;
        }
    }
    return false;
}

// How many joints the body takes part in.
inline int CountJointsOf(const qxBody* body)
{
    int count = 0;
    for (const qxJointLink* link = body->GetJointList(); link != nullptr; link = link->next)
    {
        ++count;
    }
    return count;
}

// The first joint between the two bodies (in either order), or null.
inline qxJoint* JointBetween(qxBody* a, const qxBody* b)
{
    for (qxJointLink* link = a->GetJointList(); link != nullptr; link = link->next)
    {
        if (link->other == b)
        {
            return link->joint;
        }
    }
    return nullptr;
}

// The first body in the world's list standing at exactly this position, or null.
inline qxBody* BodyAt(qxWorld* world, const qxVec2& position)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetPosition().x == position.x && b->GetPosition().y == position.y)
        {
            return b;
        }
    }
    return nullptr;
}

// The bodies standing at first, first + (pitch, 0), first + (2 pitch, 0) and so on, count of them in that order;
// null where none stands.
inline std::vector<qxBody*> BodiesInRow(qxWorld* world, const qxVec2& first, float pitch, int count)
{
    std::vector<qxBody*> bodies;
    for (int i = 0; i < count; ++i)
    {
        bodies.push_back(BodyAt(world, qxVec2(first.x + pitch * static_cast<float>(i), first.y)));
    }
    return bodies;
}

// The first touching contact between fixtures of the two bodies (in either order), or null.
inline const qxContact* TouchingContact(const qxWorld* world, const qxBody* a, const qxBody* b)
{
    for (const qxContact* c = world->GetContactList(); c != nullptr; c = c->GetNext())
    {
        if (c->IsTouching() && ContactJoins(c, a, b))
        {
            return c;
        }
    }
    return nullptr;
}

// A world point inside some fixture of a dynamic body (where a click grabs it), or false if there is none.
inline bool FindPointOnDynamicFixture(qxWorld* world, qxVec2* point)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() != dynamicBody)
        {
            continue;
        }
        for (qxFixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            qxVec2 center = f->GetAABB(0).GetCenter();
            if (f->TestPoint(center))
            {
                *point = center;
                return true;
            }
        }
    }
    return false;
}

// Whether every body's position, angle and velocities are finite numbers.
inline bool AllBodiesFinite(qxWorld* world)
{
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        const qxVec2& p = b->GetPosition();
        const qxVec2& v = b->GetLinearVelocity();
        if (!p.IsValid() || !qxIsValid(b->GetAngle()) || !v.IsValid() || !qxIsValid(b->GetAngularVelocity()))
        {
            return false;
        }
    }
    return true;
}

// How many bodies of the given type the world holds.
inline int CountBodiesOfType(qxWorld* world, qxBodyType type)
{
    int count = 0;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        count += b->GetType() == type ? 1 : 0;
    }
    return count;
}

// How many fixtures all the world's bodies carry.
inline int CountFixtures(qxWorld* world)
{
    int count = 0;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        count += b->GetFixtureCount();
    }
    return count;
}

// The highest dynamic body (by body origin), or none.
inline qxBody* HighestDynamicBody(qxWorld* world)
{
    qxBody* highest = nullptr;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody && (highest == nullptr || b->GetPosition().y > highest->GetPosition().y))
        {
            highest = b;
        }
    }
    return highest;
}

// The dynamic bodies in the order they were made (the world lists the newest first).
inline std::vector<qxBody*> DynamicBodiesInCreationOrder(qxWorld* world)
{
    std::vector<qxBody*> bodies;
    for (qxBody* b = world->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        if (b->GetType() == dynamicBody)
        {
            bodies.push_back(b);
        }
    }
    return std::vector<qxBody*>(bodies.rbegin(), bodies.rend());
}
