#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxThreadPool.h"
#include "engine/joints/qxJoint.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/HandleBindings.h"
#include "python/src/TypeSetup.h"
#include "python/src/WorldBatch.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
const char* FieldName(BodyField field)
{
    static const char* const names[] = {"x", "y", "angle", "vx", "vy", "angular_velocity"};
    return names[static_cast<int>(field)];
}

// The observation columns named by fields: a group ("position", "velocity") gives both of its columns.
std::vector<BodyField> ParseFields(const std::vector<std::string>& names)
{
    std::vector<BodyField> fields;
    for (const std::string& name : names)
    {
        if (name == "position")
        {
            fields.insert(fields.end(), {BodyField::x, BodyField::y});
        }
        else if (name == "velocity")
        {
            fields.insert(fields.end(), {BodyField::vx, BodyField::vy});
        }
        else
        {
            bool known = false;
            for (int f = 0; f <= static_cast<int>(BodyField::angularVelocity) && !known; ++f)
            {
                if (name == FieldName(static_cast<BodyField>(f)))
                {
                    fields.push_back(static_cast<BodyField>(f));
                    known = true;
                }
            }
            if (!known)
            {
                throw py::value_error("unknown field '" + name +
                                      "': fields are position, angle, velocity, angular_velocity, x, y, vx, vy");
            }
        }
    }
    return fields;
}

ActionKind ParseAction(const std::string& name)
{
    static const std::pair<const char*, ActionKind> kinds[] = {{"force", ActionKind::force},
                                                               {"torque", ActionKind::torque},
                                                               {"velocity", ActionKind::velocity},
                                                               {"angular_velocity", ActionKind::angularVelocity},
                                                               {"motor_speed", ActionKind::motorSpeed}};
    for (const auto& kind : kinds)
    {
        if (name == kind.first)
        {
            return kind.second;
        }
    }
    throw py::value_error("unknown action '" + name +
                          "': actions are force, torque, velocity, angular_velocity (on a body) and motor_speed (on a "
                          "revolute, prismatic or wheel joint)");
}

// The index-th object of an engine list, or null past its end.
template <typename T> T* Nth(T* first, int index)
{
    for (T* object = first; object; object = object->GetNext(), --index)
    {
        if (index == 0)
        {
            return object;
        }
    }
    return nullptr;
}

// What one world of a batch holds: the world, and the handles of its observed bodies and of its action targets
// (one of body and joint is set for each), which go dead if the object is destroyed.
struct BatchWorld
{
    WorldHandle world;
    std::vector<Body> bodies;
    std::vector<Body> targetBodies;
    std::vector<Joint> targetJoints;
};

struct ActionSpec
{
    ActionKind kind;
    int index;
};

class Batch
{
public:
    Batch(const std::vector<WorldHandle>& worlds, const std::vector<int>& bodies,
          const std::vector<std::string>& fields, const std::vector<std::pair<std::string, int>>& actions, int threads)
        : m_bodyIndices(bodies), m_fields(ParseFields(fields))
    {
        if (threads < 0 || threads > qxThreadPool::qx_maxWorkers)
        {
            throw py::value_error("threads must be a whole number from 0 to " +
                                  std::to_string(qxThreadPool::qx_maxWorkers));
        }
        for (const auto& action : actions)
        {
            m_actions.push_back({ParseAction(action.first), action.second});
            m_actionColumns += ActionWidth(m_actions.back().kind);
        }
        std::unordered_set<const WorldState*> seen;
        for (const WorldHandle& world : worlds)
        {
            if (!seen.insert(world.state.get()).second)
            {
                throw py::value_error("a world appears twice in the batch: each is stepped on one worker at a time");
            }
            m_worlds.push_back(Resolve(world));
        }
        m_threads = threads;
        m_layout = Layout();
    }

    int WorldCount() const { return static_cast<int>(m_worlds.size()); }
    int Threads() const { return m_threads; }
    const std::vector<BatchWorld>& Worlds() const { return m_worlds; }

    py::tuple ObservationShape() const { return py::make_tuple(WorldCount(), m_bodyIndices.size(), m_fields.size()); }
    py::tuple ActionShape() const { return py::make_tuple(WorldCount(), m_actionColumns); }

    py::tuple FieldNames() const
    {
        py::tuple names(m_fields.size());
        for (size_t i = 0; i < m_fields.size(); ++i)
        {
            names[i] = FieldName(m_fields[i]);
        }
        return names;
    }

    void Replace(int index, const WorldHandle& world)
    {
        if (m_running)
        {
            // The world in the slot may be stepping, and the batch may be all that keeps it.
            throw LockedError("cannot replace a world while another thread steps the batch");
        }
        if (index < 0 || index >= WorldCount())
        {
            throw py::index_error("no world at index " + std::to_string(index) + " of a batch of " +
                                  std::to_string(WorldCount()));
        }
        for (int i = 0; i < WorldCount(); ++i)
        {
            if (i != index && m_worlds[size_t(i)].world.state == world.state)
            {
                throw py::value_error("that world is in the batch already, at index " + std::to_string(i));
            }
        }
        m_worlds[size_t(index)] = Resolve(world);
        Place(index);
    }

    py::array Step(int steps, float dt, int velocityIterations, int positionIterations, const py::object& actions,
                   const py::object& out)
    {
        if (steps < 0)
        {
            throw py::value_error("steps must not be negative");
        }
        if (!std::isfinite(dt) || dt < 0.0f)
        {
            throw py::value_error("dt must be a finite number, not negative");
        }
        if (velocityIterations < 0 || positionIterations < 0)
        {
            throw py::value_error("iteration counts must not be negative");
        }
        std::vector<float> actionRows = ActionRows(actions);
        py::array result = OutputArray(out);
        std::unique_ptr<Claims> claims = Claim("step a batch", true);
        const BatchLayout& layout = m_layout;
        std::vector<float> observations(size_t(layout.WorldCount()) * size_t(layout.ObservationSize()));
        {
            py::gil_scoped_release released;
            RunBatch(layout, BatchStep{steps, dt, velocityIterations, positionIterations}, Tasks(),
                     actionRows.empty() ? nullptr : actionRows.data(), observations.data());
        }
        return Filled(result, observations);
    }

    py::array Observe(const py::object& out)
    {
        py::array result = OutputArray(out);
        std::unique_ptr<Claims> claims = Claim("observe a batch", false);
        const BatchLayout& layout = m_layout;
        std::vector<float> observations(size_t(layout.WorldCount()) * size_t(layout.ObservationSize()));
        {
            py::gil_scoped_release released;
            ObserveBatch(layout, Tasks(), observations.data());
        }
        return Filled(result, observations);
    }

    std::vector<uint64_t> Hashes()
    {
        std::unique_ptr<Claims> claims = Claim("hash a batch", false);
        const BatchLayout& layout = m_layout;
        py::gil_scoped_release released;
        return HashBatch(layout, Tasks());
    }

private:
    // Every world of the call claimed, and the batch marked as running until the call ends.
    struct Claims
    {
        explicit Claims(const Batch& batch) : running(batch.m_running)
        {
            if (running)
            {
                throw LockedError("cannot use a batch while another thread steps it");
            }
            running = true;
        }
        ~Claims() { running = false; }
        Claims(Claims&&) = delete;

        bool& running;
        // One allocation for every world's scope, emplaced in batch order.
        std::unique_ptr<std::optional<WorldState::WorkScope>[]> scopes;
        size_t count = 0;
    };

    BatchWorld Resolve(const WorldHandle& world) const
    {
        BatchWorld resolved{world, {}, {}, {}};
        qxWorld* w = world.Get();
        for (int index : m_bodyIndices)
        {
            resolved.bodies.push_back(HandleOf(world.state, BodyAt(w, index)));
        }
        for (const ActionSpec& action : m_actions)
        {
            if (action.kind == ActionKind::motorSpeed)
            {
                qxJoint* joint = Nth(w->GetJointList(), action.index);
                if (joint == nullptr)
                {
                    throw py::index_error("no joint at index " + std::to_string(action.index) + " of a world with " +
                                          std::to_string(w->GetJointCount()) + " joints");
                }
                const qxJointType type = joint->GetType();
                if (type != revoluteJoint && type != prismaticJoint && type != wheelJoint)
                {
                    throw py::value_error("motor_speed needs a revolute, prismatic or wheel joint; joint " +
                                          std::to_string(action.index) + " is none of them");
                }
                resolved.targetJoints.push_back(HandleOf(world.state, joint));
                resolved.targetBodies.push_back(Body{});
            }
            else
            {
                resolved.targetBodies.push_back(HandleOf(world.state, BodyAt(w, action.index)));
                resolved.targetJoints.push_back(Joint{});
            }
        }
        return resolved;
    }

    // Indices count in creation order, as world.bodies lists them; the engine's list is newest first.
    static qxBody* BodyAt(qxWorld* world, int index)
    {
        const int count = world->GetBodyCount();
        qxBody* body = index >= 0 && index < count ? Nth(world->GetBodyList(), count - 1 - index) : nullptr;
        if (body == nullptr)
        {
            throw py::index_error("no body at index " + std::to_string(index) + " of a world with " +
                                  std::to_string(world->GetBodyCount()) + " bodies");
        }
        return body;
    }

    // The actions as one row of floats per world, checked: a floating-point array of shape (worlds, columns) of
    // finite numbers. Empty when there are none.
    std::vector<float> ActionRows(const py::object& actions) const
    {
        if (actions.is_none())
        {
            return {};
        }
        if (!py::isinstance<py::array>(actions) || actions.cast<py::array>().dtype().kind() != 'f')
        {
            throw py::type_error("actions must be a numpy array of a floating-point dtype (float32 or float64)");
        }
        py::array a = actions.cast<py::array>();
        if (a.ndim() != 2 || a.shape(0) != WorldCount() || a.shape(1) != m_actionColumns)
        {
            throw py::value_error("actions must have shape (worlds, action columns) = (" +
                                  std::to_string(WorldCount()) + ", " + std::to_string(m_actionColumns) + ")");
        }
        auto rows = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(a);
        if (!rows)
        {
            throw py::error_already_set();
        }
        std::vector<float> values(size_t(rows.size()));
        if (!values.empty())
        {
            std::memcpy(values.data(), rows.data(), values.size() * sizeof(float));
        }
        for (float v : values)
        {
            if (!std::isfinite(v))
            {
                throw py::value_error("actions must hold finite numbers only");
            }
        }
        return values;
    }

    // The caller's out array, checked, or a new one.
    py::array OutputArray(const py::object& out) const
    {
        const std::vector<py::ssize_t> shape{WorldCount(), static_cast<py::ssize_t>(m_bodyIndices.size()),
                                             static_cast<py::ssize_t>(m_fields.size())};
        if (out.is_none())
        {
            return py::array_t<float>(shape);
        }
        if (!py::isinstance<py::array>(out) || !out.cast<py::array>().dtype().is(py::dtype::of<float>()))
        {
            throw py::type_error("out must be a numpy array of dtype float32");
        }
        py::array a = out.cast<py::array>();
        if (a.ndim() != 3 || a.shape(0) != shape[0] || a.shape(1) != shape[1] || a.shape(2) != shape[2])
        {
            throw py::value_error("out must have shape (worlds, bodies, fields) = (" + std::to_string(shape[0]) + ", " +
                                  std::to_string(shape[1]) + ", " + std::to_string(shape[2]) + ")");
        }
        if (!(a.flags() & py::array::c_style) || !a.writeable())
        {
            throw py::value_error("out must be C-contiguous and writeable");
        }
        return a;
    }

    // Copied bytewise: out may be a float32 view at any byte offset.
    static py::array Filled(py::array& result, const std::vector<float>& observations)
    {
        if (!observations.empty())
        {
            std::memcpy(result.mutable_data(), observations.data(), observations.size() * sizeof(float));
        }
        return result;
    }

    // Every world claimed for the call, after the checks that can refuse it; all or none. Only a step calls
    // listeners.
    std::unique_ptr<Claims> Claim(const char* action, bool stepping) const
    {
        auto claims = std::make_unique<Claims>(*this);
        claims->scopes = std::make_unique<std::optional<WorldState::WorkScope>[]>(m_worlds.size());
        for (const BatchWorld& w : m_worlds)
        {
            w.world.Get();
            if (stepping && !w.world.state->ContactListener().is_none())
            {
                throw py::value_error("a world of the batch has a Python contact listener: its callbacks would take "
                                      "turns for the GIL on the workers; step that world with World.step");
            }
            for (const Body& b : w.bodies)
            {
                b.Get();
            }
            for (size_t a = 0; a < m_actions.size(); ++a)
            {
                m_actions[a].kind == ActionKind::motorSpeed ? (void)w.targetJoints[a].Get()
                                                            : (void)w.targetBodies[a].Get();
            }
            claims->scopes[claims->count++].emplace(*w.world.state, action);
        }
        return claims;
    }

    // The engine pointers of every world, built once and kept: a live handle's object never changes, and every call
    // checks each handle (Claim) before it uses them.
    BatchLayout Layout() const
    {
        BatchLayout layout;
        layout.bodiesPerWorld = static_cast<int32>(m_bodyIndices.size());
        layout.fields = m_fields;
        layout.targetsPerWorld = static_cast<int32>(m_actions.size());
        layout.actionColumns = m_actionColumns;
        layout.worlds.reserve(m_worlds.size());
        layout.bodies.reserve(m_worlds.size() * m_bodyIndices.size());
        layout.targets.reserve(m_worlds.size() * m_actions.size());
        for (const BatchWorld& w : m_worlds)
        {
            layout.worlds.push_back(w.world.Get());
            for (const Body& b : w.bodies)
            {
                layout.bodies.push_back(b.Get());
            }
            for (size_t a = 0; a < m_actions.size(); ++a)
            {
                const bool joint = m_actions[a].kind == ActionKind::motorSpeed;
                layout.targets.push_back({m_actions[a].kind, joint ? nullptr : w.targetBodies[a].Get(),
                                          joint ? w.targetJoints[a].Get() : nullptr});
            }
        }
        return layout;
    }

    // The pointers of the world in one slot, after it was replaced.
    void Place(int index)
    {
        const BatchWorld& w = m_worlds[size_t(index)];
        m_layout.worlds[size_t(index)] = w.world.Get();
        for (size_t b = 0; b < w.bodies.size(); ++b)
        {
            m_layout.bodies[size_t(index) * w.bodies.size() + b] = w.bodies[b].Get();
        }
        for (size_t a = 0; a < m_actions.size(); ++a)
        {
            const bool joint = m_actions[a].kind == ActionKind::motorSpeed;
            m_layout.targets[size_t(index) * m_actions.size() + a] = {
                m_actions[a].kind, joint ? nullptr : w.targetBodies[a].Get(), joint ? w.targetJoints[a].Get() : nullptr};
        }
    }

    qxTaskSystem* Tasks() const { return m_threads > 0 ? ModulePool(m_threads) : nullptr; }

    std::vector<int> m_bodyIndices;
    std::vector<BodyField> m_fields;
    std::vector<ActionSpec> m_actions;
    int32 m_actionColumns = 0;
    std::vector<BatchWorld> m_worlds;
    BatchLayout m_layout;
    int m_threads = 0;
    // Set while a call runs without the GIL; read and written with the GIL held.
    mutable bool m_running = false;

    friend struct PythonReferences<Batch>;
};
} // namespace

// The batch holds its worlds' keepers (through every handle), which the collector must see.
template <> struct PythonReferences<Batch>
{
    static int Visit(const Batch& batch, visitproc visit, void* arg)
    {
        for (const BatchWorld& w : batch.m_worlds)
        {
            Py_VISIT(w.world.keeper.ptr());
        }
        return 0;
    }
    static void Clear(Batch&) {}
};

void BindBatch(py::module_& m)
{
    py::class_<Batch>(m, "Batch",
                      "Worlds stepped together on worker threads: one call steps every world N steps with the GIL "
                      "released, gathers the observed bodies' fields of every world into one float32 array and "
                      "applies every world's actions from one array. Each world ends with the bits it would have "
                      "stepped alone.",
                      MadeAndCollected<Batch>(Making::byCall), py::is_final())
        .def(py::init<const std::vector<WorldHandle>&, const std::vector<int>&, const std::vector<std::string>&,
                      const std::vector<std::pair<std::string, int>>&, int>(),
             py::arg("worlds"), py::arg("bodies") = std::vector<int>{},
             py::arg("fields") = std::vector<std::string>{"position", "angle", "velocity", "angular_velocity"},
             py::arg("actions") = std::vector<std::pair<std::string, int>>{}, py::arg("threads") = 0,
             "A batch of distinct worlds. bodies: indices into each world's bodies list, the bodies observed; "
             "fields: their columns (position, angle, velocity, angular_velocity, or x, y, vx, vy); actions: "
             "(kind, index) pairs, each taking columns of a world's action row: force (2, N, before every step), "
             "torque (1, N m, before every step), velocity (2, m/s, once), angular_velocity (1, rad/s, once) on "
             "body index, and motor_speed (1, once) on joint index (into world.joints) of a revolute, prismatic or "
             "wheel joint. threads: the worker threads (0: the calling thread). A world with a Python contact "
             "listener is refused when stepped: its callbacks would take turns for the GIL.")
        .def("__len__", &Batch::WorldCount, "The number of worlds.")
        .def_property_readonly(
            "worlds",
            [](const Batch& b)
            {
                std::vector<WorldHandle> worlds;
                for (const BatchWorld& w : b.Worlds())
                {
                    worlds.push_back(w.world);
                }
                return worlds;
            },
            "The worlds, in batch order.")
        .def_property_readonly("threads", &Batch::Threads, "The worker threads the batch steps on; 0 for none.")
        .def_property_readonly("observation_shape", &Batch::ObservationShape,
                               "(worlds, observed bodies, fields): the shape of step()'s and observe()'s array.")
        .def_property_readonly("action_shape", &Batch::ActionShape,
                               "(worlds, action columns): the shape step() takes its actions in.")
        .def_property_readonly("fields", &Batch::FieldNames, "The observation's column names, in order.")
        .def("replace", &Batch::Replace, py::arg("index"), py::arg("world"),
             "Puts another world in the batch's slot index, its bodies and joints picked by the same indices.")
        .def("step", &Batch::Step, py::arg("steps") = 1, py::arg("dt") = 1.0f / 60.0f,
             py::arg("velocity_iterations") = 8, py::arg("position_iterations") = 3, py::arg("actions") = py::none(),
             py::arg("out") = py::none(),
             "Applies actions (a float32 or float64 array of action_shape, or None), steps every world steps "
             "times and returns the observations (float32, observation_shape; with out, a C-contiguous float32 "
             "array of that shape, fills and returns it). Everything is checked before any world changes; while "
             "it runs, other Python threads run too, and one that changes or steps a world of the batch gets "
             "LockedError.")
        .def("observe", &Batch::Observe, py::arg("out") = py::none(),
             "The observations of every world now, as step() returns them.")
        .def("hashes", &Batch::Hashes, "Every world's World.hash(), in batch order.");
}
} // namespace qxpy
