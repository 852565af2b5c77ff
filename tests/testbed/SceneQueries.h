#pragma once

#include "engine/dynamics/contacts/qxContact.h"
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
