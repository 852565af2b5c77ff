#include "engine/dynamics/qxContactManager.h"

#include <cassert>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorldCallbacks.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/collision/internal/qxPairSet.h"
#include "engine/dynamics/internal/qxNarrowPhase.h"
#include "engine/foundation/qxParallelThresholds.h"
#include "engine/foundation/qxTaskSystem.h"

qxContactFilter qx_defaultFilter;
qxContactListener qx_defaultListener;

qxContactManager::qxContactManager()
    : m_pairSet(std::make_unique<qxPairSet>()), m_narrowPhase(std::make_unique<qxNarrowPhase>())
{
    m_contactList = nullptr;
    m_contactCount = 0;
    m_contactFilter = &qx_defaultFilter;
    m_contactListener = &qx_defaultListener;
    m_allocator = nullptr;
    m_taskSystem = nullptr;
}

qxContactManager::~qxContactManager() = default;

void qxContactManager::Destroy(qxContact* c)
{
    qxFixture* fixtureA = c->GetFixtureA();
    qxFixture* fixtureB = c->GetFixtureB();
    qxBody* bodyA = fixtureA->GetBody();
    qxBody* bodyB = fixtureB->GetBody();

    if (m_contactListener && c->IsTouching())
    {
        m_contactListener->EndContact(c);
    }

    // Remove from the world's list.
    if (c->m_prev)
    {
        c->m_prev->m_next = c->m_next;
    }

    if (c->m_next)
    {
        c->m_next->m_prev = c->m_prev;
    }

    if (c == m_contactList)
    {
        m_contactList = c->m_next;
    }

    // Remove from body A's list.
    if (c->m_linkA.prev)
    {
        c->m_linkA.prev->next = c->m_linkA.next;
    }

    if (c->m_linkA.next)
    {
        c->m_linkA.next->prev = c->m_linkA.prev;
    }

    if (&c->m_linkA == bodyA->m_contactList)
    {
        bodyA->m_contactList = c->m_linkA.next;
    }

    // Remove from body B's list.
    if (c->m_linkB.prev)
    {
        c->m_linkB.prev->next = c->m_linkB.next;
    }

    if (c->m_linkB.next)
    {
        c->m_linkB.next->prev = c->m_linkB.prev;
    }

    if (&c->m_linkB == bodyB->m_contactList)
    {
        bodyB->m_contactList = c->m_linkB.next;
    }

    // By the key kept on the contact: the proxies may already be gone.
    const bool erased = m_pairSet->Erase(c->m_pairKey);
    assert(erased);
    (void)erased;

    qxContact::Destroy(c, m_allocator);
    --m_contactCount;
    ++m_destroyedCount;
}

void qxContactManager::Collide()
{
    // The manifolds first, all at once; the pass below takes them in list order.
    if (qxWorthParallel(m_taskSystem, m_contactCount, qxGetParallelThresholds().contacts))
    {
        qxNarrowPhase* narrowPhase = m_narrowPhase.get();
        const bool quiet = (m_contactListener == nullptr || m_contactListener == &qx_defaultListener) &&
                           (m_contactFilter == nullptr || m_contactFilter == &qx_defaultFilter);
        // The list as the last step left it, without walking it when that step kept it as an array.
        const bool listed = ListInOrder(&m_listed);
        narrowPhase->Compute(listed ? &m_listed : nullptr, m_contactList, m_contactCount, m_broadPhase,
                             *m_taskSystem, quiet);

        // The computed contacts are the whole list in its order, and nothing in this pass adds to it or takes
        // from it but the contact at hand, so the pass walks the array and passes over the applied ones (whose
        // island flags the computing pass cleared).
        m_kept.clear();
        const int32 count = narrowPhase->Count();
        for (int32 k = 0; k < count; ++k)
        {
            bool applied = false;
            const qxManifold* computed = narrowPhase->TakeAt(k, &applied);
            qxContact* c = narrowPhase->ContactAt(k);
            if (applied || CollideOne(c, computed))
            {
                m_kept.push_back(c);
            }
        }
        m_keptValid = true;
        m_keptDestroyedCount = m_destroyedCount;
        narrowPhase->Clear();
        return;
    }

    // Only a world large enough for workers has later passes that want the list as an array.
    m_keptValid = false;
    qxContact* c = m_contactList;
    while (c)
    {
        // Island flags start clear in the solve that follows.
        c->m_flags &= ~qxContact::islandFlag;
        qxContact* next = c->GetNext();
        CollideOne(c, nullptr);
        c = next;
    }
}

bool qxContactManager::CollideOne(qxContact* c, const qxManifold* computed)
{
    qxFixture* fixtureA = c->GetFixtureA();
    qxFixture* fixtureB = c->GetFixtureB();
    int32 indexA = c->GetChildIndexA();
    int32 indexB = c->GetChildIndexB();
    qxBody* bodyA = fixtureA->GetBody();
    qxBody* bodyB = fixtureB->GetBody();

    // A filter or joint change asked for the pair to be judged again.
    if (c->m_flags & qxContact::filterFlag)
    {
        if (bodyB->ShouldCollide(bodyA) == false)
        {
            Destroy(c);
            return false;
        }

        if (m_contactFilter && m_contactFilter->ShouldCollide(fixtureA, fixtureB) == false)
        {
            Destroy(c);
            return false;
        }

        c->m_flags &= ~qxContact::filterFlag;
    }

    bool activeA = bodyA->IsAwake() && bodyA->m_type != staticBody;
    bool activeB = bodyB->IsAwake() && bodyB->m_type != staticBody;

    // Sleeping and static bodies keep their contacts as they are.
    if (activeA == false && activeB == false)
    {
        return true;
    }

    int32 proxyIdA = fixtureA->m_proxies[indexA].proxyId;
    int32 proxyIdB = fixtureB->m_proxies[indexB].proxyId;
    bool overlap = m_broadPhase.TestOverlap(proxyIdA, proxyIdB);

    // The fat boxes parted: the contact ends here.
    if (overlap == false)
    {
        Destroy(c);
        return false;
    }

    c->Update(m_contactListener, computed);
    return true;
}

void qxContactManager::ForgetListOrder()
{
    m_keptValid = false;
}

bool qxContactManager::ListInOrder(std::vector<qxContact*>* out) const
{
    if (m_keptValid == false || m_keptDestroyedCount != m_destroyedCount)
    {
        return false;
    }

    out->clear();
    const qxContact* oldHead = m_kept.empty() ? nullptr : m_kept.front();
    for (qxContact* c = m_contactList; c != oldHead; c = c->m_next)
    {
        out->push_back(c);
    }
    out->insert(out->end(), m_kept.begin(), m_kept.end());
    assert(static_cast<int32>(out->size()) == m_contactCount);
    return true;
}

void qxContactManager::FindNewContacts()
{
    m_broadPhase.UpdatePairs(this, m_taskSystem);
}

void qxContactManager::Link(qxContact* c)
{
    qxBody* bodyA = c->GetFixtureA()->GetBody();
    qxBody* bodyB = c->GetFixtureB()->GetBody();

    c->m_prev = nullptr;
    c->m_next = m_contactList;
    if (m_contactList != nullptr)
    {
        m_contactList->m_prev = c;
    }
    m_contactList = c;

    c->m_linkA.contact = c;
    c->m_linkA.other = bodyB;

    c->m_linkA.prev = nullptr;
    c->m_linkA.next = bodyA->m_contactList;
    if (bodyA->m_contactList != nullptr)
    {
        bodyA->m_contactList->prev = &c->m_linkA;
    }
    bodyA->m_contactList = &c->m_linkA;

    c->m_linkB.contact = c;
    c->m_linkB.other = bodyA;

    c->m_linkB.prev = nullptr;
    c->m_linkB.next = bodyB->m_contactList;
    if (bodyB->m_contactList != nullptr)
    {
        bodyB->m_contactList->prev = &c->m_linkB;
    }
    bodyB->m_contactList = &c->m_linkB;

    ++m_contactCount;
}

void qxContactManager::AddPair(void* proxyUserDataA, void* proxyUserDataB)
{
    qxFixtureProxy* proxyA = (qxFixtureProxy*)proxyUserDataA;
    qxFixtureProxy* proxyB = (qxFixtureProxy*)proxyUserDataB;

    qxFixture* fixtureA = proxyA->fixture;
    qxFixture* fixtureB = proxyB->fixture;

    int32 indexA = proxyA->childIndex;
    int32 indexB = proxyB->childIndex;

    qxBody* bodyA = fixtureA->GetBody();
    qxBody* bodyB = fixtureB->GetBody();

    // Fixtures of one body never collide.
    if (bodyA == bodyB)
    {
        return;
    }

    // Does a contact already exist? The key is the same for the pair in either order.
    const uint64_t pairKey = qxPairSet::Key(proxyA->proxyId, proxyB->proxyId);
    if (m_pairSet->Contains(pairKey))
    {
        return;
    }

    if (bodyB->ShouldCollide(bodyA) == false)
    {
        return;
    }

    if (m_contactFilter && m_contactFilter->ShouldCollide(fixtureA, fixtureB) == false)
    {
        return;
    }

    qxContact* c = qxContact::Create(fixtureA, indexA, fixtureB, indexB, m_allocator);
    if (c == nullptr)
    {
        return;
    }

    c->m_pairKey = pairKey;
    m_pairSet->Insert(pairKey);

    // Creation may have swapped the fixtures.
    fixtureA = c->GetFixtureA();
    fixtureB = c->GetFixtureB();
    bodyA = fixtureA->GetBody();
    bodyB = fixtureB->GetBody();

    Link(c);

    qxWakeBodies(bodyA, bodyB);
}
