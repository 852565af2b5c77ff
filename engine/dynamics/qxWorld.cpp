#include "engine/dynamics/qxWorld.h"

#include "engine/collision/qxCollision.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "engine/collision/shapes/qxChainShape.h"
#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/contacts/qxContactSolver.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxDraw.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxIsland.h"
#include "engine/foundation/qxTimer.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxJoint.h"
#include "engine/joints/qxPulleyJoint.h"

#include <new>

qxWorld::qxWorld(const qxVec2& gravity)
{
    m_destructionListener = nullptr;
    m_debugDraw = nullptr;

    m_bodyList = nullptr;
    m_jointList = nullptr;

    m_bodyCount = 0;
    m_jointCount = 0;

    m_warmStarting = true;
    m_continuousPhysics = true;
    m_solverMode = qxSolverMode::sequential;
    m_subStepping = false;

    m_stepComplete = true;

    m_allowSleep = true;
    m_gravity = gravity;

    m_flags = clearForcesFlag;

    m_invDt0 = 0.0f;

    m_contactManager.m_allocator = &m_blockAllocator;

    m_profile.step = 0.0f;
    m_profile.collide = 0.0f;
    m_profile.solve = 0.0f;
    m_profile.solveInit = 0.0f;
    m_profile.solveVelocity = 0.0f;
    m_profile.solvePosition = 0.0f;
    m_profile.broadphase = 0.0f;
    m_profile.solveTOI = 0.0f;

    m_gearCount = 0;

    m_queryDepth = 0;
    m_deferredBodies = nullptr;
    m_deferredCount = 0;
    m_deferredCapacity = 0;
}

qxWorld::~qxWorld()
{
    // Shapes own heap memory (chain vertices); everything else vanishes with the block allocator.
    qxBody* b = m_bodyList;
    while (b)
    {
        qxBody* bNext = b->m_next;

        qxFixture* f = b->m_fixtureList;
        while (f)
        {
            qxFixture* fNext = f->m_next;
            // No broad-phase work: the whole broad-phase goes away.
            f->m_proxyCount = 0;
            f->Destroy(&m_blockAllocator);
            f = fNext;
        }

        b = bNext;
    }

    qxFree(m_deferredBodies);
}

void qxWorld::SetDestructionListener(qxDestructionListener* listener)
{
    m_destructionListener = listener;
}

void qxWorld::SetContactFilter(qxContactFilter* filter)
{
    m_contactManager.m_contactFilter = filter;
}

void qxWorld::SetContactListener(qxContactListener* listener)
{
    m_contactManager.m_contactListener = listener;
}

void qxWorld::SetDebugDraw(qxDraw* debugDraw)
{
    m_debugDraw = debugDraw;
}

qxBody* qxWorld::CreateBody(const qxBodyDef* def)
{
    if (IsLocked())
    {
        return nullptr;
    }

    if (!qxAcceptInput(qxIsValid(*def)))
    {
        return nullptr;
    }

    void* mem = m_blockAllocator.Allocate(sizeof(qxBody));
    qxBody* b = new (mem) qxBody(def, this);

    // Newest first.
    b->m_prev = nullptr;
    b->m_next = m_bodyList;
    if (m_bodyList)
    {
        m_bodyList->m_prev = b;
    }
    m_bodyList = b;
    ++m_bodyCount;

    return b;
}

void qxWorld::DestroyBody(qxBody* b)
{
    assert(m_bodyCount > 0);
    if (IsLocked())
    {
        return;
    }

    // A query may still walk over this body's proxies: it goes when the query is over.
    if (m_queryDepth > 0)
    {
        DeferDestruction(b);
        return;
    }

    CallbackLock lock(this);
    DestroyBodyLocked(b);
}

void qxWorld::DestroyBodyLocked(qxBody* b)
{
    // Joints first, each announced before it goes. A gear coupling one of them goes before it, and may itself be in
    // this list, so the head is read anew after every destruction.
    while (b->m_jointList)
    {
        qxJoint* joint = b->m_jointList->joint;
        if (DestroyGearsCoupling(joint))
        {
            continue;
        }

        if (m_destructionListener)
        {
            m_destructionListener->SayGoodbye(joint);
        }

        DestroyJointLocked(joint);
    }

    qxContactLink* ce = b->m_contactList;
    while (ce)
    {
        qxContactLink* ce0 = ce;
        ce = ce->next;
        m_contactManager.Destroy(ce0->contact);
    }
    b->m_contactList = nullptr;

    qxFixture* f = b->m_fixtureList;
    while (f)
    {
        qxFixture* f0 = f;
        f = f->m_next;

        if (m_destructionListener)
        {
            m_destructionListener->SayGoodbye(f0);
        }

        f0->DestroyProxies(&m_contactManager.m_broadPhase);
        f0->Destroy(&m_blockAllocator);
        f0->~qxFixture();
        m_blockAllocator.Free(f0, sizeof(qxFixture));

        b->m_fixtureList = f;
        b->m_fixtureCount -= 1;
    }
    b->m_fixtureList = nullptr;
    b->m_fixtureCount = 0;

    if (b->m_prev)
    {
        b->m_prev->m_next = b->m_next;
    }

    if (b->m_next)
    {
        b->m_next->m_prev = b->m_prev;
    }

    if (b == m_bodyList)
    {
        m_bodyList = b->m_next;
    }

    --m_bodyCount;
    b->~qxBody();
    m_blockAllocator.Free(b, sizeof(qxBody));
}

// Contacts between the two bodies are filtered again at the next collision pass.
static void qxFlagContactsBetween(qxBody* bodyA, qxBody* bodyB)
{
    for (qxContactLink* link = bodyB->GetContactList(); link; link = link->next)
    {
        if (link->other == bodyA)
        {
            link->contact->FlagForFiltering();
        }
    }
}

qxJoint* qxWorld::CreateJoint(const qxJointDef* def)
{
    if (IsLocked())
    {
        return nullptr;
    }

    if (!qxAcceptInput(qxIsValid(def)))
    {
        return nullptr;
    }

    qxJoint* j = qxJoint::Create(def, &m_blockAllocator);
    if (j == nullptr)
    {
        return nullptr;
    }

    if (j->m_type == gearJoint)
    {
        ++m_gearCount;
    }

    j->m_prev = nullptr;
    j->m_next = m_jointList;
    if (m_jointList)
    {
        m_jointList->m_prev = j;
    }
    m_jointList = j;
    ++m_jointCount;

    // The joint's own bodies: a gear joint replaces those of its definition.
    j->m_linkA.joint = j;
    j->m_linkA.other = j->m_bodyB;
    j->m_linkA.prev = nullptr;
    j->m_linkA.next = j->m_bodyA->m_jointList;
    if (j->m_bodyA->m_jointList)
    {
        j->m_bodyA->m_jointList->prev = &j->m_linkA;
    }
    j->m_bodyA->m_jointList = &j->m_linkA;

    j->m_linkB.joint = j;
    j->m_linkB.other = j->m_bodyA;
    j->m_linkB.prev = nullptr;
    j->m_linkB.next = j->m_bodyB->m_jointList;
    if (j->m_bodyB->m_jointList)
    {
        j->m_bodyB->m_jointList->prev = &j->m_linkB;
    }
    j->m_bodyB->m_jointList = &j->m_linkB;

    // A gear's definition may leave its bodies unset: the gear takes them from the joints it couples.
    if (def->collideConnected == false && def->bodyA != nullptr && def->bodyB != nullptr)
    {
        qxFlagContactsBetween(def->bodyA, def->bodyB);
    }

    // The bodies are not woken.
    return j;
}

void qxWorld::DestroyJoint(qxJoint* j)
{
    if (IsLocked())
    {
        return;
    }

    CallbackLock lock(this);
    DestroyJointLocked(j);
}

bool qxWorld::DestroyGearsCoupling(const qxJoint* joint)
{
    if (m_gearCount == 0 || joint->m_type == gearJoint)
    {
        return false;
    }

    bool found = false;
    qxJoint* j = m_jointList;
    while (j)
    {
        qxJoint* next = j->m_next;
        if (j->m_type == gearJoint)
        {
            qxGearJoint* gear = static_cast<qxGearJoint*>(j);
            if (gear->GetJoint1() == joint || gear->GetJoint2() == joint)
            {
                if (m_destructionListener)
                {
                    m_destructionListener->SayGoodbye(gear);
                }

                DestroyJointLocked(gear);
                found = true;
            }
        }
        j = next;
    }
    return found;
}

void qxWorld::DestroyJointLocked(qxJoint* j)
{
    DestroyGearsCoupling(j);

    bool collideConnected = j->m_collideConnected;

    if (j->m_prev)
    {
        j->m_prev->m_next = j->m_next;
    }

    if (j->m_next)
    {
        j->m_next->m_prev = j->m_prev;
    }

    if (j == m_jointList)
    {
        m_jointList = j->m_next;
    }

    qxBody* bodyA = j->m_bodyA;
    qxBody* bodyB = j->m_bodyB;

    qxWakeBodies(bodyA, bodyB);

    if (j->m_linkA.prev)
    {
        j->m_linkA.prev->next = j->m_linkA.next;
    }

    if (j->m_linkA.next)
    {
        j->m_linkA.next->prev = j->m_linkA.prev;
    }

    if (&j->m_linkA == bodyA->m_jointList)
    {
        bodyA->m_jointList = j->m_linkA.next;
    }

    j->m_linkA.prev = nullptr;
    j->m_linkA.next = nullptr;

    if (j->m_linkB.prev)
    {
        j->m_linkB.prev->next = j->m_linkB.next;
    }

    if (j->m_linkB.next)
    {
        j->m_linkB.next->prev = j->m_linkB.prev;
    }

    if (&j->m_linkB == bodyB->m_jointList)
    {
        bodyB->m_jointList = j->m_linkB.next;
    }

    j->m_linkB.prev = nullptr;
    j->m_linkB.next = nullptr;

    if (j->m_type == gearJoint)
    {
        --m_gearCount;
    }

    qxJoint::Destroy(j, &m_blockAllocator);

    assert(m_jointCount > 0);
    --m_jointCount;

    // Contacts between the bodies return at the next contact search.
    if (collideConnected == false)
    {
        qxFlagContactsBetween(bodyA, bodyB);
    }
}

void qxWorld::SetAllowSleeping(bool flag)
{
    if (flag == m_allowSleep)
    {
        return;
    }

    m_allowSleep = flag;
    if (m_allowSleep == false)
    {
        for (qxBody* b = m_bodyList; b; b = b->m_next)
        {
            b->SetAwake(true);
        }
    }
}

// Gathers the island of the seed by depth-first search over touching contacts and joints; each body is pushed at
// most once, so the stack of stackSize entries is enough.
void qxWorld::BuildIsland(qxIsland& island, qxBody* seed, qxBody** stack, [[maybe_unused]] int32 stackSize)
{
    island.Clear();
    int32 stackCount = 0;
    stack[stackCount++] = seed;
    seed->m_flags |= qxBody::islandFlag;

    while (stackCount > 0)
    {
        qxBody* b = stack[--stackCount];
        assert(b->IsActive() == true);
        island.Add(b);

        b->SetAwake(true);

        // Static bodies join islands but do not connect them.
        if (b->GetType() == staticBody)
        {
            continue;
        }

        for (qxContactLink* ce = b->m_contactList; ce; ce = ce->next)
        {
            qxContact* contact = ce->contact;

            if (contact->m_flags & qxContact::islandFlag)
            {
                continue;
            }

            if (contact->IsEnabled() == false || contact->IsTouching() == false)
            {
                continue;
            }

            bool sensorA = contact->m_fixtureA->m_isSensor;
            bool sensorB = contact->m_fixtureB->m_isSensor;
            if (sensorA || sensorB)
            {
                continue;
            }

            island.Add(contact);
            contact->m_flags |= qxContact::islandFlag;

            qxBody* other = ce->other;

            if (other->m_flags & qxBody::islandFlag)
            {
                continue;
            }

            assert(stackCount < stackSize);
            stack[stackCount++] = other;
            other->m_flags |= qxBody::islandFlag;
        }

        for (qxJointLink* je = b->m_jointList; je; je = je->next)
        {
            if (je->joint->m_islandFlag == true)
            {
                continue;
            }

            qxBody* other = je->other;

            if (other->IsActive() == false)
            {
                continue;
            }

            island.Add(je->joint);
            je->joint->m_islandFlag = true;

            if (other->m_flags & qxBody::islandFlag)
            {
                continue;
            }

            assert(stackCount < stackSize);
            stack[stackCount++] = other;
            other->m_flags |= qxBody::islandFlag;
        }
    }
}

void qxWorld::Solve(const qxTimeStep& step)
{
    m_profile.solveInit = 0.0f;
    m_profile.solveVelocity = 0.0f;
    m_profile.solvePosition = 0.0f;

    qxIsland island(m_bodyCount, m_contactManager.m_contactCount, m_jointCount, &m_stackAllocator,
                    m_contactManager.m_contactListener);

    for (qxBody* b = m_bodyList; b; b = b->m_next)
    {
        b->m_flags &= ~qxBody::islandFlag;
    }
    for (qxContact* c = m_contactManager.m_contactList; c; c = c->m_next)
    {
        c->m_flags &= ~qxContact::islandFlag;
    }
    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        j->m_islandFlag = false;
    }

    // Depth-first search over the constraint graph. Each body is pushed at most once.
    int32 stackSize = m_bodyCount;
    qxBody** stack = static_cast<qxBody**>(m_stackAllocator.Allocate(stackSize * static_cast<int32>(sizeof(qxBody*))));
    for (qxBody* seed = m_bodyList; seed; seed = seed->m_next)
    {
        if (seed->m_flags & qxBody::islandFlag)
        {
            continue;
        }

        if (seed->IsAwake() == false || seed->IsActive() == false)
        {
            continue;
        }

        // Static bodies never seed an island.
        if (seed->GetType() == staticBody)
        {
            continue;
        }

        BuildIsland(island, seed, stack, stackSize);

        qxProfile profile;
        island.Solve(&profile, step, m_gravity, m_allowSleep);
        m_profile.solveInit += profile.solveInit;
        m_profile.solveVelocity += profile.solveVelocity;
        m_profile.solvePosition += profile.solvePosition;

        // Let static bodies take part in other islands.
        for (int32 i = 0; i < island.m_bodyCount; ++i)
        {
            qxBody* b = island.m_bodies[i];
            if (b->GetType() == staticBody)
            {
                b->m_flags &= ~qxBody::islandFlag;
            }
        }
    }

    m_stackAllocator.Free(stack);

    {
        qxTimer timer;
        for (qxBody* b = m_bodyList; b; b = b->GetNext())
        {
            // Only bodies that were solved can have moved.
            if ((b->m_flags & qxBody::islandFlag) == 0)
            {
                continue;
            }

            if (b->GetType() == staticBody)
            {
                continue;
            }

            b->SynchronizeFixtures();
        }

        m_contactManager.FindNewContacts();
        m_profile.broadphase = timer.GetMilliseconds();
    }
}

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

// Keeps every contact but those between two ordinary dynamic bodies with no cached time.
void qxWorld::CollectCandidate(ImpactSearch& search, qxContact* c)
{
    const qxBody* bA = c->m_linkB.other;
    const qxBody* bB = c->m_linkA.other;
    const bool ordinary = (c->m_flags & qxContact::toiFlag) == 0 && bA->m_type == dynamicBody &&
                          bB->m_type == dynamicBody && bA->IsBullet() == false && bB->IsBullet() == false;
    if (ordinary == false)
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

    if (m_stepComplete)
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

void qxWorld::Step(float dt, int32 velocityIterations, int32 positionIterations)
{
    // A step from inside a callback would run in the middle of the outer one.
    if (IsLocked())
    {
        return;
    }

    if (!qxAcceptInput(qxIsNormalOrZero(dt)))
    {
        return;
    }

    qxTimer stepTimer;

    // The contact filter is user code too: locked already while the new fixtures' pairs are found.
    m_flags |= lockedFlag;

    // New fixtures need their contacts before the collision pass.
    if (m_flags & newFixtureFlag)
    {
        m_contactManager.FindNewContacts();
        m_flags &= ~newFixtureFlag;
    }

    qxTimeStep step;
    step.dt = dt;
    step.velocityIterations = velocityIterations;
    step.positionIterations = positionIterations;
    if (dt > 0.0f)
    {
        step.invDt = 1.0f / dt;
    }
    else
    {
        step.invDt = 0.0f;
    }

    step.dtRatio = m_invDt0 * dt;

    step.warmStarting = m_warmStarting;
    step.solverMode = m_solverMode;

    {
        qxTimer timer;
        m_contactManager.Collide();
        m_profile.collide = timer.GetMilliseconds();
    }

    // An unfinished sub-stepped impact pass can only finish while that pass runs; with it switched off
    // the discrete solve must not stay skipped.
    if (m_continuousPhysics == false)
    {
        m_stepComplete = true;
    }

    if (m_stepComplete && step.dt > 0.0f)
    {
        qxTimer timer;
        Solve(step);
        m_profile.solve = timer.GetMilliseconds();
    }

    if (m_continuousPhysics && step.dt > 0.0f)
    {
        qxTimer timer;
        SolveTOI(step);
        m_profile.solveTOI = timer.GetMilliseconds();
    }

    if (step.dt > 0.0f)
    {
        m_invDt0 = step.invDt;
    }

    if (m_flags & clearForcesFlag)
    {
        ClearForces();
    }

    m_flags &= ~lockedFlag;

    m_profile.step = stepTimer.GetMilliseconds();
}

void qxWorld::SetGravity(const qxVec2& gravity)
{
    if (!qxAcceptInput(qxIsValid(gravity)))
    {
        return;
    }

    m_gravity = gravity;
}

void qxWorld::ClearForces()
{
    for (qxBody* body = m_bodyList; body; body = body->GetNext())
    {
        body->m_force.SetZero();
        body->m_torque = 0.0f;
    }
}

namespace
{
struct qxWorldQueryWrapper
{
    bool QueryCallback(int32 proxyId)
    {
        qxFixtureProxy* proxy = static_cast<qxFixtureProxy*>(broadPhase->GetUserData(proxyId));
        return callback->ReportFixture(proxy->fixture);
    }

    const qxBroadPhase* broadPhase;
    qxQueryCallback* callback;
};

struct qxWorldRayCastWrapper
{
    float RayCastCallback(const qxRayCastInput& input, int32 proxyId)
    {
        void* userData = broadPhase->GetUserData(proxyId);
        qxFixtureProxy* proxy = static_cast<qxFixtureProxy*>(userData);
        qxFixture* fixture = proxy->fixture;
        int32 index = proxy->childIndex;
        qxRayCastOutput output;
        bool hit = fixture->RayCast(&output, input, index);

        if (hit)
        {
            float fraction = output.fraction;
            qxVec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
            return callback->ReportFixture(fixture, point, output.normal, fraction);
        }

        return input.maxFraction;
    }

    const qxBroadPhase* broadPhase;
    qxRayCastCallback* callback;
};
} // namespace

void qxWorld::QueryAABB(qxQueryCallback* callback, const qxAABB& aabb) const
{
    qxWorldQueryWrapper wrapper;
    wrapper.broadPhase = &m_contactManager.m_broadPhase;
    wrapper.callback = callback;
    ++m_queryDepth;
    m_contactManager.m_broadPhase.Query(&wrapper, aabb);
    EndQuery();
}

void qxWorld::RayCast(qxRayCastCallback* callback, const qxVec2& point1, const qxVec2& point2) const
{
    qxWorldRayCastWrapper wrapper;
    wrapper.broadPhase = &m_contactManager.m_broadPhase;
    wrapper.callback = callback;
    qxRayCastInput input;
    input.maxFraction = 1.0f;
    input.p1 = point1;
    input.p2 = point2;
    ++m_queryDepth;
    m_contactManager.m_broadPhase.RayCast(&wrapper, input);
    EndQuery();
}

void qxWorld::DeferDestruction(qxBody* body) const
{
    // Asked twice (a body reported through several fixtures), it is still destroyed once.
    if (body->m_flags & qxBody::destroyPendingFlag)
    {
        return;
    }
    body->m_flags |= qxBody::destroyPendingFlag;

    if (m_deferredCount == m_deferredCapacity)
    {
        int32 capacity = m_deferredCapacity > 0 ? 2 * m_deferredCapacity : 16;
        qxBody** bodies = static_cast<qxBody**>(qxAlloc(capacity * static_cast<int32>(sizeof(qxBody*))));
        for (int32 i = 0; i < m_deferredCount; ++i)
        {
            bodies[i] = m_deferredBodies[i];
        }
        qxFree(m_deferredBodies);
        m_deferredBodies = bodies;
        m_deferredCapacity = capacity;
    }
    m_deferredBodies[m_deferredCount++] = body;
}

void qxWorld::EndQuery() const
{
    --m_queryDepth;
    if (m_queryDepth > 0 || m_deferredCount == 0)
    {
        return;
    }

    // The bodies go in the order they were asked for. The query that asked is over, so the world itself may change.
    // The list is taken first: a listener told of these destructions may run a query of its own, whose end must
    // not destroy them again.
    qxBody** bodies = m_deferredBodies;
    int32 count = m_deferredCount;
    m_deferredBodies = nullptr;
    m_deferredCount = 0;
    m_deferredCapacity = 0;

    qxWorld* world = const_cast<qxWorld*>(this);
    for (int32 i = 0; i < count; ++i)
    {
        bodies[i]->m_flags &= ~qxBody::destroyPendingFlag;
        world->DestroyBody(bodies[i]);
    }
    qxFree(bodies);
}

int32 qxWorld::GetProxyCount() const
{
    return m_contactManager.m_broadPhase.GetProxyCount();
}

int32 qxWorld::GetTreeHeight() const
{
    return m_contactManager.m_broadPhase.GetTreeHeight();
}

int32 qxWorld::GetTreeBalance() const
{
    return m_contactManager.m_broadPhase.GetTreeBalance();
}

float qxWorld::GetTreeQuality() const
{
    return m_contactManager.m_broadPhase.GetTreeQuality();
}

void qxWorld::DrawShape(qxFixture* fixture, const qxTransform& xf, const qxColor& color)
{
    switch (fixture->GetType())
    {
    case qxShape::circle:
    {
        qxCircleShape* circle = static_cast<qxCircleShape*>(fixture->GetShape());

        qxVec2 center = qxMul(xf, circle->m_p);
        float radius = circle->m_radius;
        qxVec2 axis = qxMul(xf.rotation, qxVec2(1.0f, 0.0f));

        m_debugDraw->DrawSolidCircle(center, radius, axis, color);
    }
    break;

    case qxShape::edge:
    {
        qxEdgeShape* edge = static_cast<qxEdgeShape*>(fixture->GetShape());
        qxVec2 v1 = qxMul(xf, edge->m_vertex1);
        qxVec2 v2 = qxMul(xf, edge->m_vertex2);
        m_debugDraw->DrawSegment(v1, v2, color);
    }
    break;

    case qxShape::chain:
    {
        qxChainShape* chain = static_cast<qxChainShape*>(fixture->GetShape());
        int32 count = chain->m_count;
        const qxVec2* vertices = chain->m_vertices;

        // A small circle marks each vertex but the last.
        qxVec2 v1 = qxMul(xf, vertices[0]);
        for (int32 i = 1; i < count; ++i)
        {
            qxVec2 v2 = qxMul(xf, vertices[i]);
            m_debugDraw->DrawSegment(v1, v2, color);
            m_debugDraw->DrawCircle(v1, 0.05f, color);
            v1 = v2;
        }
    }
    break;

    case qxShape::polygon:
    {
        qxPolygonShape* poly = static_cast<qxPolygonShape*>(fixture->GetShape());
        int32 vertexCount = poly->m_count;
        assert(vertexCount <= qx_polygonVertexCapacity);
        qxVec2 vertices[qx_polygonVertexCapacity];

        for (int32 i = 0; i < vertexCount; ++i)
        {
            vertices[i] = qxMul(xf, poly->m_vertices[i]);
        }

        m_debugDraw->DrawSolidPolygon(vertices, vertexCount, color);
    }
    break;

    default:
        break;
    }
}

void qxWorld::DrawJoint(qxJoint* joint)
{
    qxBody* bodyA = joint->GetBodyA();
    qxBody* bodyB = joint->GetBodyB();
    const qxTransform& xf1 = bodyA->GetTransform();
    const qxTransform& xf2 = bodyB->GetTransform();
    qxVec2 x1 = xf1.position;
    qxVec2 x2 = xf2.position;
    qxVec2 p1 = joint->GetAnchorA();
    qxVec2 p2 = joint->GetAnchorB();

    qxColor color(0.5f, 0.8f, 0.8f);

    switch (joint->GetType())
    {
    case distanceJoint:
        m_debugDraw->DrawSegment(p1, p2, color);
        break;

    case pulleyJoint:
    {
        // The rope runs from each anchor up to its pulley, and across between the two pulleys.
        qxPulleyJoint* pulley = static_cast<qxPulleyJoint*>(joint);
        qxVec2 s1 = pulley->GetGroundAnchorA();
        qxVec2 s2 = pulley->GetGroundAnchorB();
        m_debugDraw->DrawSegment(s1, p1, color);
        m_debugDraw->DrawSegment(s2, p2, color);
        m_debugDraw->DrawSegment(s1, s2, color);
    }
    break;

    case mouseJoint:
        // The mouse joint is drawn by its user.
        break;

    default:
        m_debugDraw->DrawSegment(x1, p1, color);
        m_debugDraw->DrawSegment(p1, p2, color);
        m_debugDraw->DrawSegment(x2, p2, color);
    }
}

void qxWorld::DrawDebugData()
{
    if (m_debugDraw == nullptr)
    {
        return;
    }

    uint32 flags = m_debugDraw->GetFlags();

    if (flags & qxDraw::shapesFlag)
    {
        for (qxBody* b = m_bodyList; b; b = b->GetNext())
        {
            const qxTransform& xf = b->GetTransform();
            for (qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                if (b->IsActive() == false)
                {
                    DrawShape(f, xf, qxColor(0.5f, 0.5f, 0.3f));
                }
                else if (b->GetType() == staticBody)
                {
                    DrawShape(f, xf, qxColor(0.5f, 0.9f, 0.5f));
                }
                else if (b->GetType() == kinematicBody)
                {
                    DrawShape(f, xf, qxColor(0.5f, 0.5f, 0.9f));
                }
                else if (b->IsAwake() == false)
                {
                    DrawShape(f, xf, qxColor(0.6f, 0.6f, 0.6f));
                }
                else
                {
                    DrawShape(f, xf, qxColor(0.9f, 0.7f, 0.7f));
                }
            }
        }
    }

    if (flags & qxDraw::jointsFlag)
    {
        for (qxJoint* j = m_jointList; j; j = j->GetNext())
        {
            DrawJoint(j);
        }
    }

    // Contact pairs (pairsFlag) have no picture of their own.

    if (flags & qxDraw::aabbsFlag)
    {
        qxColor color(0.9f, 0.3f, 0.9f);
        qxBroadPhase* bp = &m_contactManager.m_broadPhase;

        for (qxBody* b = m_bodyList; b; b = b->GetNext())
        {
            if (b->IsActive() == false)
            {
                continue;
            }

            for (qxFixture* f = b->GetFixtureList(); f; f = f->GetNext())
            {
                for (int32 i = 0; i < f->m_proxyCount; ++i)
                {
                    qxFixtureProxy* proxy = f->m_proxies + i;
                    qxAABB aabb = bp->GetFatAABB(proxy->proxyId);
                    qxVec2 vs[4];
                    vs[0].Set(aabb.lower.x, aabb.lower.y);
                    vs[1].Set(aabb.upper.x, aabb.lower.y);
                    vs[2].Set(aabb.upper.x, aabb.upper.y);
                    vs[3].Set(aabb.lower.x, aabb.upper.y);

                    m_debugDraw->DrawPolygon(vs, 4, color);
                }
            }
        }
    }

    if (flags & qxDraw::centerOfMassFlag)
    {
        for (qxBody* b = m_bodyList; b; b = b->GetNext())
        {
            qxTransform xf = b->GetTransform();
            xf.position = b->GetWorldCenter();
            m_debugDraw->DrawTransform(xf);
        }
    }
}

void qxWorld::Dump()
{
    if (IsLocked())
    {
        return;
    }

    qxLog("qxVec2 g(%.15lef, %.15lef);\n", m_gravity.x, m_gravity.y);
    qxLog("m_world->SetGravity(g);\n");

    qxLog("qxBody** bodies = (qxBody**)qxAlloc(%d * sizeof(qxBody*));\n", m_bodyCount);
    qxLog("qxJoint** joints = (qxJoint**)qxAlloc(%d * sizeof(qxJoint*));\n", m_jointCount);
    int32 i = 0;
    for (qxBody* b = m_bodyList; b; b = b->m_next)
    {
        b->m_islandIndex = i;
        b->Dump();
        ++i;
    }

    i = 0;
    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        j->m_index = i;
        ++i;
    }

    // Gear joints last: they refer to other joints by dump index.
    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        if (j->m_type == gearJoint)
        {
            continue;
        }

        qxLog("{\n");
        j->Dump();
        qxLog("}\n");
    }

    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        if (j->m_type != gearJoint)
        {
            continue;
        }

        qxLog("{\n");
        j->Dump();
        qxLog("}\n");
    }

    qxLog("qxFree(joints);\n");
    qxLog("qxFree(bodies);\n");
    qxLog("joints = NULL;\n");
    qxLog("bodies = NULL;\n");
}
