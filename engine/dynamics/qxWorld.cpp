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

namespace
{
std::atomic<qxTaskSystem*> qx_defaultTaskSystem{nullptr};
} // namespace

qxWorld::qxWorld(const qxVec2& gravity)
{
    m_destructionListener = nullptr;
    m_debugDraw = nullptr;

    m_bodyList = nullptr;
    m_jointList = nullptr;

    m_bodyCount = 0;
    m_jointCount = 0;
    m_listedBodiesStale = true;

    m_warmStarting = true;
    m_continuousPhysics = true;
    m_solverMode = qxSolverMode::sequential;
    m_subStepping = false;
    m_profiling = true;

    m_stepComplete = true;
    m_impactStateReset = false;
    m_forcesCleared = false;

    m_allowSleep = true;
    m_gravity = gravity;

    m_flags = clearForcesFlag;

    m_invDt0 = 0.0f;

    m_contactManager.m_allocator = &m_blockAllocator;
    m_contactManager.m_taskSystem = qx_defaultTaskSystem.load(std::memory_order_acquire);
    m_workerAllocatorCount = 0;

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

void qxWorld::SetTaskSystem(qxTaskSystem* taskSystem)
{
    if (IsLocked())
    {
        return;
    }

    m_contactManager.m_taskSystem = taskSystem;
}

void qxWorld::SetDefaultTaskSystem(qxTaskSystem* taskSystem)
{
    qx_defaultTaskSystem.store(taskSystem, std::memory_order_release);
}

qxTaskSystem* qxWorld::GetDefaultTaskSystem()
{
    return qx_defaultTaskSystem.load(std::memory_order_acquire);
}

qxStackAllocator* qxWorld::GetWorkerAllocators(int32 workerCount)
{
    if (workerCount > m_workerAllocatorCount)
    {
        m_workerAllocators = std::make_unique<qxStackAllocator[]>(static_cast<uint32_t>(workerCount));
        m_workerAllocatorCount = workerCount;
    }
    return m_workerAllocators.get();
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
    m_listedBodiesStale = true;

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
    m_listedBodiesStale = true;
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

// Every body a joint touches must belong to the world that holds it: a body of another world is freed with that
// world while the joint still points at it.
static bool qxJointStaysInWorld(const qxJointDef* def, const qxWorld* world)
{
    auto inWorld = [world](const qxBody* body) { return body == nullptr || body->GetWorld() == world; };
    if (def->type == gearJoint)
    {
        const qxGearJointDef* gear = static_cast<const qxGearJointDef*>(def);
        const qxJoint* joints[2] = {gear->joint1, gear->joint2};
        for (const qxJoint* joint : joints)
        {
            if (!inWorld(joint->GetBodyA()) || !inWorld(joint->GetBodyB()))
            {
                return false;
            }
        }
    }
    return inWorld(def->bodyA) && inWorld(def->bodyB);
}

qxJoint* qxWorld::CreateJoint(const qxJointDef* def)
{
    if (IsLocked())
    {
        return nullptr;
    }

    if (!qxAcceptInput(qxIsValid(def) && qxJointStaysInWorld(def, this)))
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

void qxWorld::SetGravity(const qxVec2& gravity)
{
    if (!qxAcceptInput(qxIsInRange(gravity)))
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
