#pragma once

#include "engine/foundation/qxInputCheck.h"
#include "engine/foundation/qxMath.h"
#include "engine/collision/shapes/qxShape.h"

class qxFixture;
class qxJoint;
class qxContact;
class qxWorld;
class qxShape;
struct qxFixtureDef;
struct qxJointLink;
struct qxContactLink;

/// Stored as a 32-bit integer; the world dump writes the number.
enum qxBodyType
{
    staticBody = 0,
    kinematicBody = 1,
    dynamicBody = 2
};

/// Everything needed to create a body; the world copies it.
struct qxBodyDef
{
    qxBodyDef()
    {
        type = staticBody;
        position.Set(0.0f, 0.0f);
        angle = 0.0f;
        linearVelocity.Set(0.0f, 0.0f);
        angularVelocity = 0.0f;
        linearDamping = 0.0f;
        angularDamping = 0.0f;
        allowSleep = true;
        awake = true;
        fixedRotation = false;
        bullet = false;
        active = true;
        userData = nullptr;
        gravityScale = 1.0f;
    }

    /// Static (never moves), kinematic (moves by its velocity only) or dynamic (moved by forces and contacts).
    qxBodyType type;
    /// World position of the body origin, in metres.
    qxVec2 position;
    /// World angle in radians.
    float angle;
    /// Velocity of the body origin, in m/s.
    qxVec2 linearVelocity;
    /// Angular velocity in rad/s.
    float angularVelocity;
    /// Damping of the linear velocity, in 1/s (0 for none).
    float linearDamping;
    /// Damping of the angular velocity, in 1/s (0 for none).
    float angularDamping;
    /// Whether the body may fall asleep when it comes to rest.
    bool allowSleep;
    /// Whether the body starts awake.
    bool awake;
    /// Whether the body never rotates (infinite rotational inertia).
    bool fixedRotation;
    /// Whether the time-of-impact pass also protects the body against other dynamic bodies (for fast, small bodies).
    bool bullet;
    /// Whether the body starts in the simulation; an inactive one has no contacts.
    bool active;
    /// Application data; the engine never reads it.
    void* userData;
    /// Multiplies the world's gravity for this body.
    float gravityScale;
};

/// True when every number of the definition is finite and its type is a body type.
bool qxIsValid(const qxBodyDef& def);

/// True for mass data SetMassData takes: finite numbers and a mass that is not subnormal (its inverse is a float).
bool qxIsValid(const qxMassData& data);

/// A rigid body: a pose, velocities, mass and the fixtures that give it shape.
class qxBody
{
public:
    enum
    {
        islandFlag = 0x0001,
        awakeFlag = 0x0002,
        allowSleepFlag = 0x0004,
        bulletFlag = 0x0008,
        fixedRotationFlag = 0x0010,
        activeFlag = 0x0020,
        // Asked to be destroyed by a query callback; goes when the query ends.
        destroyPendingFlag = 0x0040
    };

    /// Attaches a fixture made from the definition; its density updates the body's mass.
    /// Null while the world is locked.
    qxFixture* CreateFixture(const qxFixtureDef* def);
    /// Attaches a fixture of the shape with a density in kg/m² and default friction.
    qxFixture* CreateFixture(const qxShape* shape, float density);

    /// Detaches and destroys a fixture, with its contacts; the mass is recomputed.
    /// The fixture must belong to this body. Ignored while the world is locked.
    void DestroyFixture(qxFixture* fixture);

    /// Places the body origin at a position (m) and angle (rad) at once.
    /// Moves the body origin and finds the contacts at the new place before returning. The setters and the apply
    /// operations ignore numbers that are not finite (and assert on them in builds with assertions).
    void SetTransform(const qxVec2& position, float angle);

    /// The body origin's pose.
    const qxTransform& GetTransform() const { return m_transform; }
    /// World position of the body origin, in metres.
    const qxVec2& GetPosition() const { return m_transform.position; }
    /// World angle in radians.
    float GetAngle() const { return m_sweep.angle; }
    /// World position of the centre of mass, in metres.
    const qxVec2& GetWorldCenter() const { return m_sweep.center; }
    /// Centre of mass relative to the body origin, in metres.
    const qxVec2& GetLocalCenter() const { return m_sweep.localCenter; }
    /// The motion over the current step, used by the time-of-impact pass.
    const qxSweep& GetSweep() const { return m_sweep; }

    /// Velocity of the centre of mass in m/s; wakes the body unless it is zero.
    void SetLinearVelocity(const qxVec2& v);
    /// Velocity of the centre of mass, in m/s.
    const qxVec2& GetLinearVelocity() const { return m_linearVelocity; }
    /// Angular velocity in rad/s; wakes the body unless it is zero.
    void SetAngularVelocity(float omega);
    /// Angular velocity in rad/s.
    float GetAngularVelocity() const { return m_angularVelocity; }

    /// Adds a force (N) at a world point (m) until forces are cleared; wakes the body.
    void ApplyForce(const qxVec2& force, const qxVec2& point);
    /// Adds a torque (N·m) until forces are cleared; wakes the body.
    void ApplyTorque(float torque);
    /// Changes the velocity at once by an impulse (N·s) at a world point (m); wakes the body.
    void ApplyLinearImpulse(const qxVec2& impulse, const qxVec2& point);
    /// Changes the angular velocity at once by an angular impulse (kg·m²/s); wakes the body.
    void ApplyAngularImpulse(float impulse);

    /// The force accumulated for the next step, in newtons.
    const qxVec2& GetForce() const { return m_force; }
    /// The torque accumulated for the next step, in N·m.
    float GetTorque() const { return m_torque; }

    /// Mass in kilograms.
    float GetMass() const { return m_mass; }
    /// Rotational inertia about the body origin, in kg·m².
    float GetInertia() const { return m_inertia + m_mass * qxDot(m_sweep.localCenter, m_sweep.localCenter); }
    /// Mass (kg), centre (m, local) and inertia about the origin (kg·m²).
    void GetMassData(qxMassData* data) const;
    /// Overrides the mass the fixtures give.
    /// The inertia is taken about the body origin and should exceed mass * |center|^2; otherwise the body gets no
    /// rotational inertia. Ignored while locked, for bodies that are not dynamic, and for data that is not finite or
    /// whose mass is too small for its inverse to be a float.
    void SetMassData(const qxMassData* data);
    /// Recomputes the mass from the fixtures' densities.
    void ResetMassData();

    /// A point given relative to the body origin, in world coordinates.
    qxVec2 GetWorldPoint(const qxVec2& localPoint) const { return qxMul(m_transform, localPoint); }
    /// A direction given in the body's frame, rotated into the world's.
    qxVec2 GetWorldVector(const qxVec2& localVector) const { return qxMul(m_transform.rotation, localVector); }
    /// A world point relative to the body origin.
    qxVec2 GetLocalPoint(const qxVec2& worldPoint) const { return qxMulT(m_transform, worldPoint); }
    /// A world direction in the body's frame.
    qxVec2 GetLocalVector(const qxVec2& worldVector) const { return qxMulT(m_transform.rotation, worldVector); }
    /// Velocity (m/s) of the body's material at a world point.
    qxVec2 GetLinearVelocityFromWorldPoint(const qxVec2& worldPoint) const
    {
        return m_linearVelocity + qxCross(m_angularVelocity, worldPoint - m_sweep.center);
    }
    /// Velocity (m/s) of the body's material at a point given in the body's frame.
    qxVec2 GetLinearVelocityFromLocalPoint(const qxVec2& localPoint) const
    {
        return GetLinearVelocityFromWorldPoint(GetWorldPoint(localPoint));
    }

    /// Linear damping in 1/s.
    float GetLinearDamping() const { return m_linearDamping; }
    /// Linear damping in 1/s; ignored when not finite or below zero.
    void SetLinearDamping(float damping) { qxAssignDamping(m_linearDamping, damping); }
    /// Angular damping in 1/s.
    float GetAngularDamping() const { return m_angularDamping; }
    /// Angular damping in 1/s; ignored when not finite or below zero.
    void SetAngularDamping(float damping) { qxAssignDamping(m_angularDamping, damping); }
    /// Multiplier on the world's gravity.
    float GetGravityScale() const { return m_gravityScale; }
    /// Multiplier on the world's gravity; ignored when not finite or beyond the working range.
    void SetGravityScale(float scale) { qxAssignInRange(m_gravityScale, scale); }

    /// Changes the body to static, kinematic or dynamic; its mass and contacts follow.
    /// Ignored while the world is locked or when the type does not change. The world stays locked while the
    /// contacts it destroys are reported.
    void SetType(qxBodyType type);
    /// Static, kinematic or dynamic.
    qxBodyType GetType() const { return m_type; }

    /// Whether the time-of-impact pass also guards the body against other dynamic bodies.
    void SetBullet(bool flag)
    {
        if (flag)
        {
            m_flags |= bulletFlag;
        }
        else
        {
            m_flags &= ~bulletFlag;
        }
    }
    /// Whether the body is treated as a bullet.
    bool IsBullet() const { return (m_flags & bulletFlag) == bulletFlag; }

    /// Whether the body may sleep; forbidding it wakes the body.
    void SetSleepingAllowed(bool flag)
    {
        if (flag)
        {
            m_flags |= allowSleepFlag;
        }
        else
        {
            m_flags &= ~allowSleepFlag;
            SetAwake(true);
        }
    }
    /// Whether the body may sleep.
    bool IsSleepingAllowed() const { return (m_flags & allowSleepFlag) == allowSleepFlag; }

    /// Wakes the body, or puts it to sleep with its velocities and forces cleared.
    void SetAwake(bool flag)
    {
        if (flag)
        {
            if ((m_flags & awakeFlag) == 0)
            {
                m_flags |= awakeFlag;
                m_sleepTime = 0.0f;
            }
        }
        else
        {
            m_flags &= ~awakeFlag;
            m_sleepTime = 0.0f;
            m_linearVelocity.SetZero();
            m_angularVelocity = 0.0f;
            m_force.SetZero();
            m_torque = 0.0f;
        }
    }
    /// Whether the body is simulated this step.
    bool IsAwake() const { return (m_flags & awakeFlag) == awakeFlag; }

    /// Takes the body in or out of the simulation.
    /// Ignored while the world is locked. An inactive body has no proxies and no contacts; its joints stay.
    void SetActive(bool flag);
    /// Whether the body takes part in the simulation.
    bool IsActive() const { return (m_flags & activeFlag) == activeFlag; }

    /// Whether the body never rotates.
    bool IsFixedRotation() const { return (m_flags & fixedRotationFlag) == fixedRotationFlag; }

    /// The first fixture; follow qxFixture::GetNext.
    qxFixture* GetFixtureList() { return m_fixtureList; }
    /// The first fixture; follow qxFixture::GetNext.
    const qxFixture* GetFixtureList() const { return m_fixtureList; }
    /// Fixtures on the body.
    int32 GetFixtureCount() const { return m_fixtureCount; }
    /// The first link to a joint of this body.
    qxJointLink* GetJointList() { return m_jointList; }
    /// The first link to a joint of this body.
    const qxJointLink* GetJointList() const { return m_jointList; }
    /// The first link to a contact of this body.
    qxContactLink* GetContactList() { return m_contactList; }
    /// The first link to a contact of this body.
    const qxContactLink* GetContactList() const { return m_contactList; }

    /// The next body in the world's list.
    qxBody* GetNext() { return m_next; }
    /// The next body in the world's list.
    const qxBody* GetNext() const { return m_next; }

    /// Application data.
    void* GetUserData() const { return m_userData; }
    /// Application data; the engine never reads it.
    void SetUserData(void* data) { m_userData = data; }

    /// The world that owns the body.
    qxWorld* GetWorld() { return m_world; }
    /// The world that owns the body.
    const qxWorld* GetWorld() const { return m_world; }

    /// False when neither body is dynamic or a joint between them forbids collision.
    bool ShouldCollide(const qxBody* other) const;

    /// Updates the broad-phase with the box swept from the start to the end of the step.
    void SynchronizeFixtures();
    // SynchronizeFixtures in two halves (see qxFixture::ComputeProxyBoxes); the first gives the displacement the
    // second needs and whether any proxy must move at all.
    bool ComputeFixtureBoxes(qxVec2* displacement);
    void MoveFixtureProxies(const qxVec2& displacement);
    // The transform at the start of the step.
    qxTransform GetStartTransform() const;
    // Whether the proxies' end boxes are their boxes at xf1, and from now on at xf2.
    bool HoldSyncBoxes(const qxTransform& xf1, const qxTransform& xf2);

    void SynchronizeTransform()
    {
        m_transform.rotation.SetAngle(m_sweep.angle);
        m_transform.position = m_sweep.center - qxMul(m_transform.rotation, m_sweep.localCenter);
    }

    // Keeps the current rotation as the rotation of the start of the step (the angle becomes angle0).
    void KeepStartRotation()
    {
        m_rotation0 = m_transform.rotation;
        m_rotation0Angle = m_sweep.angle;
    }

    /// Moves the body back to the fraction alpha of the step (time of impact).
    void Advance(float alpha)
    {
        m_sweep.Advance(alpha);
        m_sweep.center = m_sweep.center0;
        m_sweep.angle = m_sweep.angle0;
        SynchronizeTransform();
    }

    /// Writes this body and its fixtures as source text; the index is m_islandIndex.
    void Dump();

private:
    friend class qxWorld;
    friend class qxIsland;
    friend class qxContactManager;
    friend class qxContact;
    friend class qxContactSolver;
    friend class qxFixture;
    friend class qxJoint;
    friend class qxRevoluteJoint;
    friend class qxPrismaticJoint;
    friend class qxDistanceJoint;
    friend class qxPulleyJoint;
    friend class qxMouseJoint;
    friend class qxGearJoint;
    friend class qxWheelJoint;
    friend class qxWeldJoint;
    friend class qxFrictionJoint;
    friend class qxRopeJoint;
    // World snapshots read and restore the private state.
    friend class qxSnapshotWriter;
    friend class qxSnapshotApplier;

    qxBody(const qxBodyDef* def, qxWorld* world);
    ~qxBody() {}

    qxBodyType m_type;
    uint16 m_flags;
    int32 m_islandIndex;
    // Place in the world's list, kept by qxWorld::BodiesInListOrder while the list stands.
    int32 m_listIndex;

    // m_transform.rotation is always the rotation of m_sweep.angle.
    qxTransform m_transform;
    qxSweep m_sweep;

    // The rotation of the angle m_rotation0Angle, which is m_sweep.angle0 from the solve's start on: the fixture
    // sync reuses it instead of computing the start rotation again. A time of impact moves angle0 away from it.
    qxRot m_rotation0;
    float m_rotation0Angle;

    // The end transform of the last fixture sync; every proxy's endBox is its box there while m_syncBoxesHeld.
    qxTransform m_syncTransform;
    bool m_syncBoxesHeld;

    qxVec2 m_linearVelocity;
    float m_angularVelocity;

    qxVec2 m_force;
    float m_torque;

    qxWorld* m_world;
    qxBody* m_prev;
    qxBody* m_next;

    qxFixture* m_fixtureList;
    int32 m_fixtureCount;

    qxJointLink* m_jointList;
    qxContactLink* m_contactList;

    float m_mass, m_invMass;
    float m_inertia, m_invInertia;

    float m_linearDamping;
    float m_angularDamping;
    float m_gravityScale;

    float m_sleepTime;

    void* m_userData;
};

/// Wakes the two bodies a joint or a contact connects.
inline void qxWakeBodies(qxBody* bodyA, qxBody* bodyB)
{
    bodyA->SetAwake(true);
    bodyB->SetAwake(true);
}
