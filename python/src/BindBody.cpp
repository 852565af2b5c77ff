#include <functional>

#include <pybind11/stl.h>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxJoint.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/HandleBindings.h"
#include "python/src/Vec2Caster.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
// A read-write property over a getter and a setter of the engine body.
template <typename T>
void BodyProperty(py::class_<Body>& cls, const char* name, std::function<T(qxBody*)> get,
                  std::function<void(qxBody*, T)> set, const char* doc)
{
    // Both std::functions are captured by value because the property lambdas live as long as the
    // Python class, long after this call has returned. The setter takes a const Body& since only
    // the engine body behind the handle changes, not the handle.
    cls.def_property(
        name, [get](const Body& b) { return get(b.Get()); }, [set](const Body& b, T v) { set(b.Get(), v); }, doc);
}

// The same, for a setter that changes the world's structure (and may end contacts): refused while locked.
template <typename T>
void GuardedBodyProperty(py::class_<Body>& cls, const char* name, const char* action, std::function<T(qxBody*)> get,
                         std::function<void(qxBody*, T)> set, const char* doc)
{
    // The action pointer is stored, not its text, so callers must pass a string literal or
    // something that lives as long. The inner lambda captures by reference and therefore has to
    // run before Restructure returns. It also calls b.Get() itself, so the body is looked up only
    // once Restructure lets the change go ahead.
    cls.def_property(
        name, [get](const Body& b) { return get(b.Get()); },
        [set, action](const Body& b, T v) { b.state->Restructure(action, [&] { set(b.Get(), v); }); }, doc);
}

// Throws ValueError unless the engine would take a body in the state change(def) makes of this one's: the
// definition's check holds every bound the engine sets on a body's state, and a setter the engine refuses would
// otherwise keep its old value without a word.
template <typename Change> void RequireBodyTakes(const qxBody* body, const char* what, Change change)
{
    qxBodyDef def;
    def.type = body->GetType();
    def.position = body->GetPosition();
    def.angle = body->GetAngle();
    def.linearVelocity = body->GetLinearVelocity();
    def.angularVelocity = body->GetAngularVelocity();
    def.linearDamping = body->GetLinearDamping();
    def.angularDamping = body->GetAngularDamping();
    def.gravityScale = body->GetGravityScale();
    change(def);
    if (!qxIsValid(def))
    {
        throw py::value_error(std::string("the engine refuses this ") + what + " for a body");
    }
}

void SetTransform(qxBody* body, const qxVec2& position, float angle)
{
    RequireFinite(position, "position");
    RequireFinite(angle, "angle");
    RequireBodyTakes(body, "transform",
                     [&](qxBodyDef& def)
                     {
                         def.position = position;
                         def.angle = angle;
                     });
    body->SetTransform(position, angle);
}

qxVec2 PointOrCenter(qxBody* body, const py::object& point)
{
    // None selects the centre of mass, where a force has no lever and adds no torque. Away from
    // the centre it does: a force of (0, 10) applied 2 m to the right of it gives 2 * 10 = 20 N m.
    return point.is_none() ? body->GetWorldCenter() : RequireFinite(point.cast<qxVec2>(), "point");
}
} // namespace

void BindBody(py::module_& m, py::class_<Body>& cls)
{
    BindHandleBasics(cls, "body");
    py::enum_<qxBodyType>(m, "BodyType", "How a body moves: static bodies never, kinematic ones by their velocity.",
                          Made<qxBodyType>(Making::byCall), py::is_final())
        .value("STATIC", staticBody)
        .value("KINEMATIC", kinematicBody)
        .value("DYNAMIC", dynamicBody)
        .export_values();

    GuardedBodyProperty<qxVec2>(
        cls, "position", "move a body", [](qxBody* b) { return b->GetPosition(); },
        [](qxBody* b, qxVec2 p) { SetTransform(b, p, b->GetAngle()); }, "The body origin in world metres.");
    GuardedBodyProperty<float>(
        cls, "angle", "move a body", [](qxBody* b) { return b->GetAngle(); },
        [](qxBody* b, float a) { SetTransform(b, b->GetPosition(), a); }, "The rotation in radians.");
    BodyProperty<qxVec2>(
        cls, "velocity", [](qxBody* b) { return b->GetLinearVelocity(); },
        [](qxBody* b, qxVec2 v)
        {
            RequireBodyTakes(b, "velocity", [&](qxBodyDef& def) { def.linearVelocity = RequireFinite(v, "velocity"); });
            b->SetLinearVelocity(v);
        },
        "The velocity of the centre of mass (m/s).");
    BodyProperty<float>(
        cls, "angular_velocity", [](qxBody* b) { return b->GetAngularVelocity(); },
        [](qxBody* b, float w)
        {
            RequireBodyTakes(b, "angular_velocity",
                             [&](qxBodyDef& def) { def.angularVelocity = RequireFinite(w, "angular_velocity"); });
            b->SetAngularVelocity(w);
        },
        "The angular velocity (rad/s).");
    GuardedBodyProperty<qxBodyType>(
        cls, "type", "change a body's type", [](qxBody* b) { return b->GetType(); },
        [](qxBody* b, qxBodyType t) { b->SetType(t); }, "STATIC, KINEMATIC or DYNAMIC.");
    BodyProperty<bool>(
        cls, "awake", [](qxBody* b) { return b->IsAwake(); }, [](qxBody* b, bool f) { b->SetAwake(f); },
        "Whether the body is simulated; putting it to sleep stops it.");
    GuardedBodyProperty<bool>(
        cls, "active", "change whether a body is active", [](qxBody* b) { return b->IsActive(); },
        [](qxBody* b, bool f) { b->SetActive(f); }, "Whether the body takes part in the world at all.");
    BodyProperty<bool>(
        cls, "bullet", [](qxBody* b) { return b->IsBullet(); }, [](qxBody* b, bool f) { b->SetBullet(f); },
        "Whether continuous collision also applies against other dynamic bodies.");
    BodyProperty<bool>(
        cls, "sleeping_allowed", [](qxBody* b) { return b->IsSleepingAllowed(); },
        [](qxBody* b, bool f) { b->SetSleepingAllowed(f); }, "Whether the body may fall asleep when at rest.");
    BodyProperty<float>(
        cls, "linear_damping", [](qxBody* b) { return b->GetLinearDamping(); },
        [](qxBody* b, float v)
        {
            RequireBodyTakes(b, "linear_damping",
                             [&](qxBodyDef& def) { def.linearDamping = RequireFinite(v, "linear_damping"); });
            b->SetLinearDamping(v);
        },
        "Damping of the linear velocity (1/s).");
    BodyProperty<float>(
        cls, "angular_damping", [](qxBody* b) { return b->GetAngularDamping(); },
        [](qxBody* b, float v)
        {
            RequireBodyTakes(b, "angular_damping",
                             [&](qxBodyDef& def) { def.angularDamping = RequireFinite(v, "angular_damping"); });
            b->SetAngularDamping(v);
        },
        "Damping of the angular velocity (1/s).");
    BodyProperty<float>(
        cls, "gravity_scale", [](qxBody* b) { return b->GetGravityScale(); },
        [](qxBody* b, float v)
        {
            RequireBodyTakes(b, "gravity_scale",
                             [&](qxBodyDef& def) { def.gravityScale = RequireFinite(v, "gravity_scale"); });
            b->SetGravityScale(v);
        },
        "Factor on the world's gravity for this body.");

    cls.def_property_readonly(
           "fixed_rotation", [](const Body& b) { return b.Get()->IsFixedRotation(); },
           "Whether the body never rotates (set when it is created).")
        .def_property_readonly(
            "mass", [](const Body& b) { return b.Get()->GetMass(); }, "The mass in kilograms.")
        .def_property_readonly(
            "inertia", [](const Body& b) { return b.Get()->GetInertia(); },
            "The rotational inertia about the body origin (kg m^2).")
        .def_property_readonly(
            "world_center", [](const Body& b) { return b.Get()->GetWorldCenter(); },
            "The centre of mass in world coordinates.")
        .def_property_readonly(
            "local_center", [](const Body& b) { return b.Get()->GetLocalCenter(); },
            "The centre of mass in body coordinates.")
        .def_property_readonly(
            "fixtures", [](const Body& b) { return HandlesFrom(b.state, b.Get()->GetFixtureList()); },
            "The body's fixtures, newest first.")
        .def_property_readonly(
            "joints",
            [](const Body& b)
            {
                std::vector<Joint> joints;
                for (qxJointLink* link = b.Get()->GetJointList(); link; link = link->next)
                {
                    joints.push_back(HandleOf(b.state, link->joint));
                }
                return joints;
            },
            "The joints attached to the body, newest first.")
        .def_property_readonly(
            "world", [](const Body& b) { return WorldHandle{b.state, b.keeper}; }, "The world the body belongs to.")
        .def(
            "apply_force",
            [](const Body& b, const qxVec2& force, const py::object& point)
            {
                qxBody* body = b.Get();
                body->ApplyForce(RequireInRange(force, "force"), PointOrCenter(body, point));
            },
            py::arg("force"), py::arg("point") = py::none(),
            "Applies a force (N) at a world point (the centre of mass by default) until the step ends.")
        .def(
            "apply_impulse",
            [](const Body& b, const qxVec2& impulse, const py::object& point)
            {
                qxBody* body = b.Get();
                body->ApplyLinearImpulse(RequireInRange(impulse, "impulse"), PointOrCenter(body, point));
            },
            py::arg("impulse"), py::arg("point") = py::none(),
            "Applies an impulse (N s) at a world point (the centre of mass by default), changing the velocity now.")
        .def(
            "apply_torque", [](const Body& b, float torque) { b.Get()->ApplyTorque(RequireInRange(torque, "torque")); },
            py::arg("torque"), "Applies a torque (N m) until the step ends.")
        .def(
            "apply_angular_impulse",
            [](const Body& b, float impulse) { b.Get()->ApplyAngularImpulse(RequireInRange(impulse, "impulse")); },
            py::arg("impulse"), "Applies an angular impulse (N m s).")
        .def(
            "world_point", [](const Body& b, const qxVec2& p) { return b.Get()->GetWorldPoint(p); },
            py::arg("local_point"), "A point of the body in world coordinates.")
        .def(
            "local_point", [](const Body& b, const qxVec2& p) { return b.Get()->GetLocalPoint(p); },
            py::arg("world_point"), "A world point in the body's coordinates.")
        .def(
            "velocity_at", [](const Body& b, const qxVec2& p) { return b.Get()->GetLinearVelocityFromWorldPoint(p); },
            py::arg("world_point"), "The velocity of the body's material at a world point.")
        .def(
            "reset_mass_data",
            [](const Body& b)
            {
                b.state->RequireUnlocked("reset a body's mass");
                b.Get()->ResetMassData();
            },
            "Recomputes the mass from the fixtures' densities.")
        .def(
            "destroy", [](const Body& b) { b.state->DestroyBody(b.Get()); },
            "Destroys the body with its fixtures and joints; every handle on them then raises DestroyedError.")
        .def("__repr__",
             [](const Body& b)
             {
                 if (b.record->object == nullptr)
                 {
                     return std::string("<qorvath.Body (destroyed)>");
                 }
                 const qxVec2& p = b.record->object->GetPosition();
                 return "<qorvath.Body at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")>";
             });
}
} // namespace qxpy
