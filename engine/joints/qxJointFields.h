#pragma once

#include <type_traits>

#include "engine/foundation/qxFieldUnit.h"
#include "engine/joints/qxJoint.h"

/// One field of a joint kind, declared once in the kind's `Describe`: the definition member a user sets, the joint
/// member it becomes, its default, and its names in the dump (the member's own), the JSON document and Python.
/// T is float, bool, qxVec2 or qxJoint* (a joint the kind couples).
///
/// Where the engine lets a field change after creation, `Settable` names the joint's setter and the check that setter
/// makes (a value failing it is refused and the joint keeps its old one), so a binding can refuse the value first.
///
/// The JSON document writes the live member under `key` and reads it back into the definition, unless the field
/// says otherwise here: no key (not carried), `writtenAs` (another value is written), `readBack` false (written,
/// never read), `olderKey` (also read under the name earlier documents used) or `accepts` (the element is refused
/// when the value read fails it).
template <typename Def, typename Joint, typename T> struct qxJointField
{
    const char* name;
    T Def::*def;
    T Joint::*live;
    T initial;
    const char* key;
    const char* python;
    const char* doc;
    qxFieldUnit unit = qxFieldUnit::other;
    T (*writtenAs)(const Joint&) = nullptr;
    bool readBack = true;
    const char* olderKey = nullptr;
    bool (*accepts)(const T&) = nullptr;
    /// Written as a real number in either of the document's float modes.
    bool alwaysReal = false;

    /// How a setter takes T: numbers and flags by value, vectors by reference.
    using Arg = std::conditional_t<std::is_same<T, qxVec2>::value, const qxVec2&, T>;
    /// The live joint's setter (null where the value is fixed at creation) and the check it applies (null: any value).
    void (*set)(Joint&, Arg) = nullptr;
    bool (*takes)(Arg) = nullptr;

    qxJointField Metres() const
    {
        qxJointField f = *this;
        f.unit = qxFieldUnit::metres;
        return f;
    }
    qxJointField WrittenAs(T (*value)(const Joint&)) const
    {
        qxJointField f = *this;
        f.writtenAs = value;
        return f;
    }
    qxJointField NotReadBack() const
    {
        qxJointField f = *this;
        f.readBack = false;
        return f;
    }
    qxJointField OlderKey(const char* older) const
    {
        qxJointField f = *this;
        f.olderKey = older;
        return f;
    }
    qxJointField Accepts(bool (*check)(const T&)) const
    {
        qxJointField f = *this;
        f.accepts = check;
        return f;
    }
    qxJointField AlwaysReal() const
    {
        qxJointField f = *this;
        f.alwaysReal = true;
        return f;
    }
    /// The member function that changes the field on a live joint, with the check it makes.
    template <void (Joint::*Setter)(Arg)> qxJointField Settable(bool (*check)(Arg) = nullptr) const
    {
        return SettableBy([](Joint& joint, Arg value) { (joint.*Setter)(value); }, check);
    }
    /// As Settable, for a setter that takes more than this field (a pair of limits).
    qxJointField SettableBy(void (*setter)(Joint&, Arg), bool (*check)(Arg) = nullptr) const
    {
        qxJointField f = *this;
        f.set = setter;
        f.takes = check;
        return f;
    }
    /// Whether a live joint would take this value.
    bool Takes(Arg value) const { return takes == nullptr || takes(value); }
};

/// Joint state the JSON document carries beside the definition's fields: written from the live joint and, when
/// `restore` is set, given back to the joint the reader created.
template <typename Joint, typename T> struct qxJointState
{
    const char* key;
    T (*written)(const Joint&);
    void (*restore)(Joint&, const T&);
};

/// The name and the dump's definition type of a joint kind.
struct qxJointKindInfo
{
    qxJointType type;
    /// The definition's type as the dump writes it.
    const char* defName;
    /// The kind's name in the JSON document and in Python.
    const char* name;
    /// A gear takes its bodies from the joints it couples instead of from its definition.
    bool bodiesFromJoints;
};

/// The anchors in their bodies' frames as the JSON document writes them: through the world frame and back.
qxVec2 qxJointAnchorInBodyA(const qxJoint& joint);
qxVec2 qxJointAnchorInBodyB(const qxJoint& joint);

/// Shorthand for a kind's `Describe`: fields of Joint (whose definition is Joint::Def).
template <typename Joint> struct qxFieldsOf
{
    using Def = typename Joint::Def;
    template <typename T> using Field = qxJointField<Def, Joint, T>;

    static Field<float> Float(const char* name, float Def::*def, float Joint::*live, float initial, const char* key,
                              const char* python, const char* doc)
    {
        return {name, def, live, initial, key, python, doc};
    }
    static Field<bool> Bool(const char* name, bool Def::*def, bool Joint::*live, const char* key, const char* python,
                            const char* doc)
    {
        return {name, def, live, false, key, python, doc};
    }
    static Field<qxVec2> Vec(const char* name, qxVec2 Def::*def, qxVec2 Joint::*live, qxVec2 initial, const char* key,
                             const char* python, const char* doc)
    {
        return {name, def, live, initial, key, python, doc};
    }
    /// The two local anchors most kinds have, stored as "anchorA" and "anchorB".
    static Field<qxVec2> LocalAnchorA(qxVec2 Joint::*live, qxVec2 initial = qxVec2(0.0f, 0.0f))
    {
        return Vec("localAnchorA", &Def::localAnchorA, live, initial, "anchorA", "local_anchor_a",
                   "The anchor on body A, in body A's frame.")
            .WrittenAs([](const Joint& joint) { return qxJointAnchorInBodyA(joint); });
    }
    static Field<qxVec2> LocalAnchorB(qxVec2 Joint::*live, qxVec2 initial = qxVec2(0.0f, 0.0f))
    {
        return Vec("localAnchorB", &Def::localAnchorB, live, initial, "anchorB", "local_anchor_b",
                   "The anchor on body B, in body B's frame.")
            .WrittenAs([](const Joint& joint) { return qxJointAnchorInBodyB(joint); });
    }
};

/// Sets every field a kind describes to its default.
template <typename Def> struct qxDefaultsVisitor
{
    Def& def;
    template <typename F> void Field(const F& field) { def.*field.def = field.initial; }
    template <typename S> void State(const S&) {}
};

/// Sets every described field of a definition to its default.
template <typename Joint> void qxSetDefaults(typename Joint::Def& def)
{
    qxDefaultsVisitor<typename Joint::Def> visitor{def};
    Joint::Describe(visitor);
}

/// One line of the dump per field, as source text that sets the definition's member.
template <typename Joint> struct qxJoint::DumpLines
{
    const Joint& joint;
    void Line(const char* name, float value) { qxLog("  jd.%s = %.15lef;\n", name, value); }
    void Line(const char* name, bool value) { qxLog("  jd.%s = bool(%d);\n", name, value); }
    void Line(const char* name, const qxVec2& v) { qxLog("  jd.%s.Set(%.15lef, %.15lef);\n", name, v.x, v.y); }
    void Line(const char* name, const qxJoint* other) { qxLog("  jd.%s = joints[%d];\n", name, other->m_index); }
    template <typename F> void Field(const F& field) { Line(field.name, joint.*field.live); }
    template <typename S> void State(const S&) {}
};

/// The kind's block of the world dump: its definition's fields in the order `Describe` lists them.
template <typename Joint> void qxJoint::DumpDescribed(const Joint& joint) const
{
    DumpLines<Joint> lines{joint};
    DumpHead(Joint::s_kind.defName);
    Joint::Describe(lines);
    DumpTail();
}
