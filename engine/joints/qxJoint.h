#pragma once

#include "engine/foundation/qxInputCheck.h"
#include "engine/foundation/qxMath.h"

class qxBody;
class qxJoint;
class qxBlockAllocator;
struct qxSolverData;

/// Stored as a 32-bit integer; the values are part of the dump and the JSON format. The fixed underlying type keeps
/// any stored number a valid value, so the factory can refuse unknown ones.
enum qxJointType : int32
{
    unknownJoint = 0,
    revoluteJoint = 1,
    prismaticJoint = 2,
    distanceJoint = 3,
    pulleyJoint = 4,
    mouseJoint = 5,
    gearJoint = 6,
    wheelJoint = 7,
    weldJoint = 8,
    frictionJoint = 9,
    ropeJoint = 10
};

/// Where a limited joint stands against its limits.
enum qxLimitState
{
    inactiveLimit = 0,
    atLowerLimit = 1,
    atUpperLimit = 2,
    equalLimits = 3
};

/// One entry of a body's joint list: the joint and the body at its other end.
struct qxJointLink
{
    qxBody* other;
    qxJoint* joint;
    qxJointLink* prev;
    qxJointLink* next;
};

/// Base of every joint definition.
struct qxJointDef
{
    qxJointDef()
    {
        type = unknownJoint;
        userData = nullptr;
        bodyA = nullptr;
        bodyB = nullptr;
        collideConnected = false;
    }

    /// The joint kind; set by each kind's definition.
    qxJointType type;
    /// Application data; the engine never reads it.
    void* userData;
    /// The first body.
    qxBody* bodyA;
    /// The second body; must differ from the first.
    qxBody* bodyB;
    /// Whether the two bodies may still collide with each other.
    bool collideConnected;
};

/// The check the world makes before it creates a joint: two different bodies (a gear takes its bodies from its
/// joints instead) and the kind's own check of its numbers. A type that is no joint kind passes: creation refuses it.
bool qxIsValid(const qxJointDef* def);

class qxJoint
{
public:
    /// The joint kind.
    qxJointType GetType() const { return m_type; }
    /// The first body.
    qxBody* GetBodyA() { return m_bodyA; }
    /// The second body.
    qxBody* GetBodyB() { return m_bodyB; }
    /// The first body.
    const qxBody* GetBodyA() const { return m_bodyA; }
    /// The second body.
    const qxBody* GetBodyB() const { return m_bodyB; }
    /// The next joint in the world's list.
    qxJoint* GetNext() { return m_next; }
    /// The next joint in the world's list.
    const qxJoint* GetNext() const { return m_next; }
    /// Application data.
    void* GetUserData() const { return m_userData; }
    /// Application data; the engine never reads it.
    void SetUserData(void* data) { m_userData = data; }
    /// Whether the two bodies may collide with each other.
    bool GetCollideConnected() const { return m_collideConnected; }

    /// Whether both bodies are active.
    bool IsActive() const;

    /// World anchor on body A.
    virtual qxVec2 GetAnchorA() const = 0;
    /// World anchor on body B.
    virtual qxVec2 GetAnchorB() const = 0;
    /// Force on body B from the accumulated impulse.
    virtual qxVec2 GetReactionForce(float invDt) const = 0;
    /// Torque on body B from the accumulated impulse.
    virtual float GetReactionTorque(float invDt) const = 0;

    /// Writes the joint as source text; the world frames it with braces.
    virtual void Dump();

    /// The world's factory. Null for a type outside the known kinds.
    static qxJoint* Create(const qxJointDef* def, qxBlockAllocator* allocator);
    /// Destroys a joint the factory made, returning its memory to the allocator.
    static void Destroy(qxJoint* joint, qxBlockAllocator* allocator);

protected:
    friend class qxWorld;
    friend class qxBody;
    friend class qxIsland;
    friend class qxWideJointSolver;
    friend class qxGearJoint;
    // World snapshots read and restore the private state.
    friend class qxSnapshotWriter;
    friend class qxSnapshotApplier;

    explicit qxJoint(const qxJointDef* def);
    virtual ~qxJoint() {}

    /// Keeps the island-local indices of the joint's bodies, right after its island is built: a static body's own
    /// index is rewritten by every island it joins, so a solve must not read it.
    virtual void RecordIslandIndices();

    virtual void InitVelocityConstraints(const qxSolverData& data) = 0;
    virtual void SolveVelocityConstraints(const qxSolverData& data) = 0;
    /// True when the remaining error is within tolerance.
    virtual bool SolvePositionConstraints(const qxSolverData& data) = 0;

    /// Copy from both bodies, or clear, a kind's solver cache; defined in qxJointSolverBodies.h.
    template <typename Joint> static void CacheSolverBodies(Joint& joint);
    template <typename Joint> static void ClearSolverBodies(Joint& joint);

    /// Effective mass of a point constraint (upper 2x2) coupled with an angle row, for the anchor arms rA and rB.
    static qxMat33 PointAngleMass(const qxVec2& rA, const qxVec2& rB, float mA, float mB, float iA, float iB)
    {
        qxMat33 K;
        K.colX.x = mA + mB + rA.y * rA.y * iA + rB.y * rB.y * iB;
        K.colY.x = -rA.y * rA.x * iA - rB.y * rB.x * iB;
        K.colZ.x = -rA.y * iA - rB.y * iB;
        K.colX.y = K.colY.x;
        K.colY.y = mA + mB + rA.x * rA.x * iA + rB.x * rB.x * iB;
        K.colZ.y = rA.x * iA + rB.x * iB;
        K.colX.z = K.colZ.x;
        K.colY.z = K.colZ.y;
        K.colZ.z = iA + iB;
        return K;
    }

    /// The lines every kind's dump opens with (its definition, both bodies' dump indices, collideConnected) and
    /// the one it closes with.
    void DumpHead(const char* defName) const;
    void DumpTail() const { qxLog("  joints[%d] = m_world->CreateJoint(&jd);\n", m_index); }
    /// A kind's whole dump, driven by its `Describe`; defined in qxJointFields.h.
    template <typename Joint> void DumpDescribed(const Joint& joint) const;
    template <typename Joint> struct DumpLines;

    /// Makes a joint of kind Joint in memory the factory took for it.
    template <typename Joint> static qxJoint* Construct(const qxJointDef* def, void* memory);
    /// What the factory knows of one kind; null for a type that is no joint kind.
    struct Kind;
    static const Kind* FindKind(qxJointType type);
    friend bool qxIsValid(const qxJointDef* def);

    qxJointType m_type;
    qxJoint* m_prev;
    qxJoint* m_next;
    qxJointLink m_linkA;
    qxJointLink m_linkB;
    qxBody* m_bodyA;
    qxBody* m_bodyB;

    /// Set by the world dump.
    int32 m_index;

    /// Set by RecordIslandIndices.
    int32 m_islandIndexA;
    int32 m_islandIndexB;

    bool m_islandFlag;
    bool m_collideConnected;

    void* m_userData;
};
