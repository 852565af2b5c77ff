#pragma once

#include "engine/collision/qxBroadPhase.h"
#include "engine/dynamics/internal/qxNarrowPhase.h"
#include "engine/collision/internal/qxPairSet.h"
#include "engine/dynamics/qxWorldCallbacks.h"

class qxContact;
class qxBlockAllocator;
class qxTaskSystem;

// Used when the user sets no filter or listener of their own.
extern qxContactFilter qx_defaultFilter;
extern qxContactListener qx_defaultListener;

// Owns the broad-phase; creates, updates and destroys the contacts of one world.
class qxContactManager
{
public:
    qxContactManager();

    // Broad-phase callback: the arguments are qxFixtureProxy addresses.
    void AddPair(void* proxyUserDataA, void* proxyUserDataB);

    void FindNewContacts();

    // Reports EndContact for a touching contact.
    void Destroy(qxContact* contact);

    // Narrow phase over every contact; destroys those whose boxes parted or whose filter now refuses them.
    void Collide();

    qxBroadPhase m_broadPhase;
    // The proxy pairs of every contact in the list, so that AddPair finds an existing contact at once.
    qxPairSet m_pairSet;
    qxContact* m_contactList;
    int32 m_contactCount;
    qxContactFilter* m_contactFilter;
    qxContactListener* m_contactListener;
    qxBlockAllocator* m_allocator;
    // The world's; null to do everything on the calling thread.
    qxTaskSystem* m_taskSystem;

private:
    qxNarrowPhase m_narrowPhase;
};
