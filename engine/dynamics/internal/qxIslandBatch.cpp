// The islands of one step solved as tasks, with the same results as solving them one after the other.
//
// Islands share nothing but static bodies (a kinematic body links the islands it touches into one). So every
// island is built first, in the usual order, into one set of arrays; the tasks then leave static bodies alone and
// the writes to them (the wake of the build, the stored state, the sleep) are done afterwards in island order, so
// the last island that holds a static body decides its state as before. With a user listener the tasks stop
// before PostSolve, and the reports and the sleep checks (which must see what PostSolve did) follow in island
// order too.
#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/internal/qxIsland.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxTaskSystem.h"
#include "engine/joints/qxJoint.h"

#include <cmath>

namespace
{
// Where one island's bodies, contacts and joints lie in the shared arrays, and how its solve ended.
struct qxIslandRange
{
    int32 bodyStart;
    int32 bodyCount;
    int32 contactStart;
    int32 contactCount;
    int32 jointStart;
    int32 jointCount;
    bool slept;
    bool positionSolved;
    qxProfile profile;
};

// The shared arrays; every island gets a view of its own part.
struct qxIslandArrays
{
    qxBody** bodies;
    qxContact** contacts;
    qxJoint** joints;
    qxSolverPosition* positions;
    qxSolverVelocity* velocities;
    qxContactImpulse* impulses;
    int32 bodyCapacity;
    int32 contactCapacity;
    int32 jointCapacity;
};

// A view of one island that was built before: its counts are set, its arrays are the shared ones.
struct qxIslandView
{
    qxIslandView(const qxIslandArrays& arrays, const qxIslandRange& range, qxStackAllocator* allocator,
                 qxContactListener* listener)
        : island(arrays.bodies + range.bodyStart, range.bodyCount, arrays.contacts + range.contactStart,
                 range.contactCount, arrays.joints + range.jointStart, range.jointCount,
                 arrays.positions + range.bodyStart, arrays.velocities + range.bodyStart, allocator, listener)
    {
        island.m_bodyCount = range.bodyCount;
        island.m_contactCount = range.contactCount;
        island.m_jointCount = range.jointCount;
        island.m_positionSolved = range.positionSolved;
    }

    qxIsland island;
};

// A static body that a solve leaves exactly as it found it (the solver adds zeros to a zero velocity), so that
// the islands after the first read what they would have read after the first's writes.
bool qxSolveKeepsStatic(const qxBody* body)
{
    const qxSweep& sweep = body->GetSweep();
    const qxVec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    auto positiveZero = [](float x) { return x == 0.0f && std::signbit(x) == false; };
    auto notNegativeZero = [](float x) { return x != 0.0f || std::signbit(x) == false; };
    return positiveZero(v.x) && positiveZero(v.y) && positiveZero(w) && notNegativeZero(sweep.center.x) &&
           notNegativeZero(sweep.center.y) && notNegativeZero(sweep.angle);
}

class qxIslandSolveTask final : public qxTask
{
public:
    qxIslandSolveTask(const qxIslandArrays& arrays, qxIslandRange* ranges, const qxTimeStep& step,
                      const qxVec2& gravity, bool allowSleep, bool deferReports, bool profiling,
                      qxStackAllocator* allocators)
        : m_arrays(arrays), m_ranges(ranges), m_step(step), m_gravity(gravity), m_allowSleep(allowSleep),
          m_deferReports(deferReports), m_profiling(profiling), m_allocators(allocators)
    {
    }

    void Execute(int32 begin, int32 end, int32 worker) override
    {
        for (int32 i = begin; i < end; ++i)
        {
            qxIslandRange& range = m_ranges[i];
            // Without a user listener there is nothing to report.
            qxIslandView view(m_arrays, range, m_allocators + worker, nullptr);
            qxIsland& island = view.island;
            island.m_shareStatic = true;
            if (m_deferReports)
            {
                island.m_impulses = m_arrays.impulses + range.contactStart;
            }

            range.slept = island.Solve(m_profiling ? &range.profile : nullptr, m_step, m_gravity, m_allowSleep);
            range.positionSolved = island.m_positionSolved;
        }
    }

private:
    const qxIslandArrays& m_arrays;
    qxIslandRange* m_ranges;
    qxTimeStep m_step;
    qxVec2 m_gravity;
    bool m_allowSleep;
    bool m_deferReports;
    bool m_profiling;
    qxStackAllocator* m_allocators;
};
} // namespace

void qxWorld::SolveIslandBatch(const qxTimeStep& step)
{
    qxTaskSystem* tasks = m_contactManager.m_taskSystem;
    qxContactListener* listener = m_contactManager.m_contactListener;
    const bool deferReports = listener != nullptr && listener != &qx_defaultListener;

    // A static body appears once in every island it touches, through a contact or a joint of that island.
    qxIslandArrays arrays;
    arrays.bodyCapacity = m_bodyCount + m_contactManager.m_contactCount + m_jointCount;
    arrays.contactCapacity = m_contactManager.m_contactCount;
    arrays.jointCapacity = m_jointCount;

    auto allocate = [this](int32 count, size_t size)
    { return m_stackAllocator.Allocate(count * static_cast<int32>(size)); };
    arrays.bodies = static_cast<qxBody**>(allocate(arrays.bodyCapacity, sizeof(qxBody*)));
    arrays.contacts = static_cast<qxContact**>(allocate(arrays.contactCapacity, sizeof(qxContact*)));
    arrays.joints = static_cast<qxJoint**>(allocate(arrays.jointCapacity, sizeof(qxJoint*)));
    arrays.positions = static_cast<qxSolverPosition*>(allocate(arrays.bodyCapacity, sizeof(qxSolverPosition)));
    arrays.velocities = static_cast<qxSolverVelocity*>(allocate(arrays.bodyCapacity, sizeof(qxSolverVelocity)));
    arrays.impulses = deferReports
                          ? static_cast<qxContactImpulse*>(allocate(arrays.contactCapacity, sizeof(qxContactImpulse)))
                          : nullptr;
    qxIslandRange* ranges = static_cast<qxIslandRange*>(allocate(m_bodyCount, sizeof(qxIslandRange)));
    qxBody** stack = static_cast<qxBody**>(allocate(m_bodyCount, sizeof(qxBody*)));

    // Build every island, in the order and with the flags of the one-by-one solve.
    int32 islandCount = 0;
    qxIslandRange next = {};
    bool staticKept = true;
    int32 largestIsland = 0;
    for (qxBody* seed = m_bodyList; seed; seed = seed->m_next)
    {
        if (qxIsland::IsSeed(seed) == false)
        {
            continue;
        }

        qxIsland island(arrays.bodies + next.bodyStart, arrays.bodyCapacity - next.bodyStart,
                        arrays.contacts + next.contactStart, arrays.contactCapacity - next.contactStart,
                        arrays.joints + next.jointStart, arrays.jointCapacity - next.jointStart, nullptr, nullptr,
                        nullptr, nullptr);
        BuildIsland(island, seed, stack, m_bodyCount);
        island.RecordIslandIndices();
        island.ReleaseStaticBodies();

        for (int32 i = 0; i < island.m_bodyCount && staticKept; ++i)
        {
            const qxBody* b = island.m_bodies[i];
            staticKept = b->GetType() != staticBody || qxSolveKeepsStatic(b);
        }

        largestIsland = qxMax(largestIsland, island.m_bodyCount);

        qxIslandRange& range = ranges[islandCount++];
        range = next;
        range.bodyCount = island.m_bodyCount;
        range.contactCount = island.m_contactCount;
        range.jointCount = island.m_jointCount;
        next.bodyStart += island.m_bodyCount;
        next.contactStart += island.m_contactCount;
        next.jointStart += island.m_jointCount;
    }

    qxIslandSolveTask task(arrays, ranges, step, m_gravity, m_allowSleep, deferReports, m_profiling,
                           GetWorkerAllocators(tasks->GetWorkerCount()));

    // What the tasks left out, for one island, in island order.
    auto finish = [&](qxIslandRange& range)
    {
        qxIslandView view(arrays, range, &m_stackAllocator, listener);
        qxIsland& island = view.island;
        if (deferReports)
        {
            island.ReplayStaticWrites(false);
            island.Report(arrays.impulses + range.contactStart);
            range.slept = m_allowSleep && island.UpdateSleep(step.dt);
        }
        else
        {
            island.ReplayStaticWrites(range.slept);
        }

        if (m_profiling)
        {
            m_profile.solveInit += range.profile.solveInit;
            m_profile.solveVelocity += range.profile.solveVelocity;
            m_profile.solvePosition += range.profile.solvePosition;
        }
    };

    // One island that holds most of the bodies would keep the others waiting for it.
    if (islandCount > 1 && staticKept && 2 * largestIsland <= next.bodyStart)
    {
        tasks->ParallelFor(islandCount, 1, task);
        for (int32 i = 0; i < islandCount; ++i)
        {
            finish(ranges[i]);
        }
    }
    else
    {
        // An island that holds most of the work gains nothing from tasks; a static body that a solve changes must
        // be read by each island after the one before has written it.
        for (int32 i = 0; i < islandCount; ++i)
        {
            task.Execute(i, i + 1, 0);
            finish(ranges[i]);
        }
    }

    m_stackAllocator.Free(stack);
    m_stackAllocator.Free(ranges);
    if (arrays.impulses != nullptr)
    {
        m_stackAllocator.Free(arrays.impulses);
    }
    m_stackAllocator.Free(arrays.velocities);
    m_stackAllocator.Free(arrays.positions);
    m_stackAllocator.Free(arrays.joints);
    m_stackAllocator.Free(arrays.contacts);
    m_stackAllocator.Free(arrays.bodies);
}
