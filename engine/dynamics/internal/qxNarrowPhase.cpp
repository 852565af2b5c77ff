#include "engine/dynamics/internal/qxNarrowPhase.h"

#include "engine/collision/qxBroadPhase.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/foundation/qxTaskSystem.h"

namespace
{
// Contacts handed out together; each is a few hundred nanoseconds of work.
constexpr int32 qx_narrowPhaseMinRange = 64;

// What the parallel pass did for a contact.
constexpr unsigned char qx_notComputed = 0;
constexpr unsigned char qx_computed = 1;
// Computed and taken by the contact already (see qxContact::ApplyQuietly).
constexpr unsigned char qx_applied = 2;

// The contact manager's own test, read-only: it would update this contact now. Sensors are left to the pass: their
// overlap test counts its work in shared counters.
bool qxWouldUpdate(const qxContact* c, const qxBroadPhase& broadPhase)
{
    const qxFixture* fixtureA = c->GetFixtureA();
    const qxFixture* fixtureB = c->GetFixtureB();
    if (fixtureA->IsSensor() || fixtureB->IsSensor())
    {
        return false;
    }

    const qxBody* bodyA = fixtureA->GetBody();
    const qxBody* bodyB = fixtureB->GetBody();
    bool activeA = bodyA->IsAwake() && bodyA->GetType() != staticBody;
    bool activeB = bodyB->IsAwake() && bodyB->GetType() != staticBody;
    if (activeA == false && activeB == false)
    {
        return false;
    }

    int32 proxyIdA = fixtureA->GetProxies()[c->GetChildIndexA()].proxyId;
    int32 proxyIdB = fixtureB->GetProxies()[c->GetChildIndexB()].proxyId;
    return broadPhase.TestOverlap(proxyIdA, proxyIdB);
}
} // namespace

void qxNarrowPhase::Compute(const std::vector<qxContact*>* listed, qxContact* contactList, int32 contactCount,
                            const qxBroadPhase& broadPhase, qxTaskSystem& tasks, bool quiet)
{
    size_t count = static_cast<size_t>(contactCount);
    if (listed != nullptr)
    {
        m_contacts = *listed;
    }
    else
    {
        m_contacts.clear();
        for (qxContact* c = contactList; c && m_contacts.size() < count; c = c->GetNext())
        {
            m_contacts.push_back(c);
        }
    }
    count = m_contacts.size();
    m_manifolds.resize(count);
    m_computed.resize(count);

    qxContact** contacts = m_contacts.data();
    qxManifold* manifolds = m_manifolds.data();
    unsigned char* computed = m_computed.data();
    qxParallelFor(tasks, static_cast<int32>(count), qx_narrowPhaseMinRange,
                  [&broadPhase, contacts, manifolds, computed, quiet](int32 begin, int32 end, int32)
                  {
                      for (int32 k = begin; k < end; ++k)
                      {
                          qxContact* c = contacts[k];
                          // Island flags start clear in the solve that follows.
                          c->m_flags &= ~qxContact::islandFlag;
                          computed[k] = qxWouldUpdate(c, broadPhase) ? qx_computed : qx_notComputed;
                          if (computed[k] == qx_computed)
                          {
                              c->ComputeManifold(manifolds + k);
                              if (quiet && (c->m_flags & qxContact::filterFlag) == 0 && c->ApplyQuietly(manifolds[k]))
                              {
                                  computed[k] = qx_applied;
                              }
                          }
                      }
                  });
}

const qxManifold* qxNarrowPhase::TakeAt(int32 k, bool* applied) const
{
    const size_t i = static_cast<size_t>(k);
    *applied = m_computed[i] == qx_applied;
    if (*applied)
    {
        return &m_manifolds[i];
    }
    const qxContact* contact = m_contacts[i];
    bool sensor = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    return m_computed[i] == qx_computed && sensor == false ? &m_manifolds[i] : nullptr;
}

void qxNarrowPhase::Clear()
{
    m_contacts.clear();
}
