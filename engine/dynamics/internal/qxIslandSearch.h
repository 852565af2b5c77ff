// The depth-first search that gathers an island, shared by the build one by one and the build on workers, which
// differ only in how a body is marked as met and where what is found goes.
#pragma once

#include "engine/dynamics/contacts/qxContact.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxJoint.h"

// A gear also moves the far bodies of the two joints it couples. An inactive one is in no island, so its island
// index is left over from an earlier step: such a gear is left out, as a joint to an inactive body is.
inline bool qxCoupledBodiesActive(const qxJoint* joint)
{
    if (joint->GetType() != gearJoint)
    {
        return true;
    }
    const qxGearJoint* gear = static_cast<const qxGearJoint*>(joint);
    return gear->GetJoint1()->GetBodyA()->IsActive() && gear->GetJoint2()->GetBodyA()->IsActive();
}

// The sink's Meet(body) marks a body and says whether this is the first time the island meets it; Add takes each
// body as it leaves the stack (before it is woken) and each contact and joint as it is taken. Each body is pushed at
// most once, so a stack of one entry per body (stackSize) is enough.
template <typename Sink>
void qxWorld::SearchIslandFrom(qxBody* seed, qxBody** stack, [[maybe_unused]] int32 stackSize, Sink& sink)
{
    int32 stackCount = 0;
    stack[stackCount++] = seed;
    sink.Meet(seed);

    while (stackCount > 0)
    {
        qxBody* b = stack[--stackCount];
        assert(b->IsActive() == true);
        sink.Add(b);

        // Static bodies join islands but do not connect them.
        if (b->GetType() == staticBody)
        {
            continue;
        }
        b->SetAwake(true);

        for (qxContactLink* ce = b->m_contactList; ce; ce = ce->next)
        {
            qxContact* contact = ce->contact;

            if (contact->m_flags & qxContact::islandFlag)
            {
                continue;
            }

            if (contact->IsEnabled() == false || contact->IsTouching() == false)
            {
                continue;
            }

            bool sensorA = contact->m_fixtureA->m_isSensor;
            bool sensorB = contact->m_fixtureB->m_isSensor;
            if (sensorA || sensorB)
            {
                continue;
            }

            sink.Add(contact);
            contact->m_flags |= qxContact::islandFlag;

            qxBody* other = ce->other;
            if (sink.Meet(other))
            {
                assert(stackCount < stackSize);
                stack[stackCount++] = other;
            }
        }

        for (qxJointLink* je = b->m_jointList; je; je = je->next)
        {
            if (je->joint->m_islandFlag == true)
            {
                continue;
            }

            qxBody* other = je->other;

            if (other->IsActive() == false || qxCoupledBodiesActive(je->joint) == false)
            {
                continue;
            }

            sink.Add(je->joint);
            je->joint->m_islandFlag = true;

            if (sink.Meet(other))
            {
                assert(stackCount < stackSize);
                stack[stackCount++] = other;
            }
        }
    }
}
