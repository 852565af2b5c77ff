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
} // namespace qxpy
