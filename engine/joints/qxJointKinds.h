#pragma once

#include <cstring>
#include <type_traits>

#include "engine/joints/qxDistanceJoint.h"
#include "engine/joints/qxFrictionJoint.h"
#include "engine/joints/qxGearJoint.h"
#include "engine/joints/qxMouseJoint.h"
#include "engine/joints/qxPrismaticJoint.h"
#include "engine/joints/qxPulleyJoint.h"
#include "engine/joints/qxRevoluteJoint.h"
#include "engine/joints/qxRopeJoint.h"
#include "engine/joints/qxWeldJoint.h"
#include "engine/joints/qxWheelJoint.h"

/// A list of joint kinds; ForEach calls f(static_cast<Kind*>(nullptr)) for each, in order.
template <typename... Kinds> struct qxJointKindList
{
    template <typename F> static void ForEach(F&& f) { (f(static_cast<Kinds*>(nullptr)), ...); }
};

/// Every joint kind: the one list the factory, the serializer and the Python module take the kinds from.
using qxJointKinds = qxJointKindList<qxRevoluteJoint, qxPrismaticJoint, qxDistanceJoint, qxPulleyJoint, qxMouseJoint,
                                     qxGearJoint, qxWheelJoint, qxWeldJoint, qxFrictionJoint, qxRopeJoint>;

/// Calls f(static_cast<Kind*>(nullptr)) for the kind of that type; false when the type is no joint kind.
template <typename F> bool qxWithJointKind(qxJointType type, F&& f)
{
    bool found = false;
    qxJointKinds::ForEach(
        [&](auto* tag)
        {
            if (!found && std::remove_pointer_t<decltype(tag)>::s_kind.type == type)
            {
                found = true;
                f(tag);
            }
        });
    return found;
}

/// The same for the kind of that name ("revolute", "gear", ...).
template <typename F> bool qxWithJointKindNamed(const char* name, F&& f)
{
    bool found = false;
    qxJointKinds::ForEach(
        [&](auto* tag)
        {
            if (!found && std::strcmp(std::remove_pointer_t<decltype(tag)>::s_kind.name, name) == 0)
            {
                found = true;
                f(tag);
            }
        });
    return found;
}
