// World snapshots from Python: bytes out, restore in place, a new world from bytes, and pickle and copy of a World
// through them, with the handles' user data travelling beside the snapshot.

#include <memory>
#include <string>
#include <vector>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxSnapshot.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxTaskSystem.h"
#include "engine/joints/qxJoint.h"
#include "python/src/Bindings.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
std::vector<uint8_t> Bytes(const py::bytes& data)
{
    const std::string text = data;
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Save and restore run without the GIL on a claimed world: another thread's step or change gets LockedError.
py::bytes Snapshot(const WorldHandle& w)
{
    WorldState::WorkScope work(*w.state, "snapshot the world");
    const qxWorld* world = w.Get();
    std::vector<uint8_t> bytes;
    {
        py::gil_scoped_release released;
        bytes = qxSaveSnapshot(*world);
    }
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void Restore(const WorldHandle& w, const py::bytes& data)
{
    WorldState::WorkScope work(*w.state, "restore the world");
    qxWorld* world = w.Get();
    const std::vector<uint8_t> bytes = Bytes(data);
    qxSnapshotResult result;
    {
        // No listener hears a restore, so nothing needs the GIL back meanwhile.
        py::gil_scoped_release released;
        result = qxRestoreSnapshot(*world, bytes.data(), bytes.size());
    }
    if (!result.Ok())
    {
        throw py::value_error("cannot restore the world: " + result.message);
    }
}

WorldHandle FromSnapshot(const py::bytes& data)
{
    const std::vector<uint8_t> bytes = Bytes(data);
    std::unique_ptr<qxWorld> world;
    qxSnapshotResult result;
    {
        // The new world is no one else's yet.
        py::gil_scoped_release released;
        result = qxWorldFromSnapshot(bytes.data(), bytes.size(), &world);
    }
    if (!result.Ok())
    {
        throw py::value_error("not a usable world snapshot: " + result.message);
    }
    return AdoptWorld(world.release());
}

// The user data of every body, fixture and joint that has some, as (kind, index in list order, data): kind 0 a
// body, 1 a fixture (counted over all bodies' fixtures), 2 a joint.
py::list UserData(const WorldHandle& w)
{
    py::list data;
    int32 body = 0;
    int32 fixture = 0;
    for (qxBody* b = w.Get()->GetBodyList(); b != nullptr; b = b->GetNext(), ++body)
    {
        const py::object& bodyData = w.state->Of(b)->userData;
        if (!bodyData.is_none())
        {
            data.append(py::make_tuple(0, body, bodyData));
        }
        for (qxFixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext(), ++fixture)
        {
            const py::object& fixtureData = w.state->Of(f)->userData;
            if (!fixtureData.is_none())
            {
                data.append(py::make_tuple(1, fixture, fixtureData));
            }
        }
    }
    int32 joint = 0;
    for (qxJoint* j = w.Get()->GetJointList(); j != nullptr; j = j->GetNext(), ++joint)
    {
        const py::object& jointData = w.state->Of(j)->userData;
        if (!jointData.is_none())
        {
            data.append(py::make_tuple(2, joint, jointData));
        }
    }
    return data;
}

void SetUserData(const WorldHandle& w, const py::list& data)
{
    std::vector<qxBody*> bodies;
    std::vector<qxFixture*> fixtures;
    std::vector<qxJoint*> joints;
    for (qxBody* b = w.Get()->GetBodyList(); b != nullptr; b = b->GetNext())
    {
        bodies.push_back(b);
        for (qxFixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
        {
            fixtures.push_back(f);
        }
    }
    for (qxJoint* j = w.Get()->GetJointList(); j != nullptr; j = j->GetNext())
    {
        joints.push_back(j);
    }
    for (const py::handle& item : data)
    {
        const py::tuple entry = py::reinterpret_borrow<py::tuple>(item);
        const int kind = entry[0].cast<int>();
        const size_t index = entry[1].cast<size_t>();
        const size_t count = kind == 0 ? bodies.size() : kind == 1 ? fixtures.size() : joints.size();
        if (kind < 0 || kind > 2 || index >= count)
        {
            throw py::value_error("the pickled user data names an object the world does not have");
        }
        const py::object value = entry[2];
        if (kind == 0)
        {
            w.state->Of(bodies[index])->userData = value;
        }
        else if (kind == 1)
        {
            w.state->Of(fixtures[index])->userData = value;
        }
        else
        {
            w.state->Of(joints[index])->userData = value;
        }
    }
}

WorldHandle FromPickled(const py::tuple& state)
{
    if (state.size() != 3)
    {
        throw py::value_error("not a pickled World");
    }
    WorldHandle w = FromSnapshot(state[0].cast<py::bytes>());
    SetUserData(w, state[1].cast<py::list>());
    const int32 threads = state[2].cast<int32>();
    if (threads > 0)
    {
        // The module's pool of that many workers, taken from a world made with it.
        w.Get()->SetTaskSystem(NewWorld(qxVec2(0.0f, 0.0f), "sequential", threads).Get()->GetTaskSystem());
    }
    return w;
}

int32 Threads(const WorldHandle& w)
{
    const qxTaskSystem* tasks = w.Get()->GetTaskSystem();
    return tasks != nullptr ? tasks->GetWorkerCount() : 0;
}
} // namespace

void BindSnapshots(py::class_<WorldHandle>& world)
{
    world
        .def("snapshot", &Snapshot,
             "The world's whole state as bytes: a world restored from them steps on bit for bit as this one does. "
             "Holds no user data, listener or thread count.")
        .def("restore", &Restore, py::arg("data"),
             "Puts the world back into the state of a snapshot it took while its bodies, fixtures and joints stay the "
             "same. Every handle keeps working, as do user data and the contact listener. ValueError saying why, "
             "with the world unchanged, for another structure or bytes that are no snapshot.")
        .def_static("from_snapshot", &FromSnapshot, py::arg("data"),
                    "A new world from a snapshot's bytes, with no user data and no listener, stepping on the calling "
                    "thread. ValueError saying why for bytes that are no usable snapshot.")
        .def_static("_from_pickled", &FromPickled, py::arg("state"),
                    "The World that __reduce__ described (see qorvath._pickling).")
        // Through __reduce__ and a function pickle can name: a World's __new__ already makes a whole (empty)
        // world, and __setstate__ would be taken for a second __init__. copy.copy and copy.deepcopy go the same
        // way; deepcopy copies the user data too.
        .def(
            "__reduce__",
            [](const WorldHandle& w)
            {
                // The snapshot, the handles' user data (which must be picklable) and the world's thread count.
                const py::tuple state = py::make_tuple(Snapshot(w), UserData(w), Threads(w));
                return py::make_tuple(py::module_::import("qorvath._pickling").attr("world_from_pickled"),
                                      py::make_tuple(state));
            },
            "Pickles the world as its snapshot, with its user data and thread count; the listener stays behind.");
}
} // namespace qxpy
