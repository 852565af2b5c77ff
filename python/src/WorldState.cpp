#include "python/src/WorldState.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxGearJoint.h"
#include "python/src/ContactBridge.h"
#include "python/src/Errors.h"
#include "python/src/TypeSetup.h"

namespace py = pybind11;

namespace qxpy
{
WorldState::WorldState(qxWorld* world, std::shared_ptr<void> owner, qxDestructionListener* chained,
                       qxContactListener* defaultListener)
    : m_world(world), m_owner(std::move(owner)), m_chained(chained), m_defaultListener(defaultListener),
      m_contactListener(py::none())
{
    m_world->SetDestructionListener(this);
    // The module gives no way to read a step's profile, so its worlds do not read the clock for one: those reads were
    // about a third of a small world's step. Profiling changes no result.
    m_world->SetProfiling(false);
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
    std::shared_ptr<Record<T>>& slot = records[object];
    if (!slot)
    {
        slot = std::make_shared<Record<T>>(object);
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

template <typename T> void WorldState::Forget(std::unordered_map<T*, std::shared_ptr<Record<T>>>& records, T* object)
{
    auto it = records.find(object);
    if (it == records.end())
    {
        return;
    }
    it->second->object = nullptr;
    // A handle may still read the user data, which the keeper must go on showing to the collector.
    if (!it->second->userData.is_none() && it->second.use_count() > 1)
    {
        if (m_retired.size() >= m_retiredLimit)
        {
            m_retired.erase(std::remove_if(m_retired.begin(), m_retired.end(),
                                           [](const std::shared_ptr<RecordData>& r) { return r.use_count() == 1; }),
                            m_retired.end());
            m_retiredLimit = std::max<size_t>(16, 2 * m_retired.size());
        }
        m_retired.push_back(it->second);
    }
    records.erase(it);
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

bool WorldState::HasPostSolve() const
{
    return m_bridge && m_bridge->HasPostSolve();
}

py::object WorldState::Keeper() const
{
    if (m_keeper == nullptr)
    {
        throw std::logic_error("a world state without its keeper");
    }
    return py::reinterpret_borrow<py::object>(m_keeper);
}

int WorldState::VisitPython(visitproc visit, void* arg) const
{
    auto visitRecords = [&](const auto& records)
    {
        for (const auto& entry : records)
        {
            Py_VISIT(entry.second->userData.ptr());
        }
        return 0;
    };
    if (int r = visitRecords(m_bodies))
    {
        return r;
    }
    if (int r = visitRecords(m_fixtures))
    {
        return r;
    }
    if (int r = visitRecords(m_joints))
    {
        return r;
    }
    for (const auto& record : m_retired)
    {
        Py_VISIT(record->userData.ptr());
    }
    Py_VISIT(m_contactListener.ptr());
    return m_bridge ? m_bridge->VisitPython(visit, arg) : 0;
}

void WorldState::ClearPython()
{
    // Only ever on garbage: nothing outside the cycle can see the world any more.
    for (auto& entry : m_bodies)
    {
        entry.second->userData = py::none();
    }
    for (auto& entry : m_fixtures)
    {
        entry.second->userData = py::none();
    }
    for (auto& entry : m_joints)
    {
        entry.second->userData = py::none();
    }
    for (auto& record : m_retired)
    {
        record->userData = py::none();
    }
    m_retired.clear();
    m_world->SetContactListener(m_defaultListener);
    m_bridge.reset();
    m_contactListener = py::none();
}

Keeper::~Keeper()
{
    if (state)
    {
        state->m_keeper = nullptr;
    }
}

py::object Keep(const std::shared_ptr<WorldState>& state)
{
    py::object keeper = py::cast(new Keeper(state), py::return_value_policy::take_ownership);
    state->m_keeper = keeper.ptr();
    return keeper;
}

template <> struct PythonReferences<Keeper>
{
    static int Visit(const Keeper& keeper, visitproc visit, void* arg)
    {
        return keeper.state ? keeper.state->VisitPython(visit, arg) : 0;
    }
    static void Clear(Keeper& keeper)
    {
        if (keeper.state)
        {
            keeper.state->ClearPython();
        }
    }
};

void BindKeeper(py::module_& m)
{
    py::class_<Keeper>(m, "_WorldKeeper",
                       "Holds a world's Python objects (user data, the listener) for the garbage "
                       "collector; every handle of the world holds it.",
                       MadeAndCollected<Keeper>(Making::byFactoryOnly), py::is_final());
}

void WorldState::RequireUnlocked(const char* action) const
{
    // Checked first: while another thread's step runs, the engine's own lock is that thread's to read.
    if (m_working.load() && m_workingThread != std::this_thread::get_id())
    {
        throw LockedError(std::string("cannot ") + action + " while another thread steps or saves the world");
    }
    if (m_world->IsLocked() || m_callbackDepth > 0)
    {
        throw LockedError(std::string("cannot ") + action + " while the world is locked (inside step or a callback)");
    }
}

WorldState::WorkScope::WorkScope(WorldState& state, const char* action) : m_state(state)
{
    state.RequireUnlocked(action);
    state.m_workingThread = std::this_thread::get_id();
    state.m_working.store(true);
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
