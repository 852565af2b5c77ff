#ifndef QX_BODY_H
#define QX_BODY_H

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

// Stored as a 32-bit integer; the world dump writes the number.
enum qxBodyType
{
    staticBody = 0,
    kinematicBody = 1,
    dynamicBody = 2
};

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

    qxBodyType type;
    qxVec2 position;
    float angle;
    qxVec2 linearVelocity;
    float angularVelocity;
    float linearDamping;
    float angularDamping;
    bool allowSleep;
    bool awake;
    bool fixedRotation;
    bool bullet;
    bool active;
    void* userData;
    float gravityScale;
};

// True when every number of the definition is finite and its type is a body type.
bool qxIsValid(const qxBodyDef& def);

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

    // Null while the world is locked.
    qxFixture* CreateFixture(const qxFixtureDef* def);
    qxFixture* CreateFixture(const qxShape* shape, float density);

    // The fixture must belong to this body. Ignored while the world is locked.
    void DestroyFixture(qxFixture* fixture);

    // Moves the body origin and finds the contacts at the new place before returning. The setters and the apply
    // operations ignore numbers that are not finite (and assert on them in builds with assertions).
    void SetTransform(const qxVec2& position, float angle);

    const qxTransform& GetTransform() const { return m_transform; }
    const qxVec2& GetPosition() const { return m_transform.position; }
    float GetAngle() const { return m_sweep.angle; }
    const qxVec2& GetWorldCenter() const { return m_sweep.center; }
    const qxVec2& GetLocalCenter() const { return m_sweep.localCenter; }
    const qxSweep& GetSweep() const { return m_sweep; }

    void SetLinearVelocity(const qxVec2& v);
    const qxVec2& GetLinearVelocity() const { return m_linearVelocity; }
    void SetAngularVelocity(float omega);
    float GetAngularVelocity() const { return m_angularVelocity; }

    void ApplyForce(const qxVec2& force, const qxVec2& point);
    void ApplyTorque(float torque);
    void ApplyLinearImpulse(const qxVec2& impulse, const qxVec2& point);
    void ApplyAngularImpulse(float impulse);

    const qxVec2& GetForce() const { return m_force; }
    float GetTorque() const { return m_torque; }

    float GetMass() const { return m_mass; }
    // Rotational inertia about the body origin.
    float GetInertia() const { return m_inertia + m_mass * qxDot(m_sweep.localCenter, m_sweep.localCenter); }
    void GetMassData(qxMassData* data) const;
    // The inertia is taken about the body origin and should exceed mass * |center|^2; otherwise the body gets no
    // rotational inertia. Ignored while locked, for bodies that are not dynamic, and for data that is not finite or
    // whose mass is too small for its inverse to be a float.
    void SetMassData(const qxMassData* data);
    void ResetMassData();

    qxVec2 GetWorldPoint(const qxVec2& localPoint) const { return qxMul(m_transform, localPoint); }
    qxVec2 GetWorldVector(const qxVec2& localVector) const { return qxMul(m_transform.rotation, localVector); }
    qxVec2 GetLocalPoint(const qxVec2& worldPoint) const { return qxMulT(m_transform, worldPoint); }
    qxVec2 GetLocalVector(const qxVec2& worldVector) const { return qxMulT(m_transform.rotation, worldVector); }
    qxVec2 GetLinearVelocityFromWorldPoint(const qxVec2& worldPoint) const
    {
        return m_linearVelocity + qxCross(m_angularVelocity, worldPoint - m_sweep.center);
    }
    qxVec2 GetLinearVelocityFromLocalPoint(const qxVec2& localPoint) const
    {
        return GetLinearVelocityFromWorldPoint(GetWorldPoint(localPoint));
    }

    float GetLinearDamping() const { return m_linearDamping; }
    void SetLinearDamping(float damping) { qxAssignValid(m_linearDamping, damping); }
    float GetAngularDamping() const { return m_angularDamping; }
    void SetAngularDamping(float damping) { qxAssignValid(m_angularDamping, damping); }
    float GetGravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale) { qxAssignValid(m_gravityScale, scale); }

    // Ignored while the world is locked or when the type does not change. The world stays locked while the
    // contacts it destroys are reported.
    void SetType(qxBodyType type);
    qxBodyType GetType() const { return m_type; }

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
    bool IsBullet() const { return (m_flags & bulletFlag) == bulletFlag; }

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
    bool IsSleepingAllowed() const { return (m_flags & allowSleepFlag) == allowSleepFlag; }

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
    bool IsAwake() const { return (m_flags & awakeFlag) == awakeFlag; }

    // Ignored while the world is locked. An inactive body has no proxies and no contacts; its joints stay.
    void SetActive(bool flag);
    bool IsActive() const { return (m_flags & activeFlag) == activeFlag; }

    bool IsFixedRotation() const { return (m_flags & fixedRotationFlag) == fixedRotationFlag; }

    qxFixture* GetFixtureList() { return m_fixtureList; }
    const qxFixture* GetFixtureList() const { return m_fixtureList; }
    int32 GetFixtureCount() const { return m_fixtureCount; }
    qxJointLink* GetJointList() { return m_jointList; }
    const qxJointLink* GetJointList() const { return m_jointList; }
    qxContactLink* GetContactList() { return m_contactList; }
    const qxContactLink* GetContactList() const { return m_contactList; }

    qxBody* GetNext() { return m_next; }
    const qxBody* GetNext() const { return m_next; }

    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }

    qxWorld* GetWorld() { return m_world; }
    const qxWorld* GetWorld() const { return m_world; }

    // False when neither body is dynamic or a joint between them forbids collision.
    bool ShouldCollide(const qxBody* other) const;

    // Updates the broad-phase with the box swept from the start to the end of the step.
    void SynchronizeFixtures();

    void SynchronizeTransform()
    {
        m_transform.rotation.SetAngle(m_sweep.angle);
        m_transform.position = m_sweep.center - qxMul(m_transform.rotation, m_sweep.localCenter);
    }

    // Moves the body back to the fraction alpha of the step (time of impact).
    void Advance(float alpha)
    {
        m_sweep.Advance(alpha);
        m_sweep.center = m_sweep.center0;
        m_sweep.angle = m_sweep.angle0;
        SynchronizeTransform();
    }

    // Writes this body and its fixtures as source text; the index is m_islandIndex.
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

    qxBody(const qxBodyDef* def, qxWorld* world);
    ~qxBody() {}

    qxBodyType m_type;
    uint16 m_flags;
    int32 m_islandIndex;

    qxTransform m_transform;
    qxSweep m_sweep;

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

#endif
