#include "engine/joints/qxJoint.h"

#include "engine/dynamics/qxBody.h"
#include "engine/foundation/qxBlockAllocator.h"
#include "engine/joints/qxJointKinds.h"

#include <new>
#include <type_traits>

// Filled from the kind list, so that adding a kind to the list is all the factory needs.
struct qxJoint::Kind
{
    int32 size = 0;
    bool bodiesFromJoints = false;
    bool (*isValid)(const qxJointDef* def) = nullptr;
    qxJoint* (*construct)(const qxJointDef* def, void* memory) = nullptr;
};

namespace
{
template <typename Joint> bool IsValidDef(const qxJointDef* def)
{
    return qxIsValid(*static_cast<const typename Joint::Def*>(def));
}
} // namespace

template <typename Joint> qxJoint* qxJoint::Construct(const qxJointDef* def, void* memory)
{
    return new (memory) Joint(static_cast<const typename Joint::Def*>(def));
}

const qxJoint::Kind* qxJoint::FindKind(qxJointType type)
{
    const int32 slots = ropeJoint + 1;
    struct Table
    {
        Kind kinds[slots];
    };
    static const Table table = []
    {
        Table t;
        qxJointKinds::ForEach(
            [&t](auto* tag)
            {
                using Joint = std::remove_pointer_t<decltype(tag)>;
                Kind& kind = t.kinds[Joint::s_kind.type];
                kind.size = int32(sizeof(Joint));
                kind.bodiesFromJoints = Joint::s_kind.bodiesFromJoints;
                kind.isValid = &IsValidDef<Joint>;
                kind.construct = &Construct<Joint>;
            });
        return t;
    }();
    if (type < 0 || type >= slots || table.kinds[type].construct == nullptr)
    {
        return nullptr;
    }
    return &table.kinds[type];
}

bool qxIsValid(const qxJointDef* def)
{
    const qxJoint::Kind* kind = qxJoint::FindKind(def->type);
    if (kind == nullptr)
    {
        return true;
    }

    // A joint on one body would be linked twice into its list and destroyed twice with it.
    if (kind->bodiesFromJoints == false && (def->bodyA == nullptr || def->bodyB == nullptr || def->bodyA == def->bodyB))
    {
        return false;
    }
    return kind->isValid(def);
}

qxJoint* qxJoint::Create(const qxJointDef* def, qxBlockAllocator* allocator)
{
    const qxJoint::Kind* kind = qxJoint::FindKind(def->type);
    if (kind == nullptr)
    {
        return nullptr;
    }
    return kind->construct(def, allocator->Allocate(kind->size));
}

void qxJoint::Destroy(qxJoint* joint, qxBlockAllocator* allocator)
{
    const Kind* kind = FindKind(joint->m_type);
    joint->~qxJoint();
    // A record of no known kind was never taken from the allocator.
    if (kind != nullptr)
    {
        allocator->Free(joint, kind->size);
    }
}

// Reads the body pointers without following them, so a gear definition with null bodies can pass
// through here.
qxJoint::qxJoint(const qxJointDef* def)
{
    m_type = def->type;
    m_prev = nullptr;
    m_next = nullptr;
    m_bodyA = def->bodyA;
    m_bodyB = def->bodyB;
    m_index = 0;
    m_collideConnected = def->collideConnected;
    m_islandFlag = false;
    m_islandIndexA = 0;
    m_islandIndexB = 0;
    m_userData = def->userData;

    // Both list entries live inside the joint and need no allocation of their own. Null pointers
    // mark them as not yet linked.
    m_linkA.joint = nullptr;
    m_linkA.other = nullptr;
    m_linkA.prev = nullptr;
    m_linkA.next = nullptr;

    m_linkB.joint = nullptr;
    m_linkB.other = nullptr;
    m_linkB.prev = nullptr;
    m_linkB.next = nullptr;
}

bool qxJoint::IsActive() const
{
    return m_bodyA->IsActive() && m_bodyB->IsActive();
}

void qxJoint::DumpHead(const char* defName) const
{
    qxLog("  %s jd;\n", defName);
    qxLog("  jd.bodyA = bodies[%d];\n", m_bodyA->m_islandIndex);
    qxLog("  jd.bodyB = bodies[%d];\n", m_bodyB->m_islandIndex);
    qxLog("  jd.collideConnected = bool(%d);\n", m_collideConnected);
}

qxVec2 qxJointAnchorInBodyA(const qxJoint& joint)
{
    return joint.GetBodyA()->GetLocalPoint(joint.GetAnchorA());
}

qxVec2 qxJointAnchorInBodyB(const qxJoint& joint)
{
    return joint.GetBodyB()->GetLocalPoint(joint.GetAnchorB());
}

void qxJoint::Dump()
{
    // The message is itself a source comment, so the dumped text still compiles.
    qxLog("// Dump is not supported for this joint type.\n");
}

void qxJoint::RecordIslandIndices()
{
    // Must run before InitVelocityConstraints, whose solver cache takes its indices from these
    // copies. If a static body is number 3 in this island and later 0 in another, this joint still
    // uses 3.
    m_islandIndexA = m_bodyA->m_islandIndex;
    m_islandIndexB = m_bodyB->m_islandIndex;
}
