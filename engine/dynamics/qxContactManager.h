#pragma once

#include "engine/collision/qxBroadPhase.h"
#include "engine/dynamics/qxWorldCallbacks.h"

#include <cstdint>
#include <memory>
#include <vector>

class qxContact;
class qxBlockAllocator;
struct qxManifold;
class qxNarrowPhase;
class qxPairSet;
class qxTaskSystem;

// Used when the user sets no filter or listener of their own.
extern qxContactFilter qx_defaultFilter;
extern qxContactListener qx_defaultListener;

// Owns the broad-phase; creates, updates and destroys the contacts of one world.
class qxContactManager
{
public:
    qxContactManager();
    ~qxContactManager();

    qxContactManager(const qxContactManager&) = delete;
    qxContactManager& operator=(const qxContactManager&) = delete;

    // Broad-phase callback: the arguments are qxFixtureProxy addresses.
    void AddPair(void* proxyUserDataA, void* proxyUserDataB);

    // Puts a new contact at the head of the world's list and of both its bodies' lists, and counts it.
    void Link(qxContact* contact);

    void FindNewContacts();

    // Reports EndContact for a touching contact.
    void Destroy(qxContact* contact);

    // Narrow phase over every contact; destroys those whose boxes parted or whose filter now refuses them.
    void Collide();

    // The whole list in order, for a pass on workers, without walking it when the collision pass of this step
    // recorded the contacts it kept: new contacts only ever join at the head. False when it did not (it ran on the
    // calling thread) or a contact was destroyed since.
    bool ListInOrder(std::vector<qxContact*>* out) const;
    // For code that empties the list without Destroy (a snapshot being restored).
    void ForgetListOrder();

    qxBroadPhase m_broadPhase;
    // The proxy pairs of every contact in the list, so that AddPair finds an existing contact at once. Held apart,
    // as the narrow phase below, so that their headers stay out of the installed ones.
    std::unique_ptr<qxPairSet> m_pairSet;
    qxContact* m_contactList;
    int32 m_contactCount;
    qxContactFilter* m_contactFilter;
    qxContactListener* m_contactListener;
    qxBlockAllocator* m_allocator;
    // The world's; null to do everything on the calling thread.
    qxTaskSystem* m_taskSystem;

private:
    // The collision pass for one contact, with the manifold computed for it if any; false when it was destroyed.
    bool CollideOne(qxContact* contact, const qxManifold* computed);

    std::unique_ptr<qxNarrowPhase> m_narrowPhase;
    std::vector<qxContact*> m_listed;
    // What the last collision pass kept, in list order, and the count of destroyed contacts at its end.
    std::vector<qxContact*> m_kept;
    bool m_keptValid = false;
    uint64_t m_destroyedCount = 0;
    uint64_t m_keptDestroyedCount = 0;
};
