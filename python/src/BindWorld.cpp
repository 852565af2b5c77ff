#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxInputCheck.h"
#include "engine/foundation/qxThreadPool.h"
#include "engine/joints/qxJoint.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/HandleBindings.h"
#include "python/src/StdoutCapture.h"
#include "python/src/Vec2Caster.h"
#include "scenes/framework/WorldHash.h"

namespace py = pybind11;

namespace qxpy
{
WorldHandle AdoptWorld(qxWorld* world)
{
    std::shared_ptr<qxWorld> owner(world);
    auto state = std::make_shared<WorldState>(world, owner, nullptr, nullptr);
    return WorldHandle{state, Keep(state)};
}

namespace
{
// The match is exact and case-sensitive: "wide" works, while "Wide" raises ValueError. NewWorld
// and the solver property share it, so both accept the same names.
qxSolverMode SolverMode(const std::string& name)
{
    if (name == "sequential")
    {
        return qxSolverMode::sequential;
    }
    if (name == "wide")
    {
        return qxSolverMode::wide;
    }
    throw py::value_error("solver must be 'sequential' or 'wide', not '" + name + "'");
}

// The reverse of SolverMode; a mode other than wide reads as "sequential", so a new mode needs a
// branch in both functions.
const char* SolverName(qxSolverMode mode)
{
    return mode == qxSolverMode::wide ? "wide" : "sequential";
}
} // namespace

// They stay for the life of the process, so that no world can outlive the pool it steps on.
qxThreadPool* ModulePool(int threads)
{
    static std::map<int, qxThreadPool*> pools;
    qxThreadPool*& pool = pools[threads];
    if (pool == nullptr)
    {
        pool = new qxThreadPool(threads);
    }
    return pool;
}

WorldHandle NewWorld(const qxVec2& gravity, const std::string& solver, int threads)
{
    if (threads < 0 || threads > qxThreadPool::qx_maxWorkers)
    {
        throw py::value_error("threads must be a whole number from 0 to " +
                              std::to_string(qxThreadPool::qx_maxWorkers));
    }
    qxVec2 g = RequireInRange(gravity, "gravity");
    qxSolverMode mode = SolverMode(solver);
    WorldHandle world = AdoptWorld(new qxWorld(g));
    world.Get()->SetSolverMode(mode);
    world.Get()->SetTaskSystem(threads > 0 ? ModulePool(threads) : nullptr);
    return world;
}

namespace
{
// Binds one on/off setting of the engine world as a read-write property, given its getter and
// setter as member pointers. The lambdas capture those pointers by value because Python calls them
// long after this function has returned.
void WorldFlag(py::class_<WorldHandle>& cls, const char* name, bool (qxWorld::*get)() const, void (qxWorld::*set)(bool),
               const char* doc)
{
    cls.def_property(
        name, [get](const WorldHandle& w) { return (w.Get()->*get)(); },
        [set](const WorldHandle& w, bool flag) { (w.Get()->*set)(flag); }, doc);
}

Body CreateBody(const WorldHandle& w, qxBodyType type, const qxVec2& position, float angle, const qxVec2& velocity,
                float angularVelocity, float linearDamping, float angularDamping, bool allowSleep, bool awake,
                bool fixedRotation, bool bullet, bool active, float gravityScale, const py::object& userData)
{
    w.state->RequireUnlocked("create a body");
    qxBodyDef def;
    def.type = type;
    def.position = RequireFinite(position, "position");
    def.angle = RequireFinite(angle, "angle");
    def.linearVelocity = RequireFinite(velocity, "velocity");
    def.angularVelocity = RequireFinite(angularVelocity, "angular_velocity");
    def.linearDamping = RequireFinite(linearDamping, "linear_damping");
    def.angularDamping = RequireFinite(angularDamping, "angular_damping");
    def.allowSleep = allowSleep;
    def.awake = awake;
    def.fixedRotation = fixedRotation;
    def.bullet = bullet;
    def.active = active;
    def.gravityScale = RequireFinite(gravityScale, "gravity_scale");
    // Asked first: the engine refuses by returning null (or, with assertions, by stopping).
    if (!qxIsValid(def))
    {
        throw py::value_error("the engine refuses this body: a number is out of its working range");
    }
    qxBody* created = w.Get()->CreateBody(&def);
    if (created == nullptr)
    {
        throw py::value_error("the engine refused this body");
    }
    Body body = HandleOf(w.state, created);
    body.record->userData = userData;
    return body;
}

// Two handles belong together when they share the same state object, so separate World handles on
// one world still match. Without this check, an object could be passed to a world that does not
// hold it.
template <typename Object> void RequireSameWorld(const WorldHandle& w, const Handle<Object>& h)
{
    if (h.state != w.state)
    {
        throw py::value_error("that object belongs to another world");
    }
}
} // namespace

void BindWorld(py::module_& m, py::class_<WorldHandle>& cls)
{
    (void)m;
    cls.def(py::init(&NewWorld), py::arg("gravity") = qxVec2(0.0f, -10.0f), py::arg("solver") = "sequential",
            py::arg("threads") = 0,
            "A new empty world with this gravity; solver \"wide\" solves contacts with the graph-coloured SIMD "
            "solver instead of the sequential one. With threads above 0 it steps on a pool of that many worker "
            "threads (up to 64), with results identical bit for bit to a world without. While its contact listener "
            "has post_solve, a world steps on the calling thread alone: a post_solve may change any body, which the "
            "parallel step (every island solved before the first post_solve) cannot allow.")
        .def_property(
            "solver", [](const WorldHandle& w) { return SolverName(w.Get()->GetSolverMode()); },
            [](const WorldHandle& w, const std::string& name) { w.Get()->SetSolverMode(SolverMode(name)); },
            "How contacts are solved: \"sequential\" (the default) or \"wide\".")
        .def_property_readonly(
            "threads",
            [](const WorldHandle& w)
            {
                const qxTaskSystem* tasks = w.Get()->GetTaskSystem();
                return tasks ? tasks->GetWorkerCount() : 0;
            },
            "The worker threads the world steps on; 0 for none.")
        .def_property(
            "gravity", [](const WorldHandle& w) { return w.Get()->GetGravity(); },
            [](const WorldHandle& w, const qxVec2& g) { w.Get()->SetGravity(RequireInRange(g, "gravity")); },
            "The gravity in m/s^2.")
        .def_property_readonly(
            "locked", [](const WorldHandle& w) { return w.Get()->IsLocked(); },
            "True inside step (and so inside contact callbacks).")
        .def_property_readonly(
            "body_count", [](const WorldHandle& w) { return w.Get()->GetBodyCount(); }, "The number of bodies.")
        .def_property_readonly(
            "joint_count", [](const WorldHandle& w) { return w.Get()->GetJointCount(); }, "The number of joints.")
        .def_property_readonly(
            "contact_count", [](const WorldHandle& w) { return w.Get()->GetContactCount(); },
            "The number of contacts (pairs of overlapping boxes).")
        .def_property_readonly(
            "bodies",
            [](const WorldHandle& w)
            {
                // The engine's list is newest first (it only ever adds at the head): reversed, creation order.
                auto bodies = HandlesFrom(w.state, w.Get()->GetBodyList());
                std::reverse(bodies.begin(), bodies.end());
                return bodies;
            },
            "Every body in creation order, the row order of transforms() and velocities(): a body's index is the "
            "number of bodies made before it that still exist, so destroying one moves every later body up one "
            "row.")
        .def_property_readonly(
            "bodies_newest_first", [](const WorldHandle& w) { return HandlesFrom(w.state, w.Get()->GetBodyList()); },
            "Every body newest first: the engine's own list order, which the dump and the JSON document follow "
            "(world.bodies gave this order before it became creation order).")
        .def_property_readonly(
            "joints", [](const WorldHandle& w) { return HandlesFrom(w.state, w.Get()->GetJointList()); },
            "Every joint, newest first.")
        .def_property(
            "contact_listener", [](const WorldHandle& w) { return w.state->ContactListener(); },
            [](const WorldHandle& w, const py::object& listener) { w.state->SetContactListener(listener); },
            "An object with any of begin(contact), end(contact), pre_solve(contact) and post_solve(contact, "
            "impulse); None removes it. An exception raised in one is raised again from step().")
        .def("create_body", &CreateBody, py::arg("type") = dynamicBody, py::arg("position") = qxVec2(0.0f, 0.0f),
             py::arg("angle") = 0.0f, py::arg("velocity") = qxVec2(0.0f, 0.0f), py::arg("angular_velocity") = 0.0f,
             py::arg("linear_damping") = 0.0f, py::arg("angular_damping") = 0.0f, py::arg("allow_sleep") = true,
             py::arg("awake") = true, py::arg("fixed_rotation") = false, py::arg("bullet") = false,
             py::arg("active") = true, py::arg("gravity_scale") = 1.0f, py::arg("user_data") = py::none(),
             "Creates a body (dynamic unless told otherwise); add shapes with its create_* methods.")
        .def(
            "destroy_body",
            [](const WorldHandle& w, const Body& b)
            {
                RequireSameWorld(w, b);
                w.state->DestroyBody(b.Get());
            },
            py::arg("body"), "Destroys a body with its fixtures and joints.")
        .def(
            "destroy_joint",
            [](const WorldHandle& w, const Joint& j)
            {
                RequireSameWorld(w, j);
                w.state->DestroyJoint(j.Get());
            },
            py::arg("joint"), "Destroys a joint (and any gear joint coupling it).")
        .def(
            "step",
            [](const WorldHandle& w, float dt, int velocity_iterations, int position_iterations)
            {
                if (!std::isfinite(dt) || dt < 0.0f)
                {
                    throw py::value_error("dt must be a finite number, not negative");
                }
                RequireAccepted(qxIsNormalOrZero(dt), "dt", "must be 0 or a normal float, not subnormal");
                if (velocity_iterations < 0 || position_iterations < 0)
                {
                    throw py::value_error("iteration counts must not be negative");
                }
                // The parallel step solves every island before the first post_solve, so a Python post_solve that
                // changes another island's body would give another world: such a world steps on the calling
                // thread alone, which gives the world a world without threads gives, bit for bit.
                WorldState::WorkScope work(*w.state, "step the world");
                qxWorld* world = w.Get();
                struct Ordered
                {
                    qxWorld* world;
                    qxTaskSystem* tasks;
                    ~Ordered() { world->SetTaskSystem(tasks); }
                } ordered{world, world->GetTaskSystem()};
                if (w.state->HasPostSolve())
                {
                    world->SetTaskSystem(nullptr);
                }
                {
                    // Other Python threads run meanwhile; a Python listener takes the GIL back for each call.
                    py::gil_scoped_release released;
                    world->Step(dt, velocity_iterations, position_iterations);
                }
                w.state->RethrowError();
            },
            py::arg("dt"), py::arg("velocity_iterations") = 8, py::arg("position_iterations") = 3,
            "Advances the world by dt seconds. Other Python threads run meanwhile; one that changes or steps this "
            "world in that time gets LockedError.")
        .def(
            "clear_forces", [](const WorldHandle& w) { w.Get()->ClearForces(); },
            "Clears the forces and torques applied to every body.")
        .def(
            "hash", [](const WorldHandle& w) { return WorldHash(w.Get()); },
            "A 64-bit digest of every body's position, angle, velocities and awake flag, bit for bit.")
        .def(
            "dump",
            [](const WorldHandle& w)
            {
                w.state->RequireUnlocked("dump the world");
                return CaptureStdout([&w] { w.Get()->Dump(); });
            },
            "The engine's dump of the world: C++ source text that rebuilds it.")
        .def("__repr__", [](const WorldHandle& w)
             { return "<qorvath.World with " + std::to_string(w.Get()->GetBodyCount()) + " bodies>"; });
    WorldFlag(cls, "allow_sleeping", &qxWorld::GetAllowSleeping, &qxWorld::SetAllowSleeping,
              "Whether resting bodies may sleep; switching it off wakes every body.");
    WorldFlag(cls, "warm_starting", &qxWorld::GetWarmStarting, &qxWorld::SetWarmStarting,
              "Whether the solver starts from the last step's impulses.");
    WorldFlag(cls, "continuous_physics", &qxWorld::GetContinuousPhysics, &qxWorld::SetContinuousPhysics,
              "Whether fast bodies are swept (time of impact) so they do not tunnel.");
    WorldFlag(cls, "sub_stepping", &qxWorld::GetSubStepping, &qxWorld::SetSubStepping,
              "Whether each step ends after its first time-of-impact sub-step (for debugging).");
    WorldFlag(cls, "auto_clear_forces", &qxWorld::GetAutoClearForces, &qxWorld::SetAutoClearForces,
              "Whether every step ends by clearing the applied forces.");
}
} // namespace qxpy
