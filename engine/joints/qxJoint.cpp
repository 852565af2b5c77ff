/*
 * Maps the type tag of a joint definition to the concrete joint class, and holds the state and
 * defaults the joint kinds share. A definition goes through qxIsValid first, then qxJoint::Create
 * builds the matching object in allocator memory, and qxJoint::Destroy later reads the stored tag
 * to return a block of the same size. The three switches therefore have to agree: a kind added to
 * one needs its case in the others. Linking a joint into the world's and the bodies' lists is not
 * done here.
 */
#include "engine/joints/qxJoint.h"

#include "engine/dynamics/qxBody.h"
#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"
#include "engine/foundation/qxBlockAllocator.h"

#include <new>

// The gear branch comes before the body test because a gear definition may leave bodyA and bodyB
// null.
bool qxIsValid(const qxJointDef* def)
{
    if (def->type == gearJoint)
    {
        // Dereferencing picks the overload for the concrete definition. Passing the pointer
        // instead would convert it to the base type and call this same function again without end.
        return qxIsValid(*static_cast<const qxGearJointDef*>(def));
    }

    // Relies on the enum running without gaps from revoluteJoint (1) to ropeJoint (10). A tag of
    // 11 fails the range test, passes validation, and then gets null from Create.
    bool knownType = revoluteJoint <= def->type && def->type <= ropeJoint;
    if (knownType == false)
    {
        return true;
    }

    // A joint on one body would be linked twice into its list and destroyed twice with it.
    if (def->bodyA == nullptr || def->bodyB == nullptr || def->bodyA == def->bodyB)
    {
        return false;
    }

    // The casts trust the tag, so a definition must keep the type its own constructor set; a
    // changed tag would read fields the object does not have.
    switch (def->type)
    {
    case distanceJoint:
        return qxIsValid(*static_cast<const qxDistanceJointDef*>(def));
    case mouseJoint:
        return qxIsValid(*static_cast<const qxMouseJointDef*>(def));
    case prismaticJoint:
        return qxIsValid(*static_cast<const qxPrismaticJointDef*>(def));
    case revoluteJoint:
        return qxIsValid(*static_cast<const qxRevoluteJointDef*>(def));
    case ropeJoint:
        return qxIsValid(*static_cast<const qxRopeJointDef*>(def));
    case pulleyJoint:
        return qxIsValid(*static_cast<const qxPulleyJointDef*>(def));
    case wheelJoint:
        return qxIsValid(*static_cast<const qxWheelJointDef*>(def));
    case weldJoint:
        return qxIsValid(*static_cast<const qxWeldJointDef*>(def));
    case frictionJoint:
        return qxIsValid(*static_cast<const qxFrictionJointDef*>(def));
    default:
        return true;
    }
}

// The definition must already have passed qxIsValid, since nothing is checked again here. The
// object is built by placement new in allocator memory, so it must be released through Destroy and
// not with delete.
qxJoint* qxJoint::Create(const qxJointDef* def, qxBlockAllocator* allocator)
{
    qxJoint* joint = nullptr;

    switch (def->type)
    {
    case distanceJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxDistanceJoint));
        joint = new (mem) qxDistanceJoint(static_cast<const qxDistanceJointDef*>(def));
    }
    break;

    case mouseJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxMouseJoint));
        joint = new (mem) qxMouseJoint(static_cast<const qxMouseJointDef*>(def));
    }
    break;

    case prismaticJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxPrismaticJoint));
        joint = new (mem) qxPrismaticJoint(static_cast<const qxPrismaticJointDef*>(def));
    }
    break;

    case revoluteJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxRevoluteJoint));
        joint = new (mem) qxRevoluteJoint(static_cast<const qxRevoluteJointDef*>(def));
    }
    break;

    case ropeJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxRopeJoint));
        joint = new (mem) qxRopeJoint(static_cast<const qxRopeJointDef*>(def));
    }
    break;

    case pulleyJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxPulleyJoint));
        joint = new (mem) qxPulleyJoint(static_cast<const qxPulleyJointDef*>(def));
    }
    break;

    case gearJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxGearJoint));
        joint = new (mem) qxGearJoint(static_cast<const qxGearJointDef*>(def));
    }
    break;

    case wheelJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxWheelJoint));
        joint = new (mem) qxWheelJoint(static_cast<const qxWheelJointDef*>(def));
    }
    break;

    case weldJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxWeldJoint));
        joint = new (mem) qxWeldJoint(static_cast<const qxWeldJointDef*>(def));
    }
    break;

    case frictionJoint:
    {
        void* mem = allocator->Allocate(sizeof(qxFrictionJoint));
        joint = new (mem) qxFrictionJoint(static_cast<const qxFrictionJointDef*>(def));
    }
    break;

    // An unknown tag allocates nothing and leaves joint null, which the caller has to handle.
    default:
        break;
    }

    return joint;
}

void qxJoint::Destroy(qxJoint* joint, qxBlockAllocator* allocator)
{
    // The tag is copied first because the object may not be read once its destructor has run, and
    // the tag decides how many bytes go back.
    qxJointType type = joint->m_type;
    joint->~qxJoint();

    switch (type)
    {
    case distanceJoint:
        allocator->Free(joint, sizeof(qxDistanceJoint));
        break;

    case mouseJoint:
        allocator->Free(joint, sizeof(qxMouseJoint));
        break;

    case prismaticJoint:
        allocator->Free(joint, sizeof(qxPrismaticJoint));
        break;

    case revoluteJoint:
        allocator->Free(joint, sizeof(qxRevoluteJoint));
        break;

    case ropeJoint:
        allocator->Free(joint, sizeof(qxRopeJoint));
        break;

    case pulleyJoint:
        allocator->Free(joint, sizeof(qxPulleyJoint));
        break;

    case gearJoint:
        allocator->Free(joint, sizeof(qxGearJoint));
        break;

    case wheelJoint:
        allocator->Free(joint, sizeof(qxWheelJoint));
        break;

    case weldJoint:
        allocator->Free(joint, sizeof(qxWeldJoint));
        break;

    case frictionJoint:
        allocator->Free(joint, sizeof(qxFrictionJoint));
        break;

    default:
        // A record of no known kind was never taken from the allocator.
        break;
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
