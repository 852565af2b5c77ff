#include "python/src/Errors.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxInputCheck.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
// Made once, with the module; the module keeps its own reference.
PyObject* s_serializerWarning = nullptr;
} // namespace

void BindErrors(py::module_& m)
{
    s_serializerWarning = PyErr_NewExceptionWithDoc(
        "qorvath.SerializerWarning",
        "A note of the JSON serializer about a world it read: the document's switches that differ from a new "
        "world's. Silence them with warnings.simplefilter(\"ignore\", qorvath.SerializerWarning).",
        PyExc_UserWarning, nullptr);
    if (s_serializerWarning == nullptr)
    {
        throw py::error_already_set();
    }
    m.add_object("SerializerWarning", py::handle(s_serializerWarning));
    py::register_exception<DestroyedError>(m, "DestroyedError", PyExc_RuntimeError).doc() =
        "The body, fixture, joint or contact behind this handle no longer exists.";
    py::register_exception<LockedError>(m, "LockedError", PyExc_RuntimeError).doc() =
        "The world is inside its step (or a callback of it) and cannot be changed, stepped or dumped now.";
}

py::handle SerializerWarning()
{
    return s_serializerWarning;
}

void WarnSerializerMessages(const std::vector<std::string>& messages)
{
    for (std::string text : messages)
    {
        while (!text.empty() && text.back() == '\n')
        {
            text.pop_back();
        }
        if (PyErr_WarnEx(s_serializerWarning, text.c_str(), 1) != 0)
        {
            throw py::error_already_set();
        }
    }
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

namespace
{
std::string WorkingRange()
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g", double(qx_inputMagnitudeLimit));
    return std::string("must be a finite number of at most ") + text + " in magnitude (the engine's working range)";
}
} // namespace

float RequireInRange(float value, const char* what)
{
    if (!qxIsInRange(value))
    {
        throw py::value_error(std::string(what) + " " + WorkingRange());
    }
    return value;
}

qxVec2 RequireInRange(const qxVec2& value, const char* what)
{
    if (!qxIsInRange(value))
    {
        throw py::value_error(std::string(what) + ": each coordinate " + WorkingRange());
    }
    return value;
}

float RequireNonNegative(float value, const char* what)
{
    RequireAccepted(qxIsFiniteNonNegative(value), what, "must be a finite number, not negative");
    return value;
}

void RequireAccepted(bool accepted, const char* what, const char* rule)
{
    if (!accepted)
    {
        throw py::value_error(std::string(what) + " " + rule);
    }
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
