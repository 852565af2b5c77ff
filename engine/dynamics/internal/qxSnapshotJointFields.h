#pragma once

#include "engine/dynamics/internal/qxSnapshotValues.h"
#include "engine/joints/qxJointKinds.h"

#include <type_traits>

// A joint kind's part of a snapshot: the fields its Describe lists (the live members), then the state its
// DescribeSolverState lists, each value in the order listed. float, a joint's index in the world's list (int32),
// a bool and a limit state (one byte each), and vectors and matrices as their floats column by column.
namespace qxSnapshotJoint
{

using qxSnapshotValue::Get;
using qxSnapshotValue::Put;

// Writes a live joint. jointIndex gives a coupled joint's index.
template <typename Joint, typename IndexOf> struct Writer
{
    const Joint& joint;
    qxByteWriter& w;
    const IndexOf& jointIndex;

    template <typename F> void Field(const F& field) { Value(joint.*field.live); }
    template <typename S> void State(const S&) {}
    template <typename T> void Member(T Joint::*member) { Value(joint.*member); }

    template <typename T> void Value(const T& v) { Put(w, v); }
    void Value(qxJoint* const& other) { w.I32(jointIndex(other)); }
};

// Reads and checks a kind's bytes. A coupled joint's index must name an older joint (a later one in the list):
// joints[0 .. jointCount) with index > self; the indices go to coupled[0], coupled[1].
template <typename Joint> struct Checker
{
    qxByteReader& r;
    int32 self;
    int32 jointCount;
    bool valid = true;
    int32 coupled[2] = {-1, -1};
    int32 coupledCount = 0;

    template <typename F> void Field(const F&)
    {
        Value(static_cast<typename MemberType<decltype(F::live)>::type*>(nullptr));
    }
    template <typename S> void State(const S&) {}
    template <typename T> void Member(T Joint::*) { Value(static_cast<T*>(nullptr)); }

    template <typename P> struct MemberType;
    template <typename T, typename C> struct MemberType<T C::*>
    {
        using type = T;
    };

    template <typename T> void Value(T*)
    {
        T v;
        valid = Get(r, v) && valid;
    }
    void Value(qxJoint**)
    {
        const int32 index = r.I32();
        if (index <= self || index >= jointCount || coupledCount == 2)
        {
            valid = false;
            return;
        }
        coupled[coupledCount++] = index;
    }
};

// Reads checked bytes into a definition; jointAt gives the joint of an index.
template <typename Joint, typename JointAt> struct DefinitionReader
{
    typename Joint::Def& def;
    qxByteReader& r;
    const JointAt& jointAt;

    template <typename F> void Field(const F& field) { Value(def.*field.def); }
    template <typename S> void State(const S&) {}
    template <typename T> void Member(T Joint::*)
    {
        T skipped;
        Get(r, skipped);
    }

    template <typename T> void Value(T& v) { Get(r, v); }
    void Value(qxJoint*& v) { v = jointAt(r.I32()); }
};

// Reads checked bytes into a live joint; coupled joints stay as they are (they are structure).
template <typename Joint> struct LiveReader
{
    Joint& joint;
    qxByteReader& r;

    template <typename F> void Field(const F& field) { Value(joint.*field.live); }
    template <typename S> void State(const S&) {}
    template <typename T> void Member(T Joint::*member) { Value(joint.*member); }

    template <typename T> void Value(T& v) { Get(r, v); }
    void Value(qxJoint*&) { r.I32(); }
};

template <typename Joint, typename Visitor> void Visit(Visitor& visitor)
{
    Joint::Describe(visitor);
    Joint::DescribeSolverState(visitor);
}

} // namespace qxSnapshotJoint
