#pragma once

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"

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
