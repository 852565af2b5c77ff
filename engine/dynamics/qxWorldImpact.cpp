// The time-of-impact pass: the earliest impact found, reached and solved as a sub-step, until none is left.
#include "engine/dynamics/qxWorld.h"

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/contacts/internal/qxContactSolver.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/internal/qxIsland.h"
#include "engine/foundation/qxParallelThresholds.h"
#include "engine/foundation/qxTaskSystem.h"
#include "engine/foundation/qxTimer.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxJoint.h"
#include "engine/joints/qxPulleyJoint.h"

#include <atomic>
#include <new>
// Judges one contact for the search: false when it takes no part, else its impact time in alpha. Computing a time
// caches it on the contact until one of its bodies moves.
bool qxWorld::ContactImpactTime(qxContact* c, float* alpha)
{
    if (c->IsEnabled() == false)
    {
        return false;
    }

    // Bound the sub-steps a single contact may take in one step.
    if (c->m_toiCount > qx_toiSubStepLimit)
    {
        return false;
    }

    *alpha = 1.0f;
    if (c->m_flags & qxContact::toiFlag)
    {
        *alpha = c->m_toi;
    }
    else
    {
        // Most contacts join two ordinary dynamic bodies and are dropped by the body tests alone, so
        // those come first and take the bodies from the contact's own links (link A names body B and
        // link B names body A), sparing two fixture loads per contact. The tests have no side effects,
        // so their order does not change which contacts pass.
        qxBody* bA = c->m_linkB.other;
        qxBody* bB = c->m_linkA.other;
        assert(bA == c->m_fixtureA->m_body && bB == c->m_fixtureB->m_body);

        qxBodyType typeA = bA->m_type;
        qxBodyType typeB = bB->m_type;
        assert(typeA == dynamicBody || typeB == dynamicBody);

        bool activeA = bA->IsAwake() && typeA != staticBody;
        bool activeB = bB->IsAwake() && typeB != staticBody;

        if (activeA == false && activeB == false)
        {
            return false;
        }

        bool collideA = bA->IsBullet() || typeA != dynamicBody;
        bool collideB = bB->IsBullet() || typeB != dynamicBody;

        // Two ordinary dynamic bodies get no time of impact.
        if (collideA == false && collideB == false)
        {
            return false;
        }

        qxFixture* fA = c->m_fixtureA;
        qxFixture* fB = c->m_fixtureB;

        if (fA->IsSensor() || fB->IsSensor())
        {
            return false;
        }

        // Bring both sweeps to the same start.
        float alpha0 = bA->m_sweep.alpha0;

        if (bA->m_sweep.alpha0 < bB->m_sweep.alpha0)
        {
            alpha0 = bB->m_sweep.alpha0;
            bA->m_sweep.Advance(alpha0);
        }
        else if (bB->m_sweep.alpha0 < bA->m_sweep.alpha0)
        {
            alpha0 = bA->m_sweep.alpha0;
            bB->m_sweep.Advance(alpha0);
        }

        assert(alpha0 < 1.0f);

        int32 indexA = c->GetChildIndexA();
        int32 indexB = c->GetChildIndexB();

        qxTOIInput input;
        input.proxyA.Set(fA->GetShape(), indexA);
        input.proxyB.Set(fB->GetShape(), indexB);
        input.sweepA = bA->m_sweep;
        input.sweepB = bB->m_sweep;
        input.tMax = 1.0f;

        qxTOIOutput output;
        qxTimeOfImpact(&output, &input);

        float beta = output.t;
        if (output.state == qxTOIOutput::toiTouching)
        {
            *alpha = qxMin(alpha0 + (1.0f - alpha0) * beta, 1.0f);
        }
        else
        {
            *alpha = 1.0f;
        }

        c->m_toi = *alpha;
        c->m_flags |= qxContact::toiFlag;
    }
    return true;
}

// Without user callbacks no code outside the engine runs during this pass, so nothing can make a body a bullet or
// change its type (types are fixed while locked). A contact between two ordinary dynamic bodies whose time is not
// cached is then skipped by every search of the pass, and after a full walk the later searches only need the other
// contacts, kept in list order. The full walk is repeated whenever new contacts were added (at the head of the
// list), so each search sees exactly the contacts, in exactly the order, it would see in a walk of the whole list.
// Large worlds have many impact events per step (boxes settling on the ground) and would otherwise walk every
// contact once per event.
qxContact* qxWorld::FindEarliestImpact(ImpactSearch& search, float* minAlphaOut)
{
    qxContact* minContact = nullptr;
    float minAlpha = 1.0f;

    if (search.resetContacts && FindEarliestImpactOnWorkers(search, &minContact, &minAlpha))
    {
        search.resetContacts = false;
        *minAlphaOut = minAlpha;
        return minContact;
    }

    if (search.candidates != nullptr && search.walkedHead == m_contactManager.m_contactList)
    {
        for (int32 i = 0; i < search.candidateCount; ++i)
        {
            qxContact* c = search.candidates[i];
            float alpha;
            if (ContactImpactTime(c, &alpha) && alpha < minAlpha)
            {
                minContact = c;
                minAlpha = alpha;
            }
        }
    }
    else
    {
        if (search.callbackFree)
        {
            if (search.candidates != nullptr)
            {
                m_stackAllocator.Free(search.candidates);
            }
            search.candidateCapacity = qxMax(m_contactManager.m_contactCount, 1);
            search.candidates = static_cast<qxContact**>(
                m_stackAllocator.Allocate(search.candidateCapacity * static_cast<int32>(sizeof(qxContact*))));
            search.candidateCount = 0;
            search.walkedHead = m_contactManager.m_contactList;
        }

        for (qxContact* c = m_contactManager.m_contactList; c; c = c->m_next)
        {
            // The walk is bound by memory latency: ask for the next contact's bodies while this one is judged.
            if (c->m_next != nullptr)
            {
                __builtin_prefetch(c->m_next->m_linkA.other);
                __builtin_prefetch(c->m_next->m_linkB.other);
            }

            if (search.resetContacts)
            {
                c->m_flags &= ~(qxContact::toiFlag | qxContact::islandFlag);
                c->m_toiCount = 0;
                c->m_toi = 1.0f;
            }

            if (search.candidates != nullptr)
            {
                CollectCandidate(search, c);
            }

            float alpha;
            if (ContactImpactTime(c, &alpha) && alpha < minAlpha)
            {
                minContact = c;
                minAlpha = alpha;
            }
        }
    }

    search.resetContacts = false;
    *minAlphaOut = minAlpha;
    return minContact;
}

// A fresh step starts every body's sweep at alpha0 = 0 (the fixture sync or the pass's own reset saw to it), so no
// contact's judgement advances a sweep: each reads only its bodies and writes only itself, and they may all be
// judged at once. The contacts that are no candidate never take part, so the times are computed for the
// candidates alone, in a pass of their own that spreads them evenly (the ground's contacts sit together at the
// list's end). The earliest is then picked in list order as the walk does: the first of equal times wins.
bool qxWorld::FindEarliestImpactOnWorkers(ImpactSearch& search, qxContact** minContactOut, float* minAlphaOut)
{
    qxTaskSystem* tasks = m_contactManager.m_taskSystem;
    const int32 count = m_contactManager.m_contactCount;
    if (qxWorthParallel(tasks, count, qxGetParallelThresholds().contacts) == false ||
        m_contactManager.ListInOrder(&m_listedContacts) == false)
    {
        return false;
    }

    // The candidates are the later searches' when they may skip the others.
    if (search.candidates != nullptr)
    {
        m_stackAllocator.Free(search.candidates);
        search.candidates = nullptr;
    }
    qxContact** candidates =
        static_cast<qxContact**>(m_stackAllocator.Allocate(qxMax(count, 1) * static_cast<int32>(sizeof(qxContact*))));
    bool* kept = static_cast<bool*>(m_stackAllocator.Allocate(count * static_cast<int32>(sizeof(bool))));

    qxContact* const* contacts = m_listedContacts.data();
    qxParallelFor(*tasks, count, 256,
                  [contacts, kept](int32 begin, int32 end, int32)
                  {
                      for (int32 i = begin; i < end; ++i)
                      {
                          qxContact* c = contacts[i];
                          c->m_flags &= ~(qxContact::toiFlag | qxContact::islandFlag);
                          c->m_toiCount = 0;
                          c->m_toi = 1.0f;
                          kept[i] = IsImpactCandidate(c);
                      }
                  });

    int32 candidateCount = 0;
    for (int32 i = 0; i < count; ++i)
    {
        if (kept[i])
        {
            candidates[candidateCount++] = contacts[i];
        }
    }
    m_stackAllocator.Free(kept);

    float* alphas = static_cast<float*>(m_stackAllocator.Allocate(candidateCount * static_cast<int32>(sizeof(float))));
    qxParallelFor(*tasks, candidateCount, 4,
                  [candidates, alphas](int32 begin, int32 end, int32)
                  {
                      for (int32 i = begin; i < end; ++i)
                      {
                          float alpha;
                          // 1 is never earlier than the search's start, as a contact that takes no part.
                          alphas[i] = ContactImpactTime(candidates[i], &alpha) ? alpha : 1.0f;
                      }
                  });

    qxContact* minContact = nullptr;
    float minAlpha = 1.0f;
    for (int32 i = 0; i < candidateCount; ++i)
    {
        if (alphas[i] < minAlpha)
        {
            minContact = candidates[i];
            minAlpha = alphas[i];
        }
    }
    m_stackAllocator.Free(alphas);

    if (search.callbackFree)
    {
        search.candidates = candidates;
        search.candidateCapacity = qxMax(count, 1);
        search.candidateCount = candidateCount;
        search.walkedHead = m_contactManager.m_contactList;
    }
    else
    {
        m_stackAllocator.Free(candidates);
    }

    *minContactOut = minContact;
    *minAlphaOut = minAlpha;
    return true;
}

// Every contact but those between two ordinary dynamic bodies with no cached time.
bool qxWorld::IsImpactCandidate(const qxContact* c)
{
    const qxBody* bA = c->m_linkB.other;
    const qxBody* bB = c->m_linkA.other;
    const bool ordinary = (c->m_flags & qxContact::toiFlag) == 0 && bA->m_type == dynamicBody &&
                          bB->m_type == dynamicBody && bA->IsBullet() == false && bB->IsBullet() == false;
    return ordinary == false;
}

void qxWorld::CollectCandidate(ImpactSearch& search, qxContact* c)
{
    if (IsImpactCandidate(c))
    {
        assert(search.candidateCount < search.candidateCapacity);
        search.candidates[search.candidateCount++] = c;
    }
}

// Moves the contact's bodies to the impact and updates it. False when the impact is not reached after all: the
// sweeps are restored and the contact is disabled for the rest of the step.
bool qxWorld::ReachImpact(qxContact* minContact, float minAlpha)
{
    qxFixture* fA = minContact->GetFixtureA();
    qxFixture* fB = minContact->GetFixtureB();
    qxBody* bA = fA->GetBody();
    qxBody* bB = fB->GetBody();

    qxSweep backup1 = bA->m_sweep;
    qxSweep backup2 = bB->m_sweep;

    bA->Advance(minAlpha);
    bB->Advance(minAlpha);

    minContact->Update(m_contactManager.m_contactListener);
    minContact->m_flags &= ~qxContact::toiFlag;
    ++minContact->m_toiCount;

    // A sensor has no impact to solve. One can only get here with a time cached before its fixture became a
    // sensor (SetSensor between the steps of an unfinished sub-stepped pass).
    bool sensor = fA->m_isSensor || fB->m_isSensor;
    if (sensor || minContact->IsEnabled() == false || minContact->IsTouching() == false)
    {
        // Never reached: restore the sweeps and look for the next event.
        minContact->SetEnabled(false);
        bA->m_sweep = backup1;
        bB->m_sweep = backup2;
        bA->SynchronizeTransform();
        bB->SynchronizeTransform();
        return false;
    }
    return true;
}

// The impact's two bodies, its contact, and each touching neighbour of a dynamic one that may take a sub-step
// with it (static and kinematic bodies, and any body when a bullet is involved), advanced to the impact.
void qxWorld::CollectImpactIsland(qxIsland& island, qxContact* minContact, float minAlpha)
{
    qxBody* bA = minContact->GetFixtureA()->GetBody();
    qxBody* bB = minContact->GetFixtureB()->GetBody();

    qxWakeBodies(bA, bB);

    island.Clear();
    island.Add(bA);
    island.Add(bB);
    island.Add(minContact);

    bA->m_flags |= qxBody::islandFlag;
    bB->m_flags |= qxBody::islandFlag;
    minContact->m_flags |= qxContact::islandFlag;

    qxBody* bodies[2] = {bA, bB};
    for (int32 i = 0; i < 2; ++i)
    {
        qxBody* body = bodies[i];
        if (body->m_type != dynamicBody)
        {
            continue;
        }

        for (qxContactLink* ce = body->m_contactList; ce; ce = ce->next)
        {
            if (island.m_bodyCount == island.m_bodyCapacity)
            {
                break;
            }

            if (island.m_contactCount == island.m_contactCapacity)
            {
                break;
            }

            qxContact* contact = ce->contact;

            if (contact->m_flags & qxContact::islandFlag)
            {
                continue;
            }

            // Only bullets get sub-steps against dynamic bodies.
            qxBody* other = ce->other;
            if (other->m_type == dynamicBody && body->IsBullet() == false && other->IsBullet() == false)
            {
                continue;
            }

            bool sensorA = contact->m_fixtureA->m_isSensor;
            bool sensorB = contact->m_fixtureB->m_isSensor;
            if (sensorA || sensorB)
            {
                continue;
            }

            qxSweep backup = other->m_sweep;
            if ((other->m_flags & qxBody::islandFlag) == 0)
            {
                other->Advance(minAlpha);
            }

            contact->Update(m_contactManager.m_contactListener);

            if (contact->IsEnabled() == false || contact->IsTouching() == false)
            {
                other->m_sweep = backup;
                other->SynchronizeTransform();
                continue;
            }

            contact->m_flags |= qxContact::islandFlag;
            island.Add(contact);

            if (other->m_flags & qxBody::islandFlag)
            {
                continue;
            }

            other->m_flags |= qxBody::islandFlag;

            if (other->m_type != staticBody)
            {
                other->SetAwake(true);
            }

            island.Add(other);
        }
    }
}

// Solves the impact island over the rest of the step, then brings the broad-phase and the contacts up to date.
void qxWorld::AdvanceSubStep(qxIsland& island, const qxTimeStep& step, qxContact* minContact, float minAlpha)
{
    qxBody* bA = minContact->GetFixtureA()->GetBody();
    qxBody* bB = minContact->GetFixtureB()->GetBody();

    qxTimeStep subStep;
    subStep.dt = (1.0f - minAlpha) * step.dt;
    subStep.invDt = 1.0f / subStep.dt;
    subStep.dtRatio = 1.0f;
    subStep.positionIterations = 20;
    subStep.velocityIterations = step.velocityIterations;
    subStep.warmStarting = false;
    island.SolveTOI(subStep, bA->m_islandIndex, bB->m_islandIndex);

    for (int32 i = 0; i < island.m_bodyCount; ++i)
    {
        qxBody* body = island.m_bodies[i];
        body->m_flags &= ~qxBody::islandFlag;

        if (body->m_type != dynamicBody)
        {
            continue;
        }

        body->SynchronizeFixtures();

        // The cached times of this body's contacts are stale now.
        for (qxContactLink* ce = body->m_contactList; ce; ce = ce->next)
        {
            ce->contact->m_flags &= ~(qxContact::toiFlag | qxContact::islandFlag);
        }
    }

    // Sub-stepping may have created new overlaps.
    m_contactManager.FindNewContacts();
}

void qxWorld::SolveTOI(const qxTimeStep& step)
{
    qxIsland island(2 * qx_toiContactLimit, qx_toiContactLimit, 0, &m_stackAllocator,
                    m_contactManager.m_contactListener);

    // The fixture sync of a discrete solve in this step did this already.
    if (m_stepComplete && m_impactStateReset == false)
    {
        for (qxBody* b = m_bodyList; b; b = b->m_next)
        {
            b->m_flags &= ~qxBody::islandFlag;
            b->m_sweep.alpha0 = 0.0f;
        }
    }

    const qxContactListener* listener = m_contactManager.m_contactListener;
    const qxContactFilter* filter = m_contactManager.m_contactFilter;

    ImpactSearch search;
    search.callbackFree =
        (listener == nullptr || listener == &qx_defaultListener) && (filter == nullptr || filter == &qx_defaultFilter);
    // A fresh step resets each contact's impact state during the first search instead of in a pass of its own:
    // the search of one contact never reads the state of another, so the results are the same and the long
    // contact list is walked once less.
    search.resetContacts = m_stepComplete;
    search.candidates = nullptr;
    search.candidateCount = 0;
    search.candidateCapacity = 0;
    search.walkedHead = nullptr;

    // One pass per time-of-impact event, earliest first.
    for (;;)
    {
        float minAlpha;
        qxContact* minContact = FindEarliestImpact(search, &minAlpha);

        if (minContact == nullptr || 1.0f - 10.0f * qx_epsilon < minAlpha)
        {
            m_stepComplete = true;
            break;
        }

        if (ReachImpact(minContact, minAlpha) == false)
        {
            continue;
        }

        CollectImpactIsland(island, minContact, minAlpha);
        AdvanceSubStep(island, step, minContact, minAlpha);

        if (m_subStepping)
        {
            m_stepComplete = false;
            break;
        }
    }

    if (search.candidates != nullptr)
    {
        m_stackAllocator.Free(search.candidates);
    }
}
