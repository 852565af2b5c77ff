#ifndef QX_WORLD_H
#define QX_WORLD_H

#include "engine/foundation/qxMath.h"
#include "engine/foundation/qxBlockAllocator.h"
#include "engine/foundation/qxStackAllocator.h"
#include "engine/dynamics/qxContactManager.h"
#include "engine/dynamics/qxWorldCallbacks.h"
#include "engine/dynamics/qxTimeStep.h"

struct qxAABB;
struct qxBodyDef;
struct qxColor;
struct qxJointDef;
class qxBody;
class qxDraw;
class qxFixture;
class qxJoint;
class qxShape;

// Owns every body, fixture, joint and contact of a simulation and advances it.
class qxWorld
{
public:
    explicit qxWorld(const qxVec2& gravity);
    ~qxWorld();

    void SetDestructionListener(qxDestructionListener* listener);
    void SetContactFilter(qxContactFilter* filter);
    void SetContactListener(qxContactListener* listener);
    void SetDebugDraw(qxDraw* debugDraw);

    // Null while the world is locked, and for a definition with a number that is not finite (which asserts in
    // builds with assertions).
    qxBody* CreateBody(const qxBodyDef* def);
    // Ignored while locked. Tells the destruction listener about each joint (a gear before the joints it couples),
    // then each fixture; the world stays locked meanwhile, so the listener cannot change its structure. Asked from a
    // query callback, the body goes when the outermost query ends.
    void DestroyBody(qxBody* body);

    // Null while the world is locked, for an unknown joint type, and for a definition that fails its check (null or
    // identical bodies, numbers that are not finite; this asserts in builds with assertions).
    qxJoint* CreateJoint(const qxJointDef* def);
    // Ignored while locked. Wakes both bodies. Gears that couple the joint go first, each told to the destruction
    // listener.
    void DestroyJoint(qxJoint* joint);

    // Returns at once while the world is locked (called from a callback) and for a time step that is not finite or
    // is subnormal (which asserts in builds with assertions).
    void Step(float timeStep, int32 velocityIterations, int32 positionIterations);

    void ClearForces();

    void DrawDebugData();

    // The callback may destroy bodies (an explosion): they go when the outermost query ends.
    void QueryAABB(qxQueryCallback* callback, const qxAABB& aabb) const;
    void RayCast(qxRayCastCallback* callback, const qxVec2& point1, const qxVec2& point2) const;

    qxBody* GetBodyList() { return m_bodyList; }
    const qxBody* GetBodyList() const { return m_bodyList; }
    qxJoint* GetJointList() { return m_jointList; }
    const qxJoint* GetJointList() const { return m_jointList; }
    qxContact* GetContactList() { return m_contactManager.m_contactList; }
    const qxContact* GetContactList() const { return m_contactManager.m_contactList; }

    // Forbidding sleep wakes every body.
    void SetAllowSleeping(bool flag);
    bool GetAllowSleeping() const { return m_allowSleep; }

    void SetWarmStarting(bool flag) { m_warmStarting = flag; }
    bool GetWarmStarting() const { return m_warmStarting; }
    void SetContinuousPhysics(bool flag) { m_continuousPhysics = flag; }
    bool GetContinuousPhysics() const { return m_continuousPhysics; }
    void SetSubStepping(bool flag) { m_subStepping = flag; }
    bool GetSubStepping() const { return m_subStepping; }

    // Whether every step ends by clearing the forces and torques applied to the bodies (on by default).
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
    bool GetAutoClearForces() const { return (m_flags & clearForcesFlag) == clearForcesFlag; }

    int32 GetProxyCount() const;
    int32 GetBodyCount() const { return m_bodyCount; }
    int32 GetJointCount() const { return m_jointCount; }
    int32 GetContactCount() const { return m_contactManager.m_contactCount; }
    int32 GetTreeHeight() const;
    int32 GetTreeBalance() const;
    float GetTreeQuality() const;

    // Ignored for a gravity that is not finite.
    void SetGravity(const qxVec2& gravity);
    qxVec2 GetGravity() const { return m_gravity; }

    bool IsLocked() const { return (m_flags & lockedFlag) == lockedFlag; }

    const qxContactManager& GetContactManager() const { return m_contactManager; }
    const qxProfile& GetProfile() const { return m_profile; }

    // Writes the whole world as source text through qxLog.
    void Dump();

private:
    friend class qxBody;
    friend class qxFixture;
    friend class qxContactManager;

    enum
    {
        newFixtureFlag = 0x0001,
        lockedFlag = 0x0002,
        clearForcesFlag = 0x0004
    };

    // Holds the world locked while an operation outside Step calls back into user code, so that a listener meets
    // the same rule as inside a step.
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

    // Destroys a body or a joint with the world already locked by the caller.
    void DestroyBodyLocked(qxBody* body);
    void DestroyJointLocked(qxJoint* joint);
    // Destroys, telling the listener, every gear that couples the joint; true if there was one.
    bool DestroyGearsCoupling(const qxJoint* joint);

    // Bodies whose destruction a query callback asked for, destroyed when the outermost query ends.
    void DeferDestruction(qxBody* body) const;
    void EndQuery() const;

    void Solve(const qxTimeStep& step);
    void SolveTOI(const qxTimeStep& step);

    void DrawJoint(qxJoint* joint);
    void DrawShape(qxFixture* shape, const qxTransform& xf, const qxColor& color);

    qxBlockAllocator m_blockAllocator;
    qxStackAllocator m_stackAllocator;

    int32 m_flags;

    qxContactManager m_contactManager;

    qxBody* m_bodyList;
    qxJoint* m_jointList;

    int32 m_bodyCount;
    int32 m_jointCount;

    qxVec2 m_gravity;
    bool m_allowSleep;

    qxDestructionListener* m_destructionListener;
    qxDraw* m_debugDraw;

    // Inverse of the previous non-zero time step.
    float m_invDt0;

    bool m_warmStarting;
    bool m_continuousPhysics;
    bool m_subStepping;

    // False while a sub-stepped time-of-impact pass is unfinished.
    bool m_stepComplete;

    qxProfile m_profile;

    // Gear joints in the world; only then must destroying a joint look for gears that couple it.
    int32 m_gearCount;

    // Queries are const to their caller but may be asked to destroy bodies; that is kept here until they end.
    mutable int32 m_queryDepth;
    mutable qxBody** m_deferredBodies;
    mutable int32 m_deferredCount;
    mutable int32 m_deferredCapacity;
};

#endif
