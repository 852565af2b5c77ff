#pragma once

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"

// The ray scenes keep what they drop in a ring of body slots: a full ring replaces its oldest body first.

// Puts a new body with one fixture into slot *bodyIndex of a ring of `capacity` slots, destroying the body that held
// the slot, and moves the index on. The body definition's user data may point at data of that slot.
inline qxBody* DropBodyIntoRing(qxWorld* world, qxBody** bodies, int32* bodyIndex, int32 capacity, const qxBodyDef& bd,
                                const qxFixtureDef& fd)
{
    qxBody*& slot = bodies[*bodyIndex];
    if (slot != nullptr)
    {
        world->DestroyBody(slot);
        slot = nullptr;
    }
    slot = world->CreateBody(&bd);
    slot->CreateFixture(&fd);
    *bodyIndex = (*bodyIndex + 1) % capacity;
    return slot;
}

// Destroys the body in the lowest occupied slot of the ring, if any.
inline void DestroyFirstDroppedBody(qxWorld* world, qxBody** bodies, int32 capacity)
{
    for (int32 i = 0; i < capacity; ++i)
    {
        if (bodies[i] != nullptr)
        {
            world->DestroyBody(bodies[i]);
            bodies[i] = nullptr;
            return;
        }
    }
}

// The drop keys of the ray scenes: '1' to '5' call drop(0) to drop(4), 'd' destroys the lowest occupied slot's body.
// Returns whether the key was one of them.
template <typename DropFunction>
inline bool HandleDropKey(unsigned char key, qxWorld* world, qxBody** bodies, int32 capacity, DropFunction drop)
{
    if (key >= '1' && key <= '5')
    {
        drop(static_cast<int32>(key - '1'));
        return true;
    }
    if (key == 'd')
    {
        DestroyFirstDroppedBody(world, bodies, capacity);
        return true;
    }
    return false;
}
