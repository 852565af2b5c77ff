#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pybind11/pybind11.h>

#include "engine/dynamics/qxWorldCallbacks.h"

class qxBody;
class qxFixture;
class qxJoint;
class qxWorld;

namespace qxpy
{
// The Python side of a handle's object: user_data lives here, not in the engine's user data, which scenes use.
struct RecordData
{
    pybind11::object userData = pybind11::none();
};

// What a Python handle points at. The pointer goes null when the engine object is destroyed, so a stale handle
// raises instead of reading freed memory.
template <typename T> struct Record : RecordData
{
    explicit Record(T* o) : object(o) {}
    T* object;
};

class ContactBridge;

// One world as Python sees it: the world and whatever owns it (the module itself, or a catalog scene), the
// records of every engine object a handle has seen, the Python listener, and the first error a Python callback
// raised inside the engine. Every handle keeps it alive, so the world outlives all handles.
//
// The Python objects it holds (user data, the listener) are owned, as far as the garbage collector is concerned, by
// one Python object, the keeper: it alone shows them to the collector, and every handle holds a reference to it.
// A cycle through user data or a listener back to a handle is then one the collector can see and break.
class WorldState : public qxDestructionListener, public std::enable_shared_from_this<WorldState>
{
public:
    // owner keeps the world alive (and frees it); chained hears implicit destructions after this state does.
    WorldState(qxWorld* world, std::shared_ptr<void> owner, qxDestructionListener* chained,
               qxContactListener* defaultListener);
    ~WorldState() override;

    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    qxWorld* World() const { return m_world; }

    // The record for an engine object, made when first seen.
    std::shared_ptr<Record<qxBody>> Of(qxBody* body);
    std::shared_ptr<Record<qxFixture>> Of(qxFixture* fixture);
    std::shared_ptr<Record<qxJoint>> Of(qxJoint* joint);

    // Destroys through the world and marks every record that goes with it. A gear joint that couples a joint
    // going away is destroyed first: it would otherwise keep pointers into the freed joint.
    void DestroyBody(qxBody* body);
    void DestroyFixture(qxFixture* fixture);
    void DestroyJoint(qxJoint* joint);

    // Throws LockedError naming the action while the world steps or other engine code that calls back into Python
    // runs: the engine ignores structural changes inside its step, a change inside a query would rebuild the tree
    // the query is walking, and one inside a destruction would free what the destruction is still using.
    void RequireUnlocked(const char* action) const;

    // Claims the world for engine work that runs without the GIL (a step, a batch, a JSON write): while it runs,
    // another Python thread's step or change raises LockedError instead of racing it. Taken and given back with
    // the GIL held; LockedError if the world is locked or claimed already.
    class WorkScope
    {
    public:
        WorkScope(WorldState& state, const char* action);
        ~WorkScope() { m_state.m_working.store(false); }
        WorkScope(const WorkScope&) = delete;
        WorkScope& operator=(const WorkScope&) = delete;

    private:
        WorldState& m_state;
    };

    // Marks engine code that may call back into Python (a query, or a change that ends contacts) as running.
    class CallbackScope
    {
    public:
        explicit CallbackScope(WorldState& state) : m_state(state) { ++m_state.m_callbackDepth; }
        ~CallbackScope() { --m_state.m_callbackDepth; }
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        WorldState& m_state;
    };

    // Runs a structural change that may end contacts (so call the listener's end): refused while locked, and an
    // exception from the listener is raised once the change is complete.
    template <typename Change> void Restructure(const char* action, Change change)
    {
        RequireUnlocked(action);
        {
            CallbackScope scope(*this);
            change();
        }
        RethrowError();
    }

    // The Python contact listener, heard after the world's own (a scene's) if it has one; None removes it.
    void SetContactListener(const pybind11::object& listener);
    const pybind11::object& ContactListener() const { return m_contactListener; }

    // Keeps the first exception a callback raised while the engine was running; later callbacks are skipped.
    void KeepError(std::exception_ptr error);
    bool HasError() const { return static_cast<bool>(m_error); }
    // Throws the kept exception, if any, and forgets it.
    void RethrowError();

    // Whether the Python listener has post_solve.
    bool HasPostSolve() const;

    void SayGoodbye(qxJoint* joint) override;
    void SayGoodbye(qxFixture* fixture) override;

    // The keeper (see above). Made once, right after the state, by Keep.
    pybind11::object Keeper() const;
    // The keeper's traverse and clear: every Python object the state holds.
    int VisitPython(visitproc visit, void* arg) const;
    void ClearPython();

private:
    friend struct Keeper;
    friend pybind11::object Keep(const std::shared_ptr<WorldState>& state);

    void DestroyGearsOf(const std::vector<qxJoint*>& joints);
    template <typename T> void Forget(std::unordered_map<T*, std::shared_ptr<Record<T>>>& records, T* object);

    qxWorld* m_world;
    std::shared_ptr<void> m_owner;
    qxDestructionListener* m_chained;
    qxContactListener* m_defaultListener;
    std::unique_ptr<ContactBridge> m_bridge;
    pybind11::object m_contactListener;
    std::exception_ptr m_error;
    int m_callbackDepth = 0;
    std::atomic<bool> m_working{false};
    // The thread of the WorkScope; written and read with the GIL held.
    std::thread::id m_workingThread;
    std::unordered_map<qxBody*, std::shared_ptr<Record<qxBody>>> m_bodies;
    std::unordered_map<qxFixture*, std::shared_ptr<Record<qxFixture>>> m_fixtures;
    std::unordered_map<qxJoint*, std::shared_ptr<Record<qxJoint>>> m_joints;
    // Records of destroyed objects whose handles still hold user data; dropped once no handle holds them.
    std::vector<std::shared_ptr<RecordData>> m_retired;
    size_t m_retiredLimit = 16;
    PyObject* m_keeper = nullptr;
};

// The Python object that owns a world's state (see WorldState): a private class of the module.
struct Keeper
{
    explicit Keeper(std::shared_ptr<WorldState> s) : state(std::move(s)) {}
    ~Keeper();
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    std::shared_ptr<WorldState> state;
};

// Makes the state's keeper; returns it.
pybind11::object Keep(const std::shared_ptr<WorldState>& state);
void BindKeeper(pybind11::module_& m);

// A Python handle: the world's state and the record of one of its objects.
template <typename T> struct Handle
{
    std::shared_ptr<WorldState> state;
    std::shared_ptr<Record<T>> record;
    // The world's keeper, so that the garbage collector sees the handle hold the world's Python objects.
    pybind11::object keeper;

    // The live object; DestroyedError once it is gone.
    T* Get() const;
    bool operator==(const Handle& other) const { return record == other.record; }
};

// The handle of an object of this state's world.
template <typename T> Handle<T> HandleOf(const std::shared_ptr<WorldState>& state, T* object)
{
    return Handle<T>{state, state->Of(object), state->Keeper()};
}

using Body = Handle<qxBody>;
using Fixture = Handle<qxFixture>;
using Joint = Handle<qxJoint>;
} // namespace qxpy
