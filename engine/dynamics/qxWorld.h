#pragma once

#include "engine/foundation/qxMath.h"
#include "engine/foundation/qxBlockAllocator.h"
#include "engine/foundation/qxStackAllocator.h"
#include "engine/dynamics/qxContactManager.h"
#include "engine/dynamics/qxWorldCallbacks.h"
#include "engine/dynamics/qxTimeStep.h"

#include <memory>
#include <vector>

struct qxAABB;
struct qxBodyDef;
struct qxColor;
struct qxJointDef;
class qxBody;
class qxDraw;
class qxContact;
class qxFixture;
class qxIsland;
class qxJoint;
class qxShape;
class qxTaskSystem;
struct qxIslandArrays;
struct qxIslandRange;

/// Owns every body, fixture, joint and contact of a simulation and advances it.
class qxWorld
{
public:
    /// A world with the given gravity (m/s²), sleeping, warm starting and continuous physics on.
    explicit qxWorld(const qxVec2& gravity);
    /// Frees every body, fixture, joint and contact at once, without telling any listener.
    ~qxWorld();

    /// Told about joints and fixtures that go implicitly, when their body goes. Not owned; null for none.
    void SetDestructionListener(qxDestructionListener* listener);
    /// Decides which fixture pairs may collide (the default uses category, mask and group); null lets every pair
    /// collide.
    void SetContactFilter(qxContactFilter* filter);
    /// Hears begin, end, pre-solve and post-solve of every contact. Not owned; null for none.
    void SetContactListener(qxContactListener* listener);
    /// The sink DrawDebugData draws into. Not owned; null for none.
    void SetDebugDraw(qxDraw* debugDraw);

    /// Creates a body from the definition, which is copied.
    /// Null while the world is locked, and for a definition with a number that is not finite (which asserts in
    /// builds with assertions).
    qxBody* CreateBody(const qxBodyDef* def);
    /// Destroys a body with its fixtures, its contacts and the joints attached to it.
    /// Ignored while locked. Tells the destruction listener about each joint (a gear before the joints it couples),
    /// then each fixture; the world stays locked meanwhile, so the listener cannot change its structure. Asked from a
    /// query callback, the body goes when the outermost query ends.
    void DestroyBody(qxBody* body);

    /// Creates a joint of the definition's type between its two bodies; the definition is copied.
    /// Null while the world is locked, for an unknown joint type, and for a definition that fails its check (null or
    /// identical bodies, numbers that are not finite; this asserts in builds with assertions).
    qxJoint* CreateJoint(const qxJointDef* def);
    /// Destroys a joint, and first every gear that couples it.
    /// Ignored while locked. Wakes both bodies. Gears that couple the joint go first, each told to the destruction
    /// listener.
    void DestroyJoint(qxJoint* joint);

    /// Advances the world by timeStep seconds: collide, solve, time of impact. The velocity and position iteration
    /// counts are the solver's passes over every constraint per step; more is stiffer and slower (8 and 3 is usual).
    /// Returns at once while the world is locked (called from a callback) and for a time step that is not finite or
    /// is subnormal (which asserts in builds with assertions).
    void Step(float timeStep, int32 velocityIterations, int32 positionIterations);

    /// Runs the independent work of each step on the task system: the island solves, the manifold updates, the box
    /// updates and the pair queries, each above a size where it pays. Not owned; null (the default) steps on the
    /// calling thread alone, exactly as without. The world comes out bit for bit the same for any task system and
    /// worker count, and every callback comes in the same order with the same arguments; the one difference a
    /// listener can see is that PostSolve of every island comes after all islands are solved (see
    /// qxContactListener::PostSolve for what a listener must then not do). Callbacks keep running on the calling
    /// thread; the task system runs engine code only. A callback must not change a fixture's shape: the manifolds
    /// of later contacts may already be computed from it. Ignored while locked.
    void SetTaskSystem(qxTaskSystem* taskSystem);
    /// The task system the steps run on; null for none.
    qxTaskSystem* GetTaskSystem() const { return m_contactManager.m_taskSystem; }
    /// The task system that worlds created from now on start with (null at first). Not owned.
    static void SetDefaultTaskSystem(qxTaskSystem* taskSystem);
    static qxTaskSystem* GetDefaultTaskSystem();

    /// Sets every body's applied force and torque to zero; for when auto-clearing is off.
    void ClearForces();

    /// Draws the layers the debug draw's flags ask for: shapes, joints, AABBs, pairs, centres of mass.
    void DrawDebugData();

    /// Reports each fixture whose fat AABB overlaps the box, until the callback returns false.
    /// The callback may destroy bodies (an explosion): they go when the outermost query ends.
    void QueryAABB(qxQueryCallback* callback, const qxAABB& aabb) const;
    /// Reports each fixture the segment from point1 to point2 (m) hits; the callback's return clips the ray.
    void RayCast(qxRayCastCallback* callback, const qxVec2& point1, const qxVec2& point2) const;

    /// The first body of the world's list; follow qxBody::GetNext.
    qxBody* GetBodyList() { return m_bodyList; }
    /// The first body of the world's list; follow qxBody::GetNext.
    const qxBody* GetBodyList() const { return m_bodyList; }
    /// The first joint of the world's list; follow qxJoint::GetNext.
    qxJoint* GetJointList() { return m_jointList; }
    /// The first joint of the world's list; follow qxJoint::GetNext.
    const qxJoint* GetJointList() const { return m_jointList; }
    /// The first contact, touching or not; follow qxContact::GetNext.
    qxContact* GetContactList() { return m_contactManager.m_contactList; }
    /// The first contact, touching or not; follow qxContact::GetNext.
    const qxContact* GetContactList() const { return m_contactManager.m_contactList; }

    /// Whether resting islands may fall asleep; forbidding sleep wakes every body.
    void SetAllowSleeping(bool flag);
    /// Whether resting islands may fall asleep.
    bool GetAllowSleeping() const { return m_allowSleep; }

    /// Whether the solver starts from the previous step's impulses (faster convergence of stacks).
    void SetWarmStarting(bool flag) { m_warmStarting = flag; }
    /// Whether the solver starts from the previous step's impulses.
    bool GetWarmStarting() const { return m_warmStarting; }
    /// How islands solve their contacts: qxSolverMode::sequential (the default) or qxSolverMode::wide.
    void SetSolverMode(qxSolverMode mode) { m_solverMode = mode; }
    /// How islands solve their contacts.
    qxSolverMode GetSolverMode() const { return m_solverMode; }
    /// Whether the time-of-impact pass keeps fast bodies from tunnelling through static ones and bullets.
    void SetContinuousPhysics(bool flag) { m_continuousPhysics = flag; }
    /// Whether the time-of-impact pass runs.
    bool GetContinuousPhysics() const { return m_continuousPhysics; }
    /// Whether each Step resolves only one impact and leaves the rest for the next steps (for debugging).
    void SetSubStepping(bool flag) { m_subStepping = flag; }
    /// Whether each Step resolves only one impact.
    bool GetSubStepping() const { return m_subStepping; }

    /// Whether every step ends by clearing the forces and torques applied to the bodies (on by default).
    void SetAutoClearForces(bool flag)
    {
        if (flag)
        {
            m_flags |= clearForcesFlag;
        }
        else
        {
            m_flags &= ~clearForcesFlag;
        }
    }
    /// Whether every step ends by clearing the applied forces and torques.
    bool GetAutoClearForces() const { return (m_flags & clearForcesFlag) == clearForcesFlag; }

    /// Broad-phase proxies: one per fixture child.
    int32 GetProxyCount() const;
    /// Bodies in the world.
    int32 GetBodyCount() const { return m_bodyCount; }
    /// Joints in the world.
    int32 GetJointCount() const { return m_jointCount; }
    /// Contacts in the world, touching or not.
    int32 GetContactCount() const { return m_contactManager.m_contactCount; }
    /// Height of the broad-phase tree (a leaf alone is 0).
    int32 GetTreeHeight() const;
    /// Largest difference between the heights of two sibling subtrees in the broad-phase tree.
    int32 GetTreeBalance() const;
    /// Sum of all node perimeters over the root's perimeter; lower is a tighter tree.
    float GetTreeQuality() const;

    /// Gravity in m/s², applied to every dynamic body from the next step on.
    /// Ignored for a gravity that is not finite.
    void SetGravity(const qxVec2& gravity);
    /// Gravity in m/s².
    qxVec2 GetGravity() const { return m_gravity; }

    /// True inside Step and inside callbacks, where the world's structure must not change.
    bool IsLocked() const { return (m_flags & lockedFlag) == lockedFlag; }

    /// The broad-phase and contact list, read-only (for statistics and drawing).
    const qxContactManager& GetContactManager() const { return m_contactManager; }
    /// Time of each phase of the last step, in milliseconds.
    const qxProfile& GetProfile() const { return m_profile; }
    /// Whether Step times its phases into the profile (on by default). Off, a step reads no clock and the profile
    /// keeps the timings of the last profiled step.
    void SetProfiling(bool flag) { m_profiling = flag; }
    /// Whether Step times its phases into the profile.
    bool GetProfiling() const { return m_profiling; }

    /// Writes the whole world as source text through qxLog.
    void Dump();

private:
    friend class qxBody;
    friend class qxFixture;
    friend class qxContactManager;
    // World snapshots read and restore the private state.
    friend class qxSnapshotWriter;
    friend class qxSnapshotApplier;

    enum
    {
        newFixtureFlag = 0x0001,
        lockedFlag = 0x0002,
        clearForcesFlag = 0x0004
    };

    /// Holds the world locked while an operation outside Step calls back into user code, so that a listener meets
    /// the same rule as inside a step.
    class CallbackLock
    {
    public:
        explicit CallbackLock(qxWorld* world) : m_world(world) { m_world->m_flags |= lockedFlag; }
        ~CallbackLock() { m_world->m_flags &= ~lockedFlag; }
        CallbackLock(const CallbackLock&) = delete;
        CallbackLock& operator=(const CallbackLock&) = delete;

    private:
        qxWorld* m_world;
    };

    /// Destroys a body or a joint with the world already locked by the caller.
    void DestroyBodyLocked(qxBody* body);
    void DestroyJointLocked(qxJoint* joint);
    /// Destroys, telling the listener, every gear that couples the joint; true if there was one.
    bool DestroyGearsCoupling(const qxJoint* joint);

    /// Bodies whose destruction a query callback asked for, destroyed when the outermost query ends.
    void DeferDestruction(qxBody* body) const;
    void EndQuery() const;

    void Solve(const qxTimeStep& step);
    void BuildIsland(qxIsland& island, qxBody* seed, qxBody** stack, int32 stackSize);
    // The depth-first search of an island (engine/dynamics/internal/qxIslandSearch.h).
    template <typename Sink> static void SearchIslandFrom(qxBody* seed, qxBody** stack, int32 stackSize, Sink& sink);
    // Builds and solves the islands one after the other.
    void SolveIslands(const qxTimeStep& step);
    // Builds every island first, in the same order, then solves them as tasks; what they share is written after.
    void SolveIslandBatch(const qxTimeStep& step);
    // Builds the islands of SolveIslandBatch one by one into the shared arrays, and gives their ranges, how many,
    // their bodies in all, whether every solve leaves the static bodies as they are, and the largest island.
    void BuildIslandsInOrder(const qxIslandArrays& arrays, qxIslandRange* ranges, int32* islandCount,
                             int32* bodyTotal, bool* staticKept, int32* largestIsland);
    // Builds the islands of SolveIslandBatch on workers. Fills the shared arrays and ranges exactly as the build one
    // by one does; false, with nothing done, where it cannot (gear joints, or the contacts not at hand as an array).
    bool BuildIslandsOnWorkers(const qxIslandArrays& arrays, qxIslandRange* ranges, int32* islandCount,
                               int32* bodyTotal, bool* staticKept, int32* largestIsland);
    struct IslandScratch;
    // BuildIsland on a worker, into its scratch.
    void SearchIsland(IslandScratch& scratch, qxBody* seed);
    // The solved bodies' fixture boxes, then the new pairs. The same pass over the bodies (on workers in a large
    // world, the tree edits after it in list order) clears their island flags, resets their impact state for the
    // time-of-impact pass (m_impactStateReset) and, when no user callback can run before the step's end, clears
    // their forces (m_forcesCleared).
    void SynchronizeSolvedBodies();
    // Every body's island flag clear between the phases that set it.
    bool BodyFlagsClear() const;
    // The bodies in list order, for passes over every body that run on workers. Bodies come and go only outside
    // a step, so the array is rebuilt at most once a step, after a body was created or destroyed.
    qxBody* const* BodiesInListOrder();
    // Scratch for each worker of the task system, made on first use.
    qxStackAllocator* GetWorkerAllocators(int32 workerCount);

    // The time-of-impact pass: repeatedly find the earliest impact, move its bodies there, gather the island it
    // touches and solve that over the rest of the step.
    void SolveTOI(const qxTimeStep& step);

    // What the searches of one time-of-impact pass carry from one to the next.
    struct ImpactSearch
    {
        // No user callback can run during the pass, so ordinary contacts may be left out of later searches.
        bool callbackFree;
        // The first search of a fresh step also resets every contact's impact state.
        bool resetContacts;
        // The contacts a later search still needs, in list order; null until the first full walk.
        qxContact** candidates;
        int32 candidateCount;
        int32 candidateCapacity;
        // The head of the contact list when the candidates were collected.
        const qxContact* walkedHead;
    };

    static bool ContactImpactTime(qxContact* contact, float* alpha);
    qxContact* FindEarliestImpact(ImpactSearch& search, float* minAlpha);
    // The first search of a fresh step on workers; false when the list is not at hand as an array.
    bool FindEarliestImpactOnWorkers(ImpactSearch& search, qxContact** minContact, float* minAlpha);
    static bool IsImpactCandidate(const qxContact* contact);
    static void CollectCandidate(ImpactSearch& search, qxContact* contact);
    bool ReachImpact(qxContact* contact, float alpha);
    void CollectImpactIsland(qxIsland& island, qxContact* contact, float alpha);
    void AdvanceSubStep(qxIsland& island, const qxTimeStep& step, qxContact* contact, float alpha);

    void DrawJoint(qxJoint* joint);
    void DrawShape(qxFixture* shape, const qxTransform& xf, const qxColor& color);

    qxBlockAllocator m_blockAllocator;
    qxStackAllocator m_stackAllocator;
    std::unique_ptr<qxStackAllocator[]> m_workerAllocators;
    int32 m_workerAllocatorCount;

    int32 m_flags;

    qxContactManager m_contactManager;

    qxBody* m_bodyList;
    qxJoint* m_jointList;

    int32 m_bodyCount;
    int32 m_jointCount;

    std::vector<qxBody*> m_listedBodies;
    bool m_listedBodiesStale;
    std::vector<qxContact*> m_listedContacts;

    // What one worker gathers while building islands, and its marks of the static bodies it met (by list index).
    struct IslandScratch
    {
        std::vector<qxBody*> bodies;
        std::vector<qxContact*> contacts;
        std::vector<qxJoint*> joints;
        std::vector<int32> statics;
        std::vector<qxBody*> stack;
        std::vector<int32> marks;
    };
    std::vector<IslandScratch> m_islandScratch;

    qxVec2 m_gravity;
    bool m_allowSleep;

    qxDestructionListener* m_destructionListener;
    qxDraw* m_debugDraw;

    /// Inverse of the previous non-zero time step.
    float m_invDt0;

    bool m_warmStarting;
    bool m_continuousPhysics;
    qxSolverMode m_solverMode;
    bool m_subStepping;
    bool m_profiling;

    /// False while a sub-stepped time-of-impact pass is unfinished.
    bool m_stepComplete;

    /// Within a step: the body walks of SynchronizeSolvedBodies already did the work named.
    bool m_impactStateReset;
    bool m_forcesCleared;

    qxProfile m_profile;

    /// Gear joints in the world; only then must destroying a joint look for gears that couple it.
    int32 m_gearCount;

    /// Queries are const to their caller but may be asked to destroy bodies; that is kept here until they end.
    mutable int32 m_queryDepth;
    mutable qxBody** m_deferredBodies;
    mutable int32 m_deferredCount;
    mutable int32 m_deferredCapacity;
};
