#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/joints/qxJointKinds.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/HandleBindings.h"
#include "python/src/Vec2Caster.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
// A joint definition as Python builds it: the engine's record plus the body handles it names, which are
// checked and resolved only when the joint is created.
template <typename Def> struct JointDef
{
    Def def;
    py::object bodyA = py::none();
    py::object bodyB = py::none();
    // Gear joints only: the coupled joints, by their Python names.
    std::map<std::string, py::object> joints;
};
} // namespace

// A definition owns the handles it names; a cycle through them (a body whose user data is the definition) is
// collectable.
template <typename Def> struct PythonReferences<JointDef<Def>>
{
    static int Visit(const JointDef<Def>& d, visitproc visit, void* arg)
    {
        Py_VISIT(d.bodyA.ptr());
        Py_VISIT(d.bodyB.ptr());
        for (const auto& joint : d.joints)
        {
            Py_VISIT(joint.second.ptr());
        }
        return 0;
    }
    static void Clear(JointDef<Def>& d)
    {
        d.bodyA = d.bodyB = py::none();
        // Moved out first: dropping a joint may run Python code that looks at the definition.
        std::map<std::string, py::object> joints;
        joints.swap(d.joints);
    }
};

const char* JointTypeName(qxJointType type)
{
    const char* name = "unknown";
    qxJointKinds::WithType(type, [&name](auto* kind) { name = std::remove_pointer_t<decltype(kind)>::s_kind.name; });
    return name;
}

namespace
{

// Lets values such as bool through unchanged. For float and qxVec2 the plain overloads below win
// over the template, so those are checked. They have to stay above Field: a float brings no
// namespace for a later lookup, so an overload declared after Field would be missed and the value
// stored unchecked.
template <typename T> T Checked(T value, const char*)
{
    return value;
}
float Checked(float value, const char* name)
{
    return RequireFinite(value, name);
}
qxVec2 Checked(qxVec2 value, const char* name)
{
    return RequireFinite(value, name);
}

// Owner is the definition or its base (for the fields every joint shares).
template <typename Def, typename Owner, typename M>
void Field(py::class_<JointDef<Def>>& cls, const char* name, M Owner::*member, const char* doc)
{
    // The getter returns a copy, so a vector read from a definition has to be assigned back to
    // take effect. The setter throws before storing, which leaves the old value in place. The
    // lambda keeps the name as a bare pointer, so callers must pass a string literal or other text
    // that lasts as long as the module.
    cls.def_property(
        name, [member](const JointDef<Def>& d) { return d.def.*member; },
        [member, name](JointDef<Def>& d, M value) { d.def.*member = Checked(value, name); }, doc);
}

// The attributes of a definition, one per field its kind describes.
template <typename Joint> struct DefAttributes
{
    using Def = typename Joint::Def;
    py::class_<JointDef<Def>>& cls;

    template <typename T> void Field(const qxJointField<Def, Joint, T>& field)
    {
        qxpy::Field(cls, field.python, field.def, field.doc);
    }
    // A coupled joint is a handle, kept until the joint is created.
    void Field(const qxJointField<Def, Joint, qxJoint*>& field)
    {
        const std::string name = field.python;
        cls.def_property(
            field.python,
            [name](const JointDef<Def>& d)
            {
                auto slot = d.joints.find(name);
                return slot == d.joints.end() ? py::object(py::none()) : slot->second;
            },
            [name](JointDef<Def>& d, py::object value) { d.joints[name] = value; }, field.doc);
    }
    template <typename S> void State(const S&) {}
};

template <typename Joint> void DescribedAttributes(py::class_<JointDef<typename Joint::Def>>& cls)
{
    DefAttributes<Joint> attributes{cls};
    Joint::Describe(attributes);
}

// Turns a stored Python object into a body handle of this world. None is tested first to give an
// error that names the setting; an object of another type fails in the cast.
Body BodyIn(const WorldHandle& world, const py::object& value, const char* name)
{
    if (value.is_none())
    {
        throw py::value_error(std::string("the joint definition needs ") + name);
    }
    Body body = value.cast<Body>();
    // Handles of one world share one state, so comparing the states tells whether the body belongs
    // here. Without this test a joint could link bodies of two worlds.
    if (body.state != world.state)
    {
        throw py::value_error(std::string(name) + " belongs to another world");
    }
    // The result is dropped on purpose: this resolves the handle before it is passed back, and the
    // caller then calls Get() for the pointer.
    body.Get();
    return body;
}

// Definitions take keyword arguments for any of their attributes, in any order.
template <typename Joint>
py::class_<JointDef<typename Joint::Def>> DefClass(py::module_& m, const char* name, const char* doc)
{
    using Def = typename Joint::Def;
    using Holder = JointDef<Def>;
    py::class_<Holder> cls(m, name, doc, MadeAndCollected<Holder>(Making::byCall), py::is_final());
    cls.def(py::init(
                [](const py::kwargs& settings)
                {
                    auto holder = std::make_unique<Holder>();
                    py::object self = py::cast(holder.get(), py::return_value_policy::reference);
                    py::object type = py::type::of(self);
                    for (auto item : settings)
                    {
                        const std::string key = item.first.cast<std::string>();
                        if (!py::hasattr(type, key.c_str()) || key.rfind("_", 0) == 0 || key == "initialize")
                        {
                            throw py::type_error(std::string(py::str(type.attr("__name__"))) + " has no setting '" +
                                                 key + "'");
                        }
                        py::setattr(self, key.c_str(), item.second);
                    }
                    return holder;
                }),
            "Any attribute may be given as a keyword.")
        .def_readwrite("body_a", &Holder::bodyA, "The first body.")
        .def_readwrite("body_b", &Holder::bodyB, "The second body.");
    Field(cls, "collide_connected", &Def::collideConnected, "Whether the two bodies still collide.");
    DescribedAttributes<Joint>(cls);
    return cls;
}

// Asked before creating: the engine refuses by returning null (or, with assertions, by stopping).
qxJoint* CreateChecked(const WorldHandle& world, const qxJointDef& def)
{
    if (!qxIsValid(&def))
    {
        throw py::value_error("the engine refuses this joint definition: a number is out of its working range");
    }
    return world.Get()->CreateJoint(&def);
}

template <typename Def> qxJoint* CreateFrom(const WorldHandle& world, JointDef<Def>& d)
{
    world.state->RequireUnlocked("create a joint");
    Def def = d.def;
    def.bodyA = BodyIn(world, d.bodyA, "body_a").Get();
    def.bodyB = BodyIn(world, d.bodyB, "body_b").Get();
    if (def.bodyA == def.bodyB)
    {
        throw py::value_error("a joint needs two different bodies");
    }
    return CreateChecked(world, def);
}

// Resolves the gear's coupled joints from their handles.
struct GearTargets
{
    const WorldHandle& world;
    JointDef<qxGearJointDef>& holder;
    qxGearJointDef& def;

    void Field(const qxJointField<qxGearJointDef, qxGearJoint, qxJoint*>& field)
    {
        auto slot = holder.joints.find(field.python);
        if (slot == holder.joints.end() || slot->second.is_none())
        {
            throw py::value_error("a gear joint needs joint1 and joint2");
        }
        Joint joint = slot->second.cast<Joint>();
        if (joint.state != world.state)
        {
            throw py::value_error("a gear's joints must belong to its world");
        }
        qxJoint* target = joint.Get();
        if (target->GetType() != revoluteJoint && target->GetType() != prismaticJoint)
        {
            throw py::value_error("a gear couples revolute or prismatic joints only");
        }
        def.*field.def = target;
    }
    template <typename F> void Field(const F&) {}
    template <typename S> void State(const S&) {}
};

qxJoint* CreateGear(const WorldHandle& world, JointDef<qxGearJointDef>& d)
{
    world.state->RequireUnlocked("create a joint");
    qxGearJointDef def = d.def;
    GearTargets targets{world, d, def};
    qxGearJoint::Describe(targets);
    // The gear acts on the moving bodies of its two joints.
    def.bodyA = def.joint1->GetBodyB();
    def.bodyB = def.joint2->GetBodyB();
    return CreateChecked(world, def);
}

// Turns a null result from the engine into a ValueError, so Python does not receive a handle to
// nothing.
Joint Created(const WorldHandle& world, qxJoint* joint)
{
    if (joint == nullptr)
    {
        throw py::value_error("the engine refused this joint definition");
    }
    return HandleOf(world.state, joint);
}

// Each call adds one more overload under the same Python name. pybind11 picks by the argument's
// type, and as every definition type is a class of its own, at most one overload fits; an argument
// of another type ends in a TypeError.
template <typename Def> void Creatable(py::class_<WorldHandle>& world)
{
    world.def(
        "create_joint", [](const WorldHandle& w, JointDef<Def>& d) { return Created(w, CreateFrom(w, d)); },
        py::arg("definition"), "Creates a joint from its definition and returns its handle.");
}

// The live joint as its kind; TypeError for a joint of another kind.
template <typename J> J* As(const Joint& j, qxJointType type, const char* what)
{
    qxJoint* joint = j.Get();
    if (joint->GetType() != type)
    {
        throw py::type_error(std::string(what) + " is not available on a " + JointTypeName(joint->GetType()) +
                             " joint");
    }
    return static_cast<J*>(joint);
}

// Runs f on the joint as whichever of the motorised kinds it is.
template <typename F> auto WithMotor(const Joint& j, F f)
{
    qxJoint* joint = j.Get();
    switch (joint->GetType())
    {
    case revoluteJoint:
        return f(static_cast<qxRevoluteJoint*>(joint));
    case prismaticJoint:
        return f(static_cast<qxPrismaticJoint*>(joint));
    case wheelJoint:
        return f(static_cast<qxWheelJoint*>(joint));
    default:
        throw py::type_error(std::string("a ") + JointTypeName(joint->GetType()) + " joint has no motor");
    }
}

void BindJointHandle(py::module_& m)
{
    py::class_<Joint> joint(m, "Joint", "A joint between two bodies of a world.",
                            MadeAndCollected<Joint>(Making::byFactoryOnly), py::is_final());
    BindHandleBasics(joint, "joint");
    joint
        .def_property_readonly(
            "type", [](const Joint& j) { return JointTypeName(j.Get()->GetType()); },
            "'revolute', 'prismatic', 'distance', 'pulley', 'mouse', 'gear', 'wheel', 'weld', 'friction' or 'rope'.")
        .def_property_readonly(
            "body_a", [](const Joint& j) { return HandleOf(j.state, j.Get()->GetBodyA()); }, "The first body.")
        .def_property_readonly(
            "body_b", [](const Joint& j) { return HandleOf(j.state, j.Get()->GetBodyB()); }, "The second body.")
        .def_property_readonly(
            "anchor_a", [](const Joint& j) { return j.Get()->GetAnchorA(); }, "The anchor on body A, world frame.")
        .def_property_readonly(
            "anchor_b", [](const Joint& j) { return j.Get()->GetAnchorB(); }, "The anchor on body B, world frame.")
        .def_property_readonly(
            "collide_connected", [](const Joint& j) { return j.Get()->GetCollideConnected(); },
            "Whether the two bodies still collide.")
        .def(
            "reaction_force", [](const Joint& j, float inv_dt) { return j.Get()->GetReactionForce(inv_dt); },
            py::arg("inv_dt"), "The force on body B (N) for the last step of 1/inv_dt seconds.")
        .def(
            "reaction_torque", [](const Joint& j, float inv_dt) { return j.Get()->GetReactionTorque(inv_dt); },
            py::arg("inv_dt"), "The torque on body B (N m) for the last step of 1/inv_dt seconds.")
        .def_property_readonly(
            "angle", [](const Joint& j) { return As<qxRevoluteJoint>(j, revoluteJoint, "angle")->GetJointAngle(); },
            "Revolute joints: the joint angle (rad).")
        .def_property_readonly(
            "translation",
            [](const Joint& j)
            {
                if (j.Get()->GetType() == wheelJoint)
                {
                    return static_cast<qxWheelJoint*>(j.Get())->GetJointTranslation();
                }
                return As<qxPrismaticJoint>(j, prismaticJoint, "translation")->GetJointTranslation();
            },
            "Prismatic and wheel joints: the translation along the axis (m).")
        .def_property_readonly(
            "speed", [](const Joint& j) { return WithMotor(j, [](auto* joint) { return joint->GetJointSpeed(); }); },
            "Revolute, prismatic and wheel joints: the joint speed.")
        .def_property(
            "motor_enabled",
            [](const Joint& j) { return WithMotor(j, [](auto* joint) { return joint->IsMotorEnabled(); }); },
            [](const Joint& j, bool flag) { WithMotor(j, [flag](auto* joint) { joint->EnableMotor(flag); }); },
            "Revolute, prismatic and wheel joints: whether the motor drives the joint.")
        .def(
            "destroy", [](const Joint& j) { j.state->DestroyJoint(j.Get()); },
            "Destroys the joint (and any gear joint coupling it).")
        .def("__repr__",
             [](const Joint& j)
             {
                 return j.record->object
                            ? std::string("<qorvath.Joint ") + JointTypeName(j.record->object->GetType()) + ">"
                            : std::string("<qorvath.Joint (destroyed)>");
             });
    // What each kind describes: limits, motors, springs, lengths, ratios, forces, anchors.
    BindLiveJointFields(joint);
}

// Sets the bodies of a definition from handles and hands their engine bodies to f.
template <typename Def, typename F> py::object InitializeWith(py::object self, const Body& a, const Body& b, F f)
{
    // Cast to a reference, so the changes reach the definition Python holds and not a copy.
    JointDef<Def>& d = self.cast<JointDef<Def>&>();
    // Runs before the handles are stored. The callers' lambdas check their points before calling
    // Initialize, so a bad point leaves both the record and the two bodies as they were. Whether
    // the bodies differ and share the target world is left to CreateFrom.
    f(d.def, a.Get(), b.Get());
    d.bodyA = py::cast(a);
    d.bodyB = py::cast(b);
    // Returning the same object lets Python chain the calls, as in
    // world.create_joint(RevoluteJointDef().initialize(a, b, p)).
    return self;
}

// initialize(body_a, body_b, anchor) for the kinds whose frame follows from one world anchor.
template <typename Def> void AnchorInitializer(py::class_<JointDef<Def>>& cls, const char* doc)
{
    cls.def(
        "initialize",
        [](py::object self, const Body& a, const Body& b, const qxVec2& anchor)
        {
            // Def is named explicitly because it cannot be deduced from a plain Python object.
            // Capturing by reference is fine here: InitializeWith runs the lambda before it
            // returns and does not keep it.
            return InitializeWith<Def>(self, a, b,
                                       [&](Def& def, qxBody* ba, qxBody* bb)
                                       { def.Initialize(ba, bb, RequireFinite(anchor, "anchor")); });
        },
        py::arg("body_a"), py::arg("body_b"), py::arg("anchor"), doc);
}

// initialize(body_a, body_b, anchor, axis) for the kinds that move along a world direction.
template <typename Def> void AxisInitializer(py::class_<JointDef<Def>>& cls, const char* doc)
{
    cls.def(
        "initialize",
        [](py::object self, const Body& a, const Body& b, const qxVec2& anchor, const qxVec2& axis)
        {
            // An axis of no length gives no direction to move along. The squared length is
            // compared with a squared epsilon, which avoids a root. As the axis is checked for
            // finite values here, it is passed on below without a second check.
            if (RequireFinite(axis, "axis").LengthSquared() <= qx_epsilon * qx_epsilon)
            {
                throw py::value_error("the axis must not be zero");
            }
            return InitializeWith<Def>(self, a, b,
                                       [&](Def& def, qxBody* ba, qxBody* bb)
                                       { def.Initialize(ba, bb, RequireFinite(anchor, "anchor"), axis); });
        },
        py::arg("body_a"), py::arg("body_b"), py::arg("anchor"), py::arg("axis"), doc);
}
} // namespace

void BindJoints(py::module_& m, py::class_<WorldHandle>& world)
{
    BindJointHandle(m);

    auto revolute = DefClass<qxRevoluteJoint>(m, "RevoluteJointDef", "A pin: the bodies turn about one point.");
    AnchorInitializer(revolute, "Sets the bodies, the pivot from a world point, and the current relative angle; "
                                "returns the definition.");

    auto prismatic = DefClass<qxPrismaticJoint>(m, "PrismaticJointDef", "A slider along one axis of body A.");
    AxisInitializer(prismatic, "Sets the bodies, the anchor from a world point and the axis from a world direction; "
                               "returns the definition.");

    auto distance = DefClass<qxDistanceJoint>(m, "DistanceJointDef", "Holds two anchor points at a distance.");
    distance.def(
        "initialize",
        [](py::object self, const Body& a, const Body& b, const qxVec2& anchor_a, const qxVec2& anchor_b)
        {
            return InitializeWith<qxDistanceJointDef>(
                self, a, b,
                [&](qxDistanceJointDef& def, qxBody* ba, qxBody* bb)
                { def.Initialize(ba, bb, RequireFinite(anchor_a, "anchor_a"), RequireFinite(anchor_b, "anchor_b")); });
        },
        py::arg("body_a"), py::arg("body_b"), py::arg("anchor_a"), py::arg("anchor_b"),
        "Sets the bodies and anchors from world points, and their distance as the length; returns the definition.");

    auto pulley = DefClass<qxPulleyJoint>(m, "PulleyJointDef", "Two bodies on a rope over two fixed pulleys.");
    pulley.def(
        "initialize",
        [](py::object self, const Body& a, const Body& b, const qxVec2& ground_a, const qxVec2& ground_b,
           const qxVec2& anchor_a, const qxVec2& anchor_b, float ratio)
        {
            RequirePositive(ratio, "ratio");
            return InitializeWith<qxPulleyJointDef>(
                self, a, b,
                [&](qxPulleyJointDef& def, qxBody* ba, qxBody* bb)
                {
                    def.Initialize(ba, bb, RequireFinite(ground_a, "ground_anchor_a"),
                                   RequireFinite(ground_b, "ground_anchor_b"), RequireFinite(anchor_a, "anchor_a"),
                                   RequireFinite(anchor_b, "anchor_b"), ratio);
                });
        },
        py::arg("body_a"), py::arg("body_b"), py::arg("ground_anchor_a"), py::arg("ground_anchor_b"),
        py::arg("anchor_a"), py::arg("anchor_b"), py::arg("ratio") = 1.0f,
        "Sets the bodies, pulleys and anchors (world points) and the current rope lengths; returns the definition.");

    DefClass<qxMouseJoint>(m, "MouseJointDef", "Pulls a point of body B towards a target.");

    DefClass<qxGearJoint>(m, "GearJointDef", "Couples two revolute or prismatic joints by a ratio.");

    auto wheel = DefClass<qxWheelJoint>(m, "WheelJointDef", "A wheel on a sprung axis of body A.");
    AxisInitializer(wheel, "Sets the bodies, the anchor from a world point and the axis from a world direction; "
                           "returns the definition.");

    auto weld = DefClass<qxWeldJoint>(m, "WeldJointDef", "Glues two bodies together.");
    AnchorInitializer(weld, "Sets the bodies, the anchor from a world point and the current relative angle; "
                            "returns the definition.");

    auto friction = DefClass<qxFrictionJoint>(m, "FrictionJointDef", "Top-down friction between two bodies.");
    AnchorInitializer(friction, "Sets the bodies and the anchor from a world point; returns the definition.");

    DefClass<qxRopeJoint>(m, "RopeJointDef", "Keeps two anchors at most a length apart.");

    qxJointKinds::ForEach(
        [&world](auto* kind)
        {
            using Joint = std::remove_pointer_t<decltype(kind)>;
            if constexpr (!Joint::s_kind.bodiesFromJoints)
            {
                Creatable<typename Joint::Def>(world);
            }
        });
    world.def(
        "create_joint", [](const WorldHandle& w, JointDef<qxGearJointDef>& d) { return Created(w, CreateGear(w, d)); },
        py::arg("definition"), "Creates a gear joint; its bodies are the moving bodies of joint1 and joint2.");
}
} // namespace qxpy
