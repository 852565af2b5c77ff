/*
 * Saves worlds as JSON and builds new ones from it, through a file or a string. Saving requires an
 * unlocked world; loading passes the serializer's result through Built, which adopts it or raises.
 * File trouble reaches Python as OSError, unusable content as ValueError.
 */
#include <fstream>
#include <string>

#include "engine/dynamics/qxWorld.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "serializer/Serivo.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
// Takes ownership of the world; null means the text could not be read as one. source only names
// the input in the message.
WorldHandle Built(qxWorld* world, const std::string& source)
{
    if (world == nullptr)
    {
        throw py::value_error(source + " is not a world document");
    }
    return AdoptWorld(world);
}
} // namespace

void BindWorldFiles(py::class_<WorldHandle>& world)
{
    world
        .def(
            "save_json",
            [](const WorldHandle& w, const std::string& path, bool plain_floats)
            {
                w.state->RequireUnlocked("save the world");
                Serivo serializer(plain_floats);
                if (!serializer.writeToFile(w.Get(), path.c_str()))
                {
                    // Reads errno, so no other call may come between the failed write and this
                    // line. Python picks the subclass from it, such as PermissionError for EACCES.
                    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
                    throw py::error_already_set();
                }
            },
            py::arg("path"), py::arg("plain_floats") = false,
            "Writes the world as a JSON document. Floats are kept bit for bit as hex strings unless plain_floats.")
        .def(
            "to_json",
            [](const WorldHandle& w, bool plain_floats)
            {
                w.state->RequireUnlocked("save the world");
                return Serivo(plain_floats).writeToString(w.Get());
            },
            py::arg("plain_floats") = false, "The world's JSON document as a string.")
        .def_static(
            "load_json",
            [](const std::string& path)
            {
                // Opened once just to tell a missing or unreadable file from a bad document, as a
                // null world alone would raise ValueError for both. The temporary stream closes
                // before the real read.
                if (!std::ifstream(path).is_open())
                {
                    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
                    throw py::error_already_set();
                }
                return Built(Serivo(false).readFromFile(path.c_str()), path);
            },
            py::arg("path"), "A new world built from a JSON document file.")
        .def_static(
            "from_json", [](const std::string& text) { return Built(Serivo(false).readFromString(text), "the text"); },
            py::arg("text"), "A new world built from a JSON document string.");
}
} // namespace qxpy
