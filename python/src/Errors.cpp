/*
 * Registers the module's own exception types and provides the number checks the bindings apply
 * before values reach the engine. Each check returns its argument, so it can wrap a value in
 * place, and raises ValueError naming it otherwise.
 */
#include "python/src/Errors.h"

#include <cmath>
#include <string>

#include "engine/dynamics/qxWorld.h"

namespace py = pybind11;

namespace qxpy
{
void BindErrors(py::module_& m)
{
    // Deriving from RuntimeError lets Python code catch it without importing the specific type.
    py::register_exception<DestroyedError>(m, "DestroyedError", PyExc_RuntimeError).doc() =
        "The body, fixture, joint or contact behind this handle no longer exists.";
    py::register_exception<LockedError>(m, "LockedError", PyExc_RuntimeError).doc() =
        "The world is inside its step (or a callback of it) and cannot be changed, stepped or dumped now.";
}

float RequireFinite(float value, const char* what)
{
    if (!std::isfinite(value))
    {
        throw py::value_error(std::string(what) + " must be a finite number");
    }
    return value;
}

qxVec2 RequireFinite(const qxVec2& value, const char* what)
{
    if (!std::isfinite(value.x) || !std::isfinite(value.y))
    {
        throw py::value_error(std::string(what) + " must have finite coordinates");
    }
    return value;
}

float RequirePositive(float value, const char* what)
{
    // Zero is refused as well as negatives, unlike in RequireFinite.
    if (!std::isfinite(value) || !(value > 0.0f))
    {
        throw py::value_error(std::string(what) + " must be a finite number above zero");
    }
    return value;
}
} // namespace qxpy
