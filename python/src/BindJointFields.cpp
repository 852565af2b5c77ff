#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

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
// One attribute of the Joint class: for each kind that describes a field of that Python name, how a live joint reads
// it and, where the engine lets it change after creation, sets it.
template <typename T> struct LiveAttribute
{
    using Arg = std::conditional_t<std::is_same<T, qxVec2>::value, const qxVec2&, T>;
    struct Kind
    {
        std::function<T(const qxJoint&)> get;
        std::function<void(qxJoint&, Arg)> set;
        std::function<bool(Arg)> takes;
        std::string doc;
    };
    std::string name;
    std::map<qxJointType, Kind> kinds;

    const Kind& Of(const qxJoint& joint) const
    {
        auto kind = kinds.find(joint.GetType());
        if (kind == kinds.end())
        {
            throw py::type_error(name + " is not available on a " + JointTypeName(joint.GetType()) + " joint");
        }
        return kind->second;
    }

    // The kinds that have it, grouped by their description: "revolute, wheel: The motor's torque limit (N m)."
    std::string Doc() const
    {
        bool anyFixed = false;
        bool anySettable = false;
        for (const auto& kind : kinds)
        {
            (kind.second.set ? anySettable : anyFixed) = true;
        }
        std::vector<std::pair<std::string, std::string>> groups;
        for (const auto& kind : kinds)
        {
            auto group = groups.begin();
            while (group != groups.end() && group->second != kind.second.doc)
            {
                ++group;
            }
            const bool marked = anySettable && !kind.second.set;
            const std::string who = JointTypeName(kind.first) + std::string(marked ? " (fixed)" : "");
            if (group == groups.end())
            {
                groups.emplace_back(who, kind.second.doc);
            }
            else
            {
                group->first += ", " + who;
            }
        }
        std::string doc;
        for (const auto& group : groups)
        {
            doc += (doc.empty() ? "" : "\n") + group.first + ": " + group.second;
        }
        if (!anySettable)
        {
            return doc + "\nFixed when the joint is made.";
        }
        return anyFixed ? doc + "\nA kind marked (fixed) keeps the value its definition gave." : doc;
    }
};

struct LiveAttributes
{
    std::map<std::string, LiveAttribute<float>> floats;
    std::map<std::string, LiveAttribute<bool>> flags;
    std::map<std::string, LiveAttribute<qxVec2>> vectors;
    std::map<std::string, LiveAttribute<qxJoint*>> joints;

    auto& Table(float*) { return floats; }
    auto& Table(bool*) { return flags; }
    auto& Table(qxVec2*) { return vectors; }
    auto& Table(qxJoint**) { return joints; }
};

template <typename Joint> struct Collect
{
    LiveAttributes& all;

    template <typename T> void Field(const qxJointField<typename Joint::Def, Joint, T>& field)
    {
        using Attribute = LiveAttribute<T>;
        using Arg = typename Attribute::Arg;
        Attribute& attribute = all.Table(static_cast<T*>(nullptr))[field.python];
        attribute.name = field.python;
        typename Attribute::Kind kind;
        const auto live = field.live;
        kind.get = [live](const qxJoint& joint) { return static_cast<const Joint&>(joint).*live; };
        if (field.set != nullptr)
        {
            kind.set = [field](qxJoint& joint, Arg value) { field.set(static_cast<Joint&>(joint), value); };
            kind.takes = [field](Arg value) { return field.Takes(value); };
        }
        kind.doc = field.doc;
        attribute.kinds[Joint::s_kind.type] = kind;
    }
    template <typename S> void State(const S&) {}
};

py::object Out(const Joint&, float value)
{
    return py::cast(value);
}
py::object Out(const Joint&, bool value)
{
    return py::cast(value);
}
py::object Out(const Joint&, const qxVec2& value)
{
    return py::cast(value);
}
py::object Out(const Joint& j, qxJoint* value)
{
    return value ? py::cast(HandleOf(j.state, value)) : py::none();
}

// The engine's own check, asked first so that a refused value raises instead of being dropped.
void RequireTaken(float value, const char* name, bool taken)
{
    RequireFinite(value, name);
    if (!taken)
    {
        throw py::value_error(std::string(name) + " = " + std::to_string(value) +
                              " is refused by the engine: out of its working range");
    }
}
void RequireTaken(const qxVec2& value, const char* name, bool taken)
{
    RequireFinite(value, name);
    if (!taken)
    {
        throw py::value_error(std::string(name) + " is refused by the engine: out of its working range");
    }
}
void RequireTaken(bool, const char*, bool) {}

[[noreturn]] void Fixed(const qxJoint& joint, const std::string& name)
{
    throw py::attribute_error(std::string("a ") + JointTypeName(joint.GetType()) + " joint's " + name +
                              " cannot change after the joint is made");
}

template <typename T> void Define(py::class_<Joint>& cls, std::shared_ptr<const LiveAttribute<T>> attribute)
{
    using Arg = typename LiveAttribute<T>::Arg;
    py::cpp_function get(
        [attribute](const Joint& j)
        {
            const qxJoint& joint = *j.Get();
            return Out(j, attribute->Of(joint).get(joint));
        });
    // Every attribute has a setter, so that a fixed one says why it cannot change.
    py::cpp_function set;
    if constexpr (std::is_pointer<T>::value)
    {
        set = py::cpp_function(
            [attribute](const Joint& j, const py::object&)
            {
                attribute->Of(*j.Get());
                Fixed(*j.Get(), attribute->name);
            });
    }
    else
    {
        set = py::cpp_function(
            [attribute](const Joint& j, Arg value)
            {
                qxJoint& joint = *j.Get();
                const auto& kind = attribute->Of(joint);
                if (!kind.set)
                {
                    Fixed(joint, attribute->name);
                }
                RequireTaken(value, attribute->name.c_str(), kind.takes(value));
                kind.set(joint, value);
            });
    }
    cls.def_property(attribute->name.c_str(), get, set, py::return_value_policy::move, attribute->Doc().c_str());
}

template <typename T> void DefineAll(py::class_<Joint>& cls, const std::map<std::string, LiveAttribute<T>>& table)
{
    for (const auto& entry : table)
    {
        Define<T>(cls, std::make_shared<const LiveAttribute<T>>(entry.second));
    }
}
} // namespace

void BindLiveJointFields(py::class_<Joint>& joint)
{
    LiveAttributes all;
    qxJointKinds::ForEach(
        [&all](auto* kind)
        {
            using Kind = std::remove_pointer_t<decltype(kind)>;
            Collect<Kind> collect{all};
            Kind::Describe(collect);
        });
    DefineAll(joint, all.floats);
    DefineAll(joint, all.flags);
    DefineAll(joint, all.vectors);
    DefineAll(joint, all.joints);
}
} // namespace qxpy
