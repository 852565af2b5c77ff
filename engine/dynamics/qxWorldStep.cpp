// The step: islands built and solved, moved bodies synchronized with the broad-phase, and the step's order of phases.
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
#include "engine/dynamics/internal/qxIslandSearch.h"
#include "engine/foundation/qxParallelThresholds.h"
#include "engine/foundation/qxTaskSystem.h"
#include "engine/foundation/qxTimer.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxJoint.h"
#include "engine/joints/qxPulleyJoint.h"

#include <atomic>
#include <new>

// Gathers the island of the seed by depth-first search over touching contacts and joints; each body is pushed at
// most once, so the stack of stackSize entries is enough.
void qxWorld::BuildIsland(qxIsland& island, qxBody* seed, qxBody** stack, int32 stackSize)
{
    // Every body's island flag marks it as met; a static body's is cleared after each island
    // (qxIsland::ReleaseStaticBodies), since it joins every island it touches.
    struct Sink
    {
        qxIsland& island;
        bool Meet(qxBody* body)
        {
            if (body->m_flags & qxBody::islandFlag)
            {
                return false;
            }
            body->m_flags |= qxBody::islandFlag;
            return true;
        }
        void Add(qxBody* body)
        {
            island.Add(body);
            body->SetAwake(true);
        }
        void Add(qxContact* contact) { island.Add(contact); }
        void Add(qxJoint* joint) { island.Add(joint); }
    };

    island.Clear();
    Sink sink{island};
    SearchIslandFrom(seed, stack, stackSize, sink);
}

void qxWorld::Solve(const qxTimeStep& step)
{
    if (m_profiling)
    {
        m_profile.solveInit = 0.0f;
        m_profile.solveVelocity = 0.0f;
        m_profile.solvePosition = 0.0f;
    }

    // The bodies' island flags were cleared by the last walk that set them (the fixture sync, a time-of-impact
    // sub-step) and the contacts' by the collision pass.
    assert(BodyFlagsClear());
    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        j->m_islandFlag = false;
    }

    if (qxWorthParallel(m_contactManager.m_taskSystem, m_bodyCount, qxGetParallelThresholds().islandBodies))
    {
        SolveIslandBatch(step);
    }
    else
    {
        SolveIslands(step);
    }

    qxOptionalTimer timer(m_profiling);
    SynchronizeSolvedBodies();
    m_contactManager.FindNewContacts();
    timer.Store(&m_profile.broadphase);
}

void qxWorld::SolveIslands(const qxTimeStep& step)
{
    qxIsland island(m_bodyCount, m_contactManager.m_contactCount, m_jointCount, &m_stackAllocator,
                    m_contactManager.m_contactListener);

    // Depth-first search over the constraint graph. Each body is pushed at most once.
    int32 stackSize = m_bodyCount;
    qxBody** stack = static_cast<qxBody**>(m_stackAllocator.Allocate(stackSize * static_cast<int32>(sizeof(qxBody*))));
    for (qxBody* seed = m_bodyList; seed; seed = seed->m_next)
    {
        if (qxIsland::IsSeed(seed) == false)
        {
            continue;
        }

        BuildIsland(island, seed, stack, stackSize);

        qxProfile profile;
        island.Solve(m_profiling ? &profile : nullptr, step, m_gravity, m_allowSleep);
        if (m_profiling)
        {
            m_profile.solveInit += profile.solveInit;
            m_profile.solveVelocity += profile.solveVelocity;
            m_profile.solvePosition += profile.solvePosition;
        }

        island.ReleaseStaticBodies();
    }

    m_stackAllocator.Free(stack);
}

bool qxWorld::BodyFlagsClear() const
{
    for (const qxBody* b = m_bodyList; b; b = b->m_next)
    {
        if (b->m_flags & qxBody::islandFlag)
        {
            return false;
        }
    }
    return true;
}

void qxWorld::SynchronizeSolvedBodies()
{
    // The time-of-impact pass follows in this step when on; what it resets first is reset here. Forces are read
    // by nothing after the islands, so they may be cleared now unless a listener or filter could apply one later
    // in the step (it would be cleared at the step's end).
    const qxContactListener* listener = m_contactManager.m_contactListener;
    const qxContactFilter* filter = m_contactManager.m_contactFilter;
    const bool callbackFree =
        (listener == nullptr || listener == &qx_defaultListener) && (filter == nullptr || filter == &qx_defaultFilter);
    const bool resetImpact = m_continuousPhysics;
    const bool clearForces = (m_flags & clearForcesFlag) != 0 && callbackFree;
    m_impactStateReset = resetImpact;
    m_forcesCleared = clearForces;

    auto finishBody = [resetImpact, clearForces](qxBody* b)
    {
        b->m_flags &= ~qxBody::islandFlag;
        if (resetImpact)
        {
            b->m_sweep.alpha0 = 0.0f;
        }
        if (clearForces)
        {
            b->m_force.SetZero();
            b->m_torque = 0.0f;
        }
    };

    qxTaskSystem* tasks = m_contactManager.m_taskSystem;
    if (qxWorthParallel(tasks, m_bodyCount, qxGetParallelThresholds().boxBodies) == false)
    {
        for (qxBody* b = m_bodyList; b; b = b->GetNext())
        {
            // Only bodies that were solved can have moved.
            const bool solved = (b->m_flags & qxBody::islandFlag) != 0 && b->GetType() != staticBody;
            finishBody(b);
            if (solved)
            {
                b->SynchronizeFixtures();
            }
        }
        return;
    }

    // Every body at once; the tree changes after, in list order.
    struct Moved
    {
        qxVec2 displacement;
        bool move;
    };
    qxBody* const* bodies = BodiesInListOrder();
    const int32 count = m_bodyCount;
    Moved* moved = static_cast<Moved*>(m_stackAllocator.Allocate(count * static_cast<int32>(sizeof(Moved))));
    qxParallelFor(*tasks, count, 256,
                  [bodies, moved, &finishBody](int32 begin, int32 end, int32)
                  {
                      for (int32 i = begin; i < end; ++i)
                      {
                          qxBody* b = bodies[i];
                          const bool solved = (b->m_flags & qxBody::islandFlag) != 0 && b->GetType() != staticBody;
                          finishBody(b);
                          moved[i].move = solved && b->ComputeFixtureBoxes(&moved[i].displacement);
                      }
                  });

    for (int32 i = 0; i < count; ++i)
    {
        if (moved[i].move)
        {
            bodies[i]->MoveFixtureProxies(moved[i].displacement);
        }
    }

    m_stackAllocator.Free(moved);
}

qxBody* const* qxWorld::BodiesInListOrder()
{
    if (m_listedBodiesStale)
    {
        m_listedBodies.clear();
        m_listedBodies.reserve(static_cast<size_t>(m_bodyCount));
        for (qxBody* b = m_bodyList; b; b = b->m_next)
        {
            b->m_listIndex = static_cast<int32>(m_listedBodies.size());
            m_listedBodies.push_back(b);
        }
        m_listedBodiesStale = false;
    }
    assert(static_cast<int32>(m_listedBodies.size()) == m_bodyCount);
    return m_listedBodies.data();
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

    qxOptionalTimer stepTimer(m_profiling);
    m_impactStateReset = false;
    m_forcesCleared = false;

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
        qxOptionalTimer timer(m_profiling);
        m_contactManager.Collide();
        timer.Store(&m_profile.collide);
    }

    // An unfinished sub-stepped impact pass can only finish while that pass runs; with it switched off
    // the discrete solve must not stay skipped.
    if (m_continuousPhysics == false)
    {
        m_stepComplete = true;
    }

    if (m_stepComplete && step.dt > 0.0f)
    {
        qxOptionalTimer timer(m_profiling);
        Solve(step);
        timer.Store(&m_profile.solve);
    }

    if (m_continuousPhysics && step.dt > 0.0f)
    {
        qxOptionalTimer timer(m_profiling);
        // Without contacts there is no impact to find, and after a discrete solve nothing to reset: the pass would
        // only set up its island and search an empty list.
        if (m_contactManager.m_contactCount > 0 || m_stepComplete == false || m_impactStateReset == false)
        {
            SolveTOI(step);
        }
        timer.Store(&m_profile.solveTOI);
    }

    if (step.dt > 0.0f)
    {
        m_invDt0 = step.invDt;
    }

    if ((m_flags & clearForcesFlag) && m_forcesCleared == false)
    {
        ClearForces();
    }

    m_flags &= ~lockedFlag;

    stepTimer.Store(&m_profile.step);
}
