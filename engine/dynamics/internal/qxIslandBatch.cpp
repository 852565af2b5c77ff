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
#include "engine/dynamics/internal/qxIslandSearch.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxTaskSystem.h"
#include "engine/joints/qxJoint.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Where one island's bodies, contacts and joints lie in the shared arrays, and how its solve ended.
struct qxIslandRange
{
    int32 bodyStart;
    int32 bodyCount;
    int32 contactStart;
    int32 contactCount;
    int32 jointStart;
    int32 jointCount;
    // The static bodies' places in the island, found by the solve's task (at statics + bodyStart).
    int32 staticCount;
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
    int32* statics;
    int32 bodyCapacity;
    int32 contactCapacity;
    int32 jointCapacity;
};

namespace
{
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

            // Here, where the island's bodies are at hand, rather than in the walk over them in island order.
            int32* statics = m_arrays.statics + range.bodyStart;
            range.staticCount = 0;
            for (int32 k = 0; k < range.bodyCount; ++k)
            {
                if (island.m_bodies[k]->GetType() == staticBody)
                {
                    statics[range.staticCount++] = k;
                }
            }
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

// Union-find over the bodies' list indices, on workers. Only roots are linked, always the larger index under the
// smaller, so a set's root is its smallest index whatever order the unions ran in; halving a path only ever points
// an index at one of its ancestors.
int32 qxFindRoot(int32* parent, int32 x)
{
    for (;;)
    {
        const int32 p = __atomic_load_n(parent + x, __ATOMIC_RELAXED);
        if (p == x)
        {
            return x;
        }
        const int32 grand = __atomic_load_n(parent + p, __ATOMIC_RELAXED);
        if (grand != p)
        {
            __atomic_store_n(parent + x, grand, __ATOMIC_RELAXED);
        }
        x = grand;
    }
}

void qxUnite(int32* parent, int32 a, int32 b)
{
    for (;;)
    {
        a = qxFindRoot(parent, a);
        b = qxFindRoot(parent, b);
        if (a == b)
        {
            return;
        }
        if (b < a)
        {
            std::swap(a, b);
        }
        int32 expected = b;
        if (__atomic_compare_exchange_n(parent + b, &expected, a, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
        {
            return;
        }
    }
}

// Where one island built on a worker lies in that worker's scratch.
struct qxBuiltIsland
{
    int32 worker;
    int32 bodyOffset;
    int32 bodyCount;
    int32 contactOffset;
    int32 contactCount;
    int32 jointOffset;
    int32 jointCount;
    int32 staticOffset;
    int32 staticCount;
    bool staticKept;
};
} // namespace

void qxWorld::BuildIslandsInOrder(const qxIslandArrays& arrays, qxIslandRange* ranges, int32* islandCount,
                                  int32* bodyTotal, bool* staticKept, int32* largestIsland)
{
    qxBody** stack = static_cast<qxBody**>(m_stackAllocator.Allocate(m_bodyCount * static_cast<int32>(sizeof(qxBody*))));
    int32 count = 0;
    qxIslandRange next = {};
    bool kept = true;
    int32 largest = 0;
    qxBody* const* listed = BodiesInListOrder();
    for (int32 k = 0; k < m_bodyCount; ++k)
    {
        qxBody* seed = listed[k];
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

        for (int32 i = 0; i < island.m_bodyCount && kept; ++i)
        {
            const qxBody* b = island.m_bodies[i];
            kept = b->GetType() != staticBody || qxSolveKeepsStatic(b);
        }

        largest = qxMax(largest, island.m_bodyCount);

        qxIslandRange& range = ranges[count++];
        range = next;
        range.bodyCount = island.m_bodyCount;
        range.contactCount = island.m_contactCount;
        range.jointCount = island.m_jointCount;
        next.bodyStart += island.m_bodyCount;
        next.contactStart += island.m_contactCount;
        next.jointStart += island.m_jointCount;
    }
    m_stackAllocator.Free(stack);

    *islandCount = count;
    *bodyTotal = next.bodyStart;
    *staticKept = kept;
    *largestIsland = largest;
}

// BuildIsland into a worker's scratch, with the static bodies marked in the worker's own array instead of by their
// flag; a mark is -2 for a static body on the stack and its place in the island once taken.
void qxWorld::SearchIsland(IslandScratch& scratch, qxBody* seed)
{
    struct Sink
    {
        IslandScratch& scratch;
        int32 local;
        bool Meet(qxBody* body)
        {
            if (body->GetType() == staticBody)
            {
                int32& mark = scratch.marks[static_cast<size_t>(body->m_listIndex)];
                if (mark != -1)
                {
                    return false;
                }
                mark = -2;
                return true;
            }
            if (body->m_flags & qxBody::islandFlag)
            {
                return false;
            }
            body->m_flags |= qxBody::islandFlag;
            return true;
        }
        // A static body's wake waits for the writes in island order.
        void Add(qxBody* body)
        {
            scratch.bodies.push_back(body);
            if (body->GetType() == staticBody)
            {
                scratch.marks[static_cast<size_t>(body->m_listIndex)] = local;
                scratch.statics.push_back(local++);
                return;
            }
            body->m_islandIndex = local++;
            body->SetAwake(true);
        }
        void Add(qxContact* contact) { scratch.contacts.push_back(contact); }
        void Add(qxJoint* joint) { scratch.joints.push_back(joint); }
    };

    Sink sink{scratch, 0};
    SearchIslandFrom(seed, scratch.stack.data(), static_cast<int32>(scratch.stack.size()), sink);
}

// The islands are the connected sets of non-static bodies over the links the depth-first search follows, and
// each is built from its first seed in list order, as one by one. So the sets are found first (union-find on
// workers), the seeds picked in list order, and then each island is searched on a worker exactly as BuildIsland
// does, but without writing to static bodies, which several islands share: each worker marks the static bodies of
// the island at hand in an array of its own, which also holds their places in the island. What the build one by
// one writes to a static body (the wake, its island index, read by the joints' indices) is done afterwards in
// island order, so the last island that holds it leaves its index as before.
bool qxWorld::BuildIslandsOnWorkers(const qxIslandArrays& arrays, qxIslandRange* ranges, int32* islandCountOut,
                                    int32* bodyTotalOut, bool* staticKeptOut, int32* largestIslandOut)
{
    // A gear's indices read bodies of other islands, as they stand when its own island is built.
    if (m_gearCount > 0 || m_contactManager.ListInOrder(&m_listedContacts) == false)
    {
        return false;
    }

    qxTaskSystem& tasks = *m_contactManager.m_taskSystem;
    const int32 workerCount = tasks.GetWorkerCount();
    const int32 bodyCount = m_bodyCount;
    const int32 contactCount = m_contactManager.m_contactCount;
    qxBody* const* bodies = BodiesInListOrder();
    qxContact* const* contacts = m_listedContacts.data();

    auto allocate = [this](int32 count, size_t size)
    { return m_stackAllocator.Allocate(qxMax(count, 1) * static_cast<int32>(size)); };
    int32* parent = static_cast<int32*>(allocate(bodyCount, sizeof(int32)));
    // Per body: whether it seeds an island; per root: whether its island's seed was found.
    bool* seeds = static_cast<bool*>(allocate(bodyCount, sizeof(bool)));
    bool* claimed = static_cast<bool*>(allocate(bodyCount, sizeof(bool)));
    int32* seedIndices = static_cast<int32*>(allocate(bodyCount, sizeof(int32)));
    qxBuiltIsland* built = static_cast<qxBuiltIsland*>(allocate(bodyCount, sizeof(qxBuiltIsland)));

    std::iota(parent, parent + bodyCount, 0);
    std::fill(claimed, claimed + bodyCount, false);

    qxParallelFor(tasks, contactCount, 256,
                  [parent, contacts](int32 begin, int32 end, int32)
                  {
                      for (int32 k = begin; k < end; ++k)
                      {
                          const qxContact* c = contacts[k];
                          if (c->IsEnabled() == false || c->IsTouching() == false || c->m_fixtureA->m_isSensor ||
                              c->m_fixtureB->m_isSensor)
                          {
                              continue;
                          }
                          const qxBody* bA = c->m_linkB.other;
                          const qxBody* bB = c->m_linkA.other;
                          if (bA->m_type != staticBody && bB->m_type != staticBody)
                          {
                              qxUnite(parent, bA->m_listIndex, bB->m_listIndex);
                          }
                      }
                  });

    for (qxJoint* j = m_jointList; j; j = j->m_next)
    {
        const qxBody* bA = j->m_bodyA;
        const qxBody* bB = j->m_bodyB;
        if (bA->IsActive() && bB->IsActive() && bA->m_type != staticBody && bB->m_type != staticBody)
        {
            qxUnite(parent, bA->m_listIndex, bB->m_listIndex);
        }
    }

    qxParallelFor(tasks, bodyCount, 1024,
                  [parent, seeds, bodies](int32 begin, int32 end, int32)
                  {
                      for (int32 i = begin; i < end; ++i)
                      {
                          __atomic_store_n(parent + i, qxFindRoot(parent, i), __ATOMIC_RELAXED);
                          seeds[i] = qxIsland::IsSeed(bodies[i]);
                      }
                  });

    // The first seed of each set in list order, in list order: the islands in the order of the build one by one.
    int32 islandCount = 0;
    for (int32 i = 0; i < bodyCount; ++i)
    {
        if (seeds[i] && claimed[parent[i]] == false)
        {
            claimed[parent[i]] = true;
            seedIndices[islandCount++] = i;
        }
    }

    if (static_cast<int32>(m_islandScratch.size()) < workerCount)
    {
        m_islandScratch.resize(static_cast<size_t>(workerCount));
    }
    for (int32 w = 0; w < workerCount; ++w)
    {
        IslandScratch& scratch = m_islandScratch[w];
        scratch.bodies.clear();
        scratch.contacts.clear();
        scratch.joints.clear();
        scratch.statics.clear();
        scratch.stack.resize(static_cast<size_t>(bodyCount));
        // Every mark is -1 between islands; only the size may need to follow the body count.
        if (scratch.marks.size() != static_cast<size_t>(bodyCount))
        {
            scratch.marks.assign(static_cast<size_t>(bodyCount), -1);
        }
    }

    qxParallelFor(
        tasks, islandCount, 1,
        [this, bodies, seedIndices, built](int32 begin, int32 end, int32 worker)
        {
            IslandScratch& scratch = m_islandScratch[worker];
            const int32* marks = scratch.marks.data();
            for (int32 k = begin; k < end; ++k)
            {
                qxBuiltIsland& out = built[k];
                out.worker = worker;
                out.bodyOffset = static_cast<int32>(scratch.bodies.size());
                out.contactOffset = static_cast<int32>(scratch.contacts.size());
                out.jointOffset = static_cast<int32>(scratch.joints.size());
                out.staticOffset = static_cast<int32>(scratch.statics.size());

                SearchIsland(scratch, bodies[seedIndices[k]]);

                out.bodyCount = static_cast<int32>(scratch.bodies.size()) - out.bodyOffset;
                out.contactCount = static_cast<int32>(scratch.contacts.size()) - out.contactOffset;
                out.jointCount = static_cast<int32>(scratch.joints.size()) - out.jointOffset;
                out.staticCount = static_cast<int32>(scratch.statics.size()) - out.staticOffset;

                // The contacts' island indices (qxIsland::RecordIslandIndices), a static body's from the marks.
                auto indexOf = [marks](const qxBody* body)
                { return body->GetType() == staticBody ? marks[body->m_listIndex] : body->m_islandIndex; };
                for (int32 i = 0; i < out.contactCount; ++i)
                {
                    qxContact* c = scratch.contacts[static_cast<size_t>(out.contactOffset + i)];
                    c->m_islandIndexA = indexOf(c->m_fixtureA->GetBody());
                    c->m_islandIndexB = indexOf(c->m_fixtureB->GetBody());
                }

                out.staticKept = true;
                for (int32 i = 0; i < out.staticCount; ++i)
                {
                    const qxBody* b =
                        scratch.bodies[static_cast<size_t>(out.bodyOffset + scratch.statics[static_cast<size_t>(
                                                                                  out.staticOffset + i)])];
                    out.staticKept = out.staticKept && qxSolveKeepsStatic(b);
                    scratch.marks[static_cast<size_t>(b->m_listIndex)] = -1;
                }
            }
        });

    // In island order: the places in the shared arrays, and the writes to static bodies.
    int32 bodyStart = 0;
    int32 contactStart = 0;
    int32 jointStart = 0;
    bool staticKept = true;
    int32 largestIsland = 0;
    for (int32 k = 0; k < islandCount; ++k)
    {
        const qxBuiltIsland& b = built[k];
        qxIslandRange& range = ranges[k];
        range = {};
        range.bodyStart = bodyStart;
        range.bodyCount = b.bodyCount;
        range.contactStart = contactStart;
        range.contactCount = b.contactCount;
        range.jointStart = jointStart;
        range.jointCount = b.jointCount;
        bodyStart += b.bodyCount;
        contactStart += b.contactCount;
        jointStart += b.jointCount;
        staticKept = staticKept && b.staticKept;
        largestIsland = qxMax(largestIsland, b.bodyCount);

        const IslandScratch& scratch = m_islandScratch[b.worker];
        for (int32 i = 0; i < b.staticCount; ++i)
        {
            const int32 local = scratch.statics[static_cast<size_t>(b.staticOffset + i)];
            qxBody* body = scratch.bodies[static_cast<size_t>(b.bodyOffset + local)];
            body->m_islandIndex = local;
            body->SetAwake(true);
        }
        for (int32 i = 0; i < b.jointCount; ++i)
        {
            scratch.joints[static_cast<size_t>(b.jointOffset + i)]->RecordIslandIndices();
        }
    }
    assert(bodyStart <= arrays.bodyCapacity && contactStart <= arrays.contactCapacity &&
           jointStart <= arrays.jointCapacity);

    qxParallelFor(tasks, islandCount, 4,
                  [this, &arrays, ranges, built](int32 begin, int32 end, int32)
                  {
                      for (int32 k = begin; k < end; ++k)
                      {
                          const qxBuiltIsland& b = built[k];
                          const qxIslandRange& range = ranges[k];
                          const IslandScratch& scratch = m_islandScratch[b.worker];
                          std::copy_n(scratch.bodies.data() + b.bodyOffset, b.bodyCount,
                                      arrays.bodies + range.bodyStart);
                          std::copy_n(scratch.contacts.data() + b.contactOffset, b.contactCount,
                                      arrays.contacts + range.contactStart);
                          std::copy_n(scratch.joints.data() + b.jointOffset, b.jointCount,
                                      arrays.joints + range.jointStart);
                      }
                  });

    m_stackAllocator.Free(built);
    m_stackAllocator.Free(seedIndices);
    m_stackAllocator.Free(claimed);
    m_stackAllocator.Free(seeds);
    m_stackAllocator.Free(parent);

    *islandCountOut = islandCount;
    *bodyTotalOut = bodyStart;
    *staticKeptOut = staticKept;
    *largestIslandOut = largestIsland;
    return true;
}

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
    arrays.statics = static_cast<int32*>(allocate(arrays.bodyCapacity, sizeof(int32)));

    // Build every island, in the order and with the flags of the one-by-one solve.
    int32 islandCount = 0;
    bool staticKept = true;
    int32 largestIsland = 0;
    int32 bodyTotal = 0;
    if (BuildIslandsOnWorkers(arrays, ranges, &islandCount, &bodyTotal, &staticKept, &largestIsland) == false)
    {
        BuildIslandsInOrder(arrays, ranges, &islandCount, &bodyTotal, &staticKept, &largestIsland);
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
            island.ReplayStaticWrites(false, arrays.statics + range.bodyStart, range.staticCount);
            island.Report(arrays.impulses + range.contactStart);
            range.slept = m_allowSleep && island.UpdateSleep(step.dt);
        }
        else
        {
            island.ReplayStaticWrites(range.slept, arrays.statics + range.bodyStart, range.staticCount);
        }

        if (m_profiling)
        {
            m_profile.solveInit += range.profile.solveInit;
            m_profile.solveVelocity += range.profile.solveVelocity;
            m_profile.solvePosition += range.profile.solvePosition;
        }
    };

    // One island that holds most of the bodies would keep the others waiting for it.
    if (islandCount > 1 && staticKept && 2 * largestIsland <= bodyTotal)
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

    m_stackAllocator.Free(arrays.statics);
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
