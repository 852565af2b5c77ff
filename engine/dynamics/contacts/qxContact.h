#pragma once

#include <cmath>

#include "engine/foundation/qxInputCheck.h"
#include "engine/foundation/qxMath.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxShape.h"
#include "engine/dynamics/qxFixture.h"

class qxBody;
class qxContact;
class qxFixture;
class qxWorld;
class qxBlockAllocator;
class qxContactListener;

// Geometric mean: a frictionless fixture makes the pair frictionless.
inline float qxMixFriction(float friction1, float friction2)
{
    return sqrtf(friction1 * friction2);
}

// The bouncier fixture wins.
inline float qxMixRestitution(float restitution1, float restitution2)
{
    return restitution1 > restitution2 ? restitution1 : restitution2;
}

typedef qxContact* qxContactCreateFcn(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                                      qxBlockAllocator* allocator);
typedef void qxContactDestroyFcn(qxContact* contact, qxBlockAllocator* allocator);

// One cell of the shape-kind registry. A non-primary cell swaps the fixtures so that A carries the kind's first shape.
struct qxContactKindEntry
{
    qxContactCreateFcn* create;
    qxContactDestroyFcn* destroy;
    bool primary;
};

// Node of a body's contact list; each contact embeds two.
struct qxContactLink
{
    qxBody* other;
    qxContact* contact;
    qxContactLink* prev;
    qxContactLink* next;
};

// A pair of fixture children whose fat boxes overlap. Made and destroyed only by the contact manager.
class qxContact
{
public:
    enum
    {
        islandFlag = 0x0001,
        touchingFlag = 0x0002,
        enabledFlag = 0x0004,
        filterFlag = 0x0008,
        toiFlag = 0x0020
    };

    // Computes the manifold of the pair from the two body transforms.
    virtual void Evaluate(qxManifold* manifold, const qxTransform& xfA, const qxTransform& xfB) = 0;

    qxManifold* GetManifold() { return &m_manifold; }
    const qxManifold* GetManifold() const { return &m_manifold; }
    void GetWorldManifold(qxWorldManifold* worldManifold) const;

    bool IsTouching() const { return (m_flags & touchingFlag) == touchingFlag; }

    // Only lasts until the next update re-enables the contact: meant for PreSolve.
    void SetEnabled(bool flag)
    {
        if (flag)
        {
            m_flags |= enabledFlag;
        }
        else
        {
            m_flags &= ~enabledFlag;
        }
    }
    bool IsEnabled() const { return (m_flags & enabledFlag) == enabledFlag; }

    qxContact* GetNext() { return m_next; }
    const qxContact* GetNext() const { return m_next; }

    qxFixture* GetFixtureA() { return m_fixtureA; }
    const qxFixture* GetFixtureA() const { return m_fixtureA; }
    int32 GetChildIndexA() const { return m_indexA; }
    qxFixture* GetFixtureB() { return m_fixtureB; }
    const qxFixture* GetFixtureB() const { return m_fixtureB; }
    int32 GetChildIndexB() const { return m_indexB; }

    // Friction not below zero and finite numbers only, as for a fixture; a refused value leaves the old one.
    void SetFriction(float friction)
    {
        if (qxAcceptInput(qxIsFiniteNonNegative(friction)))
        {
            m_friction = friction;
        }
    }
    float GetFriction() const { return m_friction; }
    void ResetFriction() { m_friction = qxMixFriction(m_fixtureA->GetFriction(), m_fixtureB->GetFriction()); }

    void SetRestitution(float restitution)
    {
        if (qxAcceptInput(qxIsFiniteNonNegative(restitution)))
        {
            m_restitution = restitution;
        }
    }
    float GetRestitution() const { return m_restitution; }
    void ResetRestitution()
    {
        m_restitution = qxMixRestitution(m_fixtureA->GetRestitution(), m_fixtureB->GetRestitution());
    }

    // Surface speed along the tangent, for conveyor belts.
    void SetTangentSpeed(float speed)
    {
        if (qxAcceptInput(qxIsInRange(speed)))
        {
            m_tangentSpeed = speed;
        }
    }
    float GetTangentSpeed() const { return m_tangentSpeed; }

    // The body rule and the contact filter are asked again before the next update.
    void FlagForFiltering() { m_flags |= filterFlag; }

    uint32 GetFlags() const { return m_flags; }
    int32 GetToiCount() const { return m_toiCount; }

    // Null for shape pairs that never collide (edge or chain against edge or chain).
    static qxContact* Create(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB,
                             qxBlockAllocator* allocator);
    static void Destroy(qxContact* contact, qxBlockAllocator* allocator);

    // Narrow phase for this step: new manifold, impulses carried by feature, touching events. computed, when not
    // null, is the manifold ComputeManifold gave for the contact's present state (not for a sensor).
    void Update(qxContactListener* listener, const qxManifold* computed = nullptr);

    // The manifold Update would make now, with the impulses carried over; changes nothing, so contacts can do it
    // at the same time. Not for sensors.
    void ComputeManifold(qxManifold* manifold);

    // Takes a manifold from ComputeManifold as Update would, when that needs no event and wakes no body (the contact
    // stays touching or stays apart); otherwise changes nothing and returns false. Only for a world whose listener
    // hears nothing.
    bool ApplyQuietly(const qxManifold& computed);

protected:
    friend class qxContactManager;
    friend class qxNarrowPhase;
    friend class qxWorld;
    friend class qxBody;
    friend class qxFixture;
    friend class qxIsland;
    friend class qxContactSolver;
    // World snapshots read and restore the private state.
    friend class qxSnapshotWriter;
    friend class qxSnapshotApplier;

    static void AddType(qxContactCreateFcn* createFcn, qxContactDestroyFcn* destroyFcn, qxShape::Type typeA,
                        qxShape::Type typeB);
    static void InitializeRegisters();

    static qxContactKindEntry s_registers[qxShape::typeCount][qxShape::typeCount];
    static bool s_initialized;

    qxContact() : m_fixtureA(nullptr), m_fixtureB(nullptr) {}
    qxContact(qxFixture* fixtureA, int32 indexA, qxFixture* fixtureB, int32 indexB);

public:
    virtual ~qxContact() {}

protected:
    uint32 m_flags;

    qxContact* m_prev;
    qxContact* m_next;

    qxContactLink m_linkA;
    qxContactLink m_linkB;

    qxFixture* m_fixtureA;
    qxFixture* m_fixtureB;

    int32 m_indexA;
    int32 m_indexB;

    // Island-local indices of the two bodies, kept when the island is built: a static body's own index is rewritten
    // by every island it joins.
    int32 m_islandIndexA;
    int32 m_islandIndexB;
    // The proxy pair's key in the contact manager's set, from the proxy ids at creation.
    uint64_t m_pairKey;

    qxManifold m_manifold;

    int32 m_toiCount;
    float m_toi;

    float m_friction;
    float m_restitution;

    float m_tangentSpeed;
};
