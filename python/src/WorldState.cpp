/*
 * Ties Python handles to engine objects through shared records, looked up by object address in one
 * map per kind. When an object goes, its record's pointer is nulled and every handle sharing that
 * record sees it. The state hooks itself into the world as destruction listener to hear of objects
 * that vanish along with a body. Body and fixture destruction run inside Restructure, which blocks
 * nested changes and then raises any exception kept by KeepError.
 */
#include "python/src/WorldState.h"

#include <vector>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxGearJoint.h"
#include "python/src/ContactBridge.h"
#include "python/src/Errors.h"

namespace py = pybind11;

namespace qxpy
{
// This takes over the world's destruction listener slot, so a listener that must go on hearing
// those events has to be passed as chained.
WorldState::WorldState(qxWorld* world, std::shared_ptr<void> owner, qxDestructionListener* chained,
                       qxContactListener* defaultListener)
    : m_world(world), m_owner(std::move(owner)), m_chained(chained), m_defaultListener(defaultListener),
      m_contactListener(py::none())
{
    m_world->SetDestructionListener(this);
}

WorldState::~WorldState()
{
    // The owner frees the world after this state is gone from its listener slots.
    m_world->SetDestructionListener(m_chained);
    // Also unhooks m_bridge, which is a member and so is freed only after this body has run.
    m_world->SetContactListener(m_defaultListener);
}

template <typename T>
static std::shared_ptr<Record<T>> RecordIn(std::unordered_map<T*, std::shared_ptr<Record<T>>>& records, T* object)
{
    // operator[] adds an empty pointer for an unseen object, filled just below. Later lookups
    // return the same record, which handle equality relies on, as it compares record pointers.
    std::shared_ptr<Record<T>>& slot = records[object];
    if (!slot)
    {
        slot = std::make_shared<Record<T>>(Record<T>{object, py::none()});
    }
    return slot;
}

std::shared_ptr<Record<qxBody>> WorldState::Of(qxBody* body)
{
    return RecordIn(m_bodies, body);
}

std::shared_ptr<Record<qxFixture>> WorldState::Of(qxFixture* fixture)
{
    return RecordIn(m_fixtures, fixture);
}

std::shared_ptr<Record<qxJoint>> WorldState::Of(qxJoint* joint)
{
    return RecordIn(m_joints, joint);
}

// Nulls the pointer before dropping the entry, since handles may still hold the record. Dropping
// it matters too: a new object at the same address then gets a fresh record. The address serves
// only as a key, so this also works after the object is freed, and an object with no record is
// ignored.
template <typename T> void WorldState::Forget(std::unordered_map<T*, std::shared_ptr<Record<T>>>& records, T* object)
{
    auto it = records.find(object);
    if (it != records.end())
    {
        it->second->object = nullptr;
        records.erase(it);
    }
}

void WorldState::DestroyGearsOf(const std::vector<qxJoint*>& joints)
{
    // Gears are gathered first and destroyed afterwards, because destroying one during the walk
    // would free the node that the walk reads its next pointer from.
    std::vector<qxJoint*> gears;
    for (qxJoint* j = m_world->GetJointList(); j; j = j->GetNext())
    {
        if (j->GetType() != gearJoint)
        {
            continue;
        }
        qxGearJoint* gear = static_cast<qxGearJoint*>(j);
        for (qxJoint* coupled : joints)
        {
            if (gear->GetJoint1() == coupled || gear->GetJoint2() == coupled)
            {
                gears.push_back(j);
                // Stops a gear that couples two of the given joints from being listed, and so
                // destroyed, twice.
                break;
            }
        }
    }
    for (qxJoint* gear : gears)
    {
        Forget(m_joints, gear);
        m_world->DestroyJoint(gear);
    }
}

void WorldState::DestroyBody(qxBody* body)
{
    Restructure("destroy a body",
                [&]
                {
                    // Copied out before anything is destroyed. DestroyGearsOf may free a gear that
                    // is itself in this vector, so its pointers must not be followed afterwards.
                    std::vector<qxJoint*> joints;
                    for (qxJointLink* link = body->GetJointList(); link; link = link->next)
                    {
                        joints.push_back(link->joint);
                    }
                    DestroyGearsOf(joints);
                    // The world tells SayGoodbye about the body's remaining joints and its fixtures.
                    m_world->DestroyBody(body);
                    Forget(m_bodies, body);
                });
}

void WorldState::DestroyFixture(qxFixture* fixture)
{
    Restructure("destroy a fixture",
                [&]
                {
                    fixture->GetBody()->DestroyFixture(fixture);
                    Forget(m_fixtures, fixture);
                });
}

void WorldState::DestroyJoint(qxJoint* joint)
{
    RequireUnlocked("destroy a joint");
    DestroyGearsOf({joint});
    m_world->DestroyJoint(joint);
    Forget(m_joints, joint);
}

void WorldState::SayGoodbye(qxJoint* joint)
{
    // The record is cleared before the chained listener runs, so handles already count as
    // destroyed by then.
    Forget(m_joints, joint);
    if (m_chained)
    {
        m_chained->SayGoodbye(joint);
    }
}

void WorldState::SayGoodbye(qxFixture* fixture)
{
    Forget(m_fixtures, fixture);
    if (m_chained)
    {
        m_chained->SayGoodbye(fixture);
    }
}

void WorldState::SetContactListener(const py::object& listener)
{
    RequireUnlocked("change the contact listener");
    if (listener.is_none())
    {
        // The world goes back to the default listener before the bridge it was using is freed.
        m_world->SetContactListener(m_defaultListener);
        m_bridge.reset();
    }
    else
    {
        m_bridge = std::make_unique<ContactBridge>(this, listener, m_defaultListener);
        m_world->SetContactListener(m_bridge.get());
    }
    m_contactListener = listener;
}

void WorldState::RequireUnlocked(const char* action) const
{
    // IsLocked covers the engine's own lock, the count covers CallbackScope. As a count it
    // survives nesting: when an inner scope ends and it drops from 2 to 1, changes are still
    // refused.
    if (m_world->IsLocked() || m_callbackDepth > 0)
    {
        throw LockedError(std::string("cannot ") + action + " while the world is locked (inside step or a callback)");
    }
}

void WorldState::KeepError(std::exception_ptr error)
{
    if (!m_error)
    {
        m_error = error;
    }
}

void WorldState::RethrowError()
{
    if (m_error)
    {
        // rethrow_exception does not return, so the member is cleared beforehand; otherwise the
        // same error would be raised again by the next call.
        std::exception_ptr error = m_error;
        m_error = nullptr;
        std::rethrow_exception(error);
    }
}

template <typename T> static const char* KindName();
template <> const char* KindName<qxBody>()
{
    return "body";
}
template <> const char* KindName<qxFixture>()
{
    return "fixture";
}
template <> const char* KindName<qxJoint>()
{
    return "joint";
}

template <typename T> T* Handle<T>::Get() const
{
    if (record->object == nullptr)
    {
        throw DestroyedError(std::string("this ") + KindName<T>() + " was destroyed");
    }
    return record->object;
}

// Get is defined in this file, so these instantiations provide its code to the other files that
// use handles.
template struct Handle<qxBody>;
template struct Handle<qxFixture>;
template struct Handle<qxJoint>;
} // namespace qxpy
