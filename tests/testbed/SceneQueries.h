#pragma once

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"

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
