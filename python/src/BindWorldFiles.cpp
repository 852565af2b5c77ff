#include <fstream>
#include <string>
#include <vector>

#include "engine/dynamics/qxWorld.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "serializer/Serivo.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
// A serializer whose messages are kept for Python instead of printed on standard output.
struct QuietSerivo
{
    QuietSerivo(const QuietSerivo&) = delete;
    explicit QuietSerivo(bool plainFloats) : serializer(plainFloats)
    {
        serializer.setMessageHandler([this](const std::string& text) { messages.push_back(text); });
    }

    Serivo serializer;
    std::vector<std::string> messages;
};

// The world read, with the reader's notes as warnings; a failed read raises ValueError with the reader's reasons.
WorldHandle Built(qxWorld* world, const QuietSerivo& reader, const std::string& source)
{
    if (world == nullptr)
    {
        std::string reasons;
        for (const std::string& text : reader.messages)
        {
            reasons += text;
        }
        while (!reasons.empty() && reasons.back() == '\n')
        {
            reasons.pop_back();
        }
        throw py::value_error(source + " is not a world document" + (reasons.empty() ? "" : ":\n" + reasons));
    }
    WorldHandle handle = AdoptWorld(world);
    WarnSerializerMessages(reader.messages);
    return handle;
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
                // The OSError says what went wrong; the serializer's own message would only repeat it.
                QuietSerivo writer(plain_floats);
                if (!writer.serializer.writeToFile(w.Get(), path.c_str()))
                {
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
                return QuietSerivo(plain_floats).serializer.writeToString(w.Get());
            },
            py::arg("plain_floats") = false, "The world's JSON document as a string.")
        .def_static(
            "load_json",
            [](const std::string& path)
            {
                if (!std::ifstream(path).is_open())
                {
                    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
                    throw py::error_already_set();
                }
                QuietSerivo reader(false);
                qxWorld* world = reader.serializer.readFromFile(path.c_str());
                return Built(world, reader, path);
            },
            py::arg("path"), "A new world built from a JSON document file.")
        .def_static(
            "from_json",
            [](const std::string& text)
            {
                QuietSerivo reader(false);
                qxWorld* world = reader.serializer.readFromString(text);
                return Built(world, reader, "the text");
            },
            py::arg("text"), "A new world built from a JSON document string.");
}
} // namespace qxpy
