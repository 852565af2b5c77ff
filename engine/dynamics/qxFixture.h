#pragma once

#include <cassert>

#include "engine/dynamics/qxBody.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/collision/qxCollision.h"
#include "engine/collision/shapes/qxShape.h"

class qxBlockAllocator;
class qxBroadPhase;
class qxFixture;

/// Which fixtures collide: A and B collide when A's category is in B's mask and B's in A's.
/// Collision filtering data. Equal non-zero groups decide alone: positive always collide, negative never.
struct qxFilter
{
    qxFilter()
    {
        categoryBits = 0x0001;
        maskBits = 0xFFFF;
        groupIndex = 0;
    }

    /// The categories this fixture belongs to, one bit each.
    uint16 categoryBits;
    /// The categories this fixture collides with.
    uint16 maskBits;
    /// Non-zero: fixtures of the same group always (positive) or never (negative) collide.
    int16 groupIndex;
};

/// Everything needed to create a fixture; the body copies it.
struct qxFixtureDef
{
    qxFixtureDef()
    {
        shape = nullptr;
        userData = nullptr;
        friction = 0.2f;
        restitution = 0.0f;
        density = 0.0f;
        isSensor = false;
    }

    /// The shape, in the body's frame.
    /// Cloned by the fixture; the caller keeps ownership of this one.
    const qxShape* shape;
    /// Application data; the engine never reads it.
    void* userData;
    /// Coulomb friction coefficient, usually in [0, 1]; a pair mixes theirs as sqrt(a * b).
    float friction;
    /// Bounciness in [0, 1]; a pair takes the larger one.
    float restitution;
    /// Mass per area in kg/m²; zero leaves the fixture massless.
    float density;
    /// A sensor reports contacts but never pushes back.
    bool isSensor;
    /// Collision filtering data.
    qxFilter filter;
};

/// True when the definition has a valid shape (qxIsValid on shapes), material numbers in the working range with a
/// friction not below zero, and a density qxIsUsableDensity accepts.
bool qxIsValid(const qxFixtureDef& def);

/// True when the density is in the working range, not below zero, and gives the shape either no mass or a mass of
/// at least qx_minBodyMass with finite mass properties.
bool qxIsUsableDensity(const qxShape& shape, float density);

/// A shape child's place in the broad-phase.
/// One broad-phase proxy per shape child; its address is the proxy's user data.
struct qxFixtureProxy
{
    qxAABB aabb;
    // The box at the end transform of the last sync: the next sync's start box while the body has not moved since.
    qxAABB endBox;
    qxFixture* fixture;
    int32 childIndex;
    int32 proxyId;
};

/// A shape attached to a body, with its material and filter.
class qxFixture
{
public:
    /// The kind of the shape.
    qxShape::Type GetType() const { return m_shape->GetType(); }
    /// The fixture's own copy of the shape, in the body's frame.
    qxShape* GetShape() { return m_shape; }
    /// The fixture's own copy of the shape, in the body's frame.
    const qxShape* GetShape() const { return m_shape; }

    /// Turns the fixture into a sensor or back.
    /// Wakes the body when the switch changes; existing contacts read it anew at their next update.
    void SetSensor(bool sensor);
    /// Whether the fixture only detects contacts.
    bool IsSensor() const { return m_isSensor; }

    /// Replaces the collision filter.
    /// Existing contacts of this fixture are filtered again at the next collision pass.
    void SetFilterData(const qxFilter& filter);
    /// The collision filter.
    const qxFilter& GetFilterData() const { return m_filter; }
    /// Makes existing contacts ask the filter again, after the filtering rule itself changed.
    void Refilter();

    /// The body the fixture is attached to.
    qxBody* GetBody() { return m_body; }
    /// The body the fixture is attached to.
    const qxBody* GetBody() const { return m_body; }
    /// The body's next fixture.
    qxFixture* GetNext() { return m_next; }
    /// The body's next fixture.
    const qxFixture* GetNext() const { return m_next; }

    /// Application data.
    void* GetUserData() const { return m_userData; }
    /// Application data; the engine never reads it.
    void SetUserData(void* data) { m_userData = data; }

    /// Whether a world point (m) lies inside the shape.
    bool TestPoint(const qxVec2& p) const { return m_shape->TestPoint(m_body->GetTransform(), p); }
    /// Casts a ray against one child of the shape, in world coordinates.
    bool RayCast(qxRayCastOutput* output, const qxRayCastInput& input, int32 childIndex) const
    {
        return m_shape->RayCast(output, input, m_body->GetTransform(), childIndex);
    }
    /// Mass, centre and inertia this fixture alone contributes.
    void GetMassData(qxMassData* massData) const { m_shape->ComputeMass(massData, m_density); }

    /// Density in kg/m².
    /// Changing the density does not recompute the body's mass: call ResetMassData for that. The three material
    /// setters ignore a number that is not finite or lies beyond the working range; the density is also ignored
    /// below zero or when it would give this fixture a positive mass below qx_minBodyMass.
    void SetDensity(float density);
    /// Density in kg/m².
    float GetDensity() const { return m_density; }
    /// Friction coefficient.
    float GetFriction() const { return m_friction; }
    /// Friction coefficient; existing contacts keep their mixed value.
    /// Ignored below zero too: friction is mixed by a square root.
    void SetFriction(float friction)
    {
        if (qxAcceptInput(qxIsInRange(friction) && friction >= 0.0f))
        {
            m_friction = friction;
        }
    }
    /// Restitution in [0, 1].
    float GetRestitution() const { return m_restitution; }
    /// Restitution in [0, 1]; existing contacts keep their mixed value.
    void SetRestitution(float restitution) { qxAssignInRange(m_restitution, restitution); }

    /// The fat box the broad-phase holds for a child, as last synchronised.
    const qxAABB& GetAABB(int32 childIndex) const
    {
        assert(0 <= childIndex && childIndex < m_proxyCount);
        return m_proxies[childIndex].aabb;
    }
    /// Broad-phase proxies: one per shape child while the body is active, none otherwise.
    int32 GetProxyCount() const { return m_proxyCount; }
    /// The broad-phase proxies.
    const qxFixtureProxy* GetProxies() const { return m_proxies; }

    /// Writes the fixture block of the world dump.
    void Dump(int32 bodyIndex);

private:
    friend class qxBody;
    friend class qxWorld;
    friend class qxContact;
    friend class qxContactManager;
    // World snapshots read and restore the private state.
    friend class qxSnapshotWriter;
    friend class qxSnapshotApplier;

    qxFixture();

    void Create(qxBlockAllocator* allocator, qxBody* body, const qxFixtureDef* def);
    void Destroy(qxBlockAllocator* allocator);

    void CreateProxies(qxBroadPhase* broadPhase, const qxTransform& xf);
    void DestroyProxies(qxBroadPhase* broadPhase);

    // startHeld: xf1 is the xf2 of the last sync, so the proxies' end boxes are their start boxes.
    void Synchronize(qxBroadPhase* broadPhase, const qxTransform& xf1, const qxTransform& xf2, bool startHeld);
    // Synchronize in two halves, for many bodies at once: the first only writes the proxies' boxes and reads the
    // broad-phase (true if a box left its fat box); the second moves those proxies.
    bool ComputeProxyBoxes(const qxBroadPhase& broadPhase, const qxTransform& xf1, const qxTransform& xf2,
                           bool startHeld);
    void MoveProxies(qxBroadPhase* broadPhase, const qxVec2& displacement);
    // The box that covers the proxy's motion from xf1 to xf2.
    void ComputeProxyBox(qxFixtureProxy* proxy, const qxTransform& xf1, const qxTransform& xf2, bool startHeld) const;

    float m_density;

    qxFixture* m_next;
    qxBody* m_body;

    qxShape* m_shape;

    float m_friction;
    float m_restitution;

    qxFixtureProxy* m_proxies;
    int32 m_proxyCount;

    qxFilter m_filter;

    bool m_isSensor;

    void* m_userData;
};
