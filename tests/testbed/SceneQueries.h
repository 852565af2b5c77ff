#pragma once

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxJoint.h"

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

// Number of joints of the given kind in the world.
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
