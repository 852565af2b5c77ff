#include <cerrno>
#include <string>
#include <vector>

#include "engine/dynamics/qxWorld.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "serializer/ReadFile.h"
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

// The text of a world document file; OSError (FileNotFoundError, IsADirectoryError ...) when it cannot be read.
std::string DocumentText(const std::string& path)
{
    std::string text;
    int error = 0;
    serivo::FileRead result;
    {
        py::gil_scoped_release released;
        result = serivo::ReadRegularFile(path, &text, &error);
    }
    switch (result)
    {
    case serivo::FileRead::read:
        return text;
    case serivo::FileRead::folder:
        error = EISDIR;
        break;
    case serivo::FileRead::notRegular:
        PyErr_Format(PyExc_OSError, "%s is not a regular file (a device or a pipe), not a world document",
                     path.c_str());
        throw py::error_already_set();
    default:
        break;
    }
    errno = error;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
}
// The world a document builds (null if none), the reader's messages kept in it; the new world is no one else's yet, so
// the GIL is not needed.
qxWorld* ReadDocument(QuietSerivo& reader, const std::string& text)
{
    py::gil_scoped_release released;
    return reader.serializer.readFromString(text);
}
} // namespace

void BindWorldFiles(py::class_<WorldHandle>& world)
{
    world
        .def(
            "save_json",
            [](const WorldHandle& w, const std::string& path, bool plain_floats)
            {
                WorldState::WorkScope work(*w.state, "save the world");
                // The OSError says what went wrong; the serializer's own message would only repeat it.
                QuietSerivo writer(plain_floats);
                bool written;
                {
                    py::gil_scoped_release released;
                    written = writer.serializer.writeToFile(w.Get(), path.c_str());
                }
                if (!written)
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
                WorldState::WorkScope work(*w.state, "save the world");
                py::gil_scoped_release released;
                return QuietSerivo(plain_floats).serializer.writeToString(w.Get());
            },
            py::arg("plain_floats") = false, "The world's JSON document as a string.")
        .def_static(
            "load_json",
            [](const std::string& path)
            {
                const std::string text = DocumentText(path);
                QuietSerivo reader(false);
                qxWorld* world = ReadDocument(reader, text);
                return Built(world, reader, path);
            },
            py::arg("path"),
            "A new world built from a JSON document file. Only a regular file is read: a device or a pipe raises "
            "OSError.")
        .def_static(
            "from_json",
            [](const std::string& text)
            {
                QuietSerivo reader(false);
                qxWorld* world = ReadDocument(reader, text);
                return Built(world, reader, "the text");
            },
            py::arg("text"), "A new world built from a JSON document string.");
}
} // namespace qxpy
