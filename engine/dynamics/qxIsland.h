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

// Bodies joined by touching contacts and joints, solved together and put to sleep together.
class qxIsland
{
public:
    // The arrays come from the stack allocator and go back to it in reverse order.
    qxIsland(int32 bodyCapacity, int32 contactCapacity, int32 jointCapacity, qxStackAllocator* allocator,
             qxContactListener* listener);
    ~qxIsland();

    qxIsland(const qxIsland&) = delete;
    qxIsland& operator=(const qxIsland&) = delete;

    void Clear()
    {
        m_bodyCount = 0;
        m_contactCount = 0;
        m_jointCount = 0;
    }

    void Solve(qxProfile* profile, const qxTimeStep& step, const qxVec2& gravity, bool allowSleep);

    void SolveTOI(const qxTimeStep& subStep, int32 toiIndexA, int32 toiIndexB);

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

    // Post-solve events with the impulses the solver applied.
    void Report(const qxContactVelocityConstraint* constraints);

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
};
