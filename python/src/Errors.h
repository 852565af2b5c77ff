#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "engine/foundation/qxMath.h"

class qxWorld;

namespace qxpy
{
// Raised when a handle's engine object (body, fixture, joint, contact) no longer exists.
class DestroyedError : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Raised for a structural change, a step or a dump asked for while the world is stepping.
class LockedError : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Registers both as Python exceptions derived from RuntimeError, and SerializerWarning.
void BindErrors(pybind11::module_& m);

// The warning category of the serializer's notes (a subclass of UserWarning).
pybind11::handle SerializerWarning();
// Issues each message as a SerializerWarning, without its final newline; raises if the warnings filter turns
// one into an error.
void WarnSerializerMessages(const std::vector<std::string>& messages);

// Throws ValueError naming the quantity when it is NaN or infinite.
float RequireFinite(float value, const char* what);
qxVec2 RequireFinite(const qxVec2& value, const char* what);
// Throws ValueError unless the value is finite and above zero.
float RequirePositive(float value, const char* what);

// Throws ValueError naming the quantity unless it lies in the engine's working range (qxIsInRange: finite and at
// most qx_inputMagnitudeLimit in magnitude), as every speed, force, torque, impulse and gravity must: the engine
// would refuse it, and stop at it in builds with assertions.
float RequireInRange(float value, const char* what);
qxVec2 RequireInRange(const qxVec2& value, const char* what);
// Throws ValueError unless the value is finite and not below zero (qxIsFiniteNonNegative).
float RequireNonNegative(float value, const char* what);
// Throws ValueError "<what> <rule>" unless `accepted`, the answer of one of the engine's input checks
// (engine/foundation/qxInputCheck.h) for the value the caller is about to hand it.
void RequireAccepted(bool accepted, const char* what, const char* rule);
} // namespace qxpy
