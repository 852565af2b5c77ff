#pragma once

#include "engine/foundation/qxMath.h"
#include "engine/dynamics/qxTimeStep.h"

#include <cassert>

class qxBody;
class qxContact;
class qxJoint;
class qxStackAllocator;
class qxContactListener;
struct qxContactVelocityConstraint;
struct qxContactImpulse;

// Bodies joined by touching contacts and joints, solved together and put to sleep together.
class qxIsland
{
public:
    // The arrays come from the stack allocator and go back to it in reverse order.
    qxIsland(int32 bodyCapacity, int32 contactCapacity, int32 jointCapacity, qxStackAllocator* allocator,
             qxContactListener* listener);
    // An island over arrays the caller owns (islands solved at once, built into one set of arrays); the allocator
    // serves only the solver's own scratch.
    qxIsland(qxBody** bodies, int32 bodyCapacity, qxContact** contacts, int32 contactCapacity, qxJoint** joints,
             int32 jointCapacity, qxSolverPosition* positions, qxSolverVelocity* velocities,
             qxStackAllocator* allocator, qxContactListener* listener);
    ~qxIsland();

    qxIsland(const qxIsland&) = delete;
    qxIsland& operator=(const qxIsland&) = delete;

    // What both constructors set: capacities, an empty island, no deferred report.
    void Reset(int32 bodyCapacity, int32 contactCapacity, int32 jointCapacity, qxStackAllocator* allocator,
               qxContactListener* listener, bool ownsArrays);

    void Clear()
    {
        m_bodyCount = 0;
        m_contactCount = 0;
        m_jointCount = 0;
    }

    // Returns whether the island went to sleep. A null profile leaves the solve untimed. With m_impulses set it stops after storing the bodies: the impulses
    // are copied there, and the report and the sleep check are left to the caller.
    bool Solve(qxProfile* profile, const qxTimeStep& step, const qxVec2& gravity, bool allowSleep);

    // Keeps on every contact and joint the island indices of its bodies, for the solver. Solve and SolveTOI do it
    // first, except for islands built together and solved with m_shareStatic, which must do it when built.
    void RecordIslandIndices();

    // Advances the sleep timers and puts the island to sleep when all of it has rested long enough.
    bool UpdateSleep(float h);

    // The writes to static bodies that an island solved with m_shareStatic leaves out, done in island order
    // afterwards: the wake of the build, the start of the sweep and the stored state, and the sleep if slept.
    // statics holds the places of the island's static bodies, in island order.
    void ReplayStaticWrites(bool slept, const int32* statics, int32 staticCount);

    void SolveTOI(const qxTimeStep& subStep, int32 toiIndexA, int32 toiIndexB);

    // Whether an island grows from this body: an awake, active body that is not static and in no island yet.
    static bool IsSeed(const qxBody* body);

    // Lets the island's static bodies take part in the islands built after it.
    void ReleaseStaticBodies();

    // Capacities are the caller's duty.
    void Add(qxBody* body);

    void Add(qxContact* contact)
    {
        assert(m_contactCount < m_contactCapacity);
        m_contacts[m_contactCount++] = contact;
    }

    void Add(qxJoint* joint)
    {
        assert(m_jointCount < m_jointCapacity);
        m_joints[m_jointCount++] = joint;
    }

    // Copies the solved positions and velocities back to the bodies.
    void StoreBodies();
    void StoreBody(int32 index);

    // Post-solve events with the impulses the solver applied.
    void Report(const qxContactVelocityConstraint* constraints);
    void Report(const qxContactImpulse* impulses);

    qxStackAllocator* m_allocator;
    qxContactListener* m_listener;

    qxBody** m_bodies;
    qxContact** m_contacts;
    qxJoint** m_joints;

    qxSolverPosition* m_positions;
    qxSolverVelocity* m_velocities;

    int32 m_bodyCount;
    int32 m_jointCount;
    int32 m_contactCount;

    int32 m_bodyCapacity;
    int32 m_contactCapacity;
    int32 m_jointCapacity;

    bool m_ownsArrays;

    // Static bodies may belong to several islands solved at the same time: the solve then only reads them.
    bool m_shareStatic;

    // Where a solve that defers its report leaves the impulses, one per contact; null to report at once.
    qxContactImpulse* m_impulses;

    // Whether the last solve's position iterations converged.
    bool m_positionSolved;
};
