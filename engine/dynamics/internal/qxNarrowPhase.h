#pragma once

#include "engine/collision/qxCollision.h"

#include <vector>

class qxBroadPhase;
class qxContact;
class qxTaskSystem;

// The manifolds of a step's contacts computed at the same time, ahead of the contact manager's pass in list order,
// which takes each one when it reaches its contact. Filtering, destruction, waking, flags and the callbacks all stay
// in that pass; a contact the pass reaches without a manifold here (it was asleep at the start or became a sensor)
// is computed there as before.
class qxNarrowPhase
{
public:
    // Computes the manifold of every contact that is not a sensor, has an awake body that is not static and whose
    // fat boxes overlap. With quiet (no listener or filter of the user's, so the pass calls nothing that could change
    // what it decides), a contact not waiting for its filter whose touching state stays takes its manifold at once.
    // The contacts are the list's, given in order (listed) or walked from its head; the island flags of all are
    // cleared on the way.
    void Compute(const std::vector<qxContact*>* listed, qxContact* contactList, int32 contactCount,
                 const qxBroadPhase& broadPhase, qxTaskSystem& tasks, bool quiet);

    // The contacts computed, in list order.
    int32 Count() const { return static_cast<int32>(m_contacts.size()); }
    qxContact* ContactAt(int32 k) const { return m_contacts[static_cast<size_t>(k)]; }

    // The manifold computed for contact k, or null. *applied tells whether the contact already took it, so that
    // the pass has nothing left to do for it.
    const qxManifold* TakeAt(int32 k, bool* applied) const;

    // Forgets the computed manifolds.
    void Clear();

private:
    std::vector<qxContact*> m_contacts;
    std::vector<qxManifold> m_manifolds;
    std::vector<unsigned char> m_computed;
};
