#include "engine/joints/qxJoint.h"

#include "engine/dynamics/qxBody.h"
#include "engine/foundation/qxBlockAllocator.h"

#include <new>

qxJoint* qxJoint::Create(const qxJointDef* def, qxBlockAllocator* allocator)
{
    qxJoint* joint = nullptr;
    (void)allocator;

    switch (def->type)
    {
    default:
        break;
    }

    return joint;
}

void qxJoint::Destroy(qxJoint* joint, qxBlockAllocator* allocator)
{
    qxJointType type = joint->m_type;
    joint->~qxJoint();
    (void)allocator;

    switch (type)
    {
    default:
        // A record of no known kind was never taken from the allocator.
        break;
    }
}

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
    m_userData = def->userData;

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

void qxJoint::Dump()
{
    qxLog("// Dump is not supported for this joint type.\n");
}
