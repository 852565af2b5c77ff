#include <cmath>
#include <cstring>

#include <pybind11/numpy.h>

#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxWorld.h"
#include "engine/foundation/qxInputCheck.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"

namespace py = pybind11;

namespace qxpy
{
namespace
{
using FloatRows = py::array_t<float, py::array::c_style>;

// The three numbers of a body's row: (x, y, angle) or (vx, vy, angular velocity).
struct Columns
{
    void (*read)(const qxBody* body, float* row);
    void (*write)(qxBody* body, const float* row);
    // The engine's check on each number of a row written, and what it asks, for the error.
    bool (*accepts)(float value);
    const char* rule;
};

const Columns kTransforms = {[](const qxBody* b, float* row)
                             {
                                 row[0] = b->GetPosition().x;
                                 row[1] = b->GetPosition().y;
                                 row[2] = b->GetAngle();
                             },
                             [](qxBody* b, const float* row) { b->SetTransform(qxVec2(row[0], row[1]), row[2]); },
                             [](float x) { return qxIsValid(x); }, "finite numbers only"};

const Columns kVelocities = {[](const qxBody* b, float* row)
                             {
                                 row[0] = b->GetLinearVelocity().x;
                                 row[1] = b->GetLinearVelocity().y;
                                 row[2] = b->GetAngularVelocity();
                             },
                             [](qxBody* b, const float* row)
                             {
                                 b->SetLinearVelocity(qxVec2(row[0], row[1]));
                                 b->SetAngularVelocity(row[2]);
                             },
                             [](float x) { return qxIsInRange(x); },
                             "finite numbers of at most the engine's working range in magnitude only"};

// An array's rows go through these bytewise: numpy allows float32 arrays at any byte offset (a view into a byte
// buffer), and a float may not be loaded from or stored to an address that is not a multiple of four.
constexpr size_t RowBytes = 3 * sizeof(float);

void LoadRow(const unsigned char* bytes, float* row)
{
    std::memcpy(row, bytes, 3 * sizeof(float));
}

void StoreRow(const float* row, unsigned char* bytes)
{
    std::memcpy(bytes, row, 3 * sizeof(float));
}

void RequireRows(const py::array& a, int32 bodies, const char* what)
{
    // The dimension count is tested first because shape(1) does not exist for a one-dimensional
    // array. An empty world still needs two dimensions, (0, 3).
    if (a.ndim() != 2 || a.shape(0) != bodies || a.shape(1) != 3)
    {
        throw py::value_error(std::string(what) + " must have shape (body_count, 3) = (" + std::to_string(bodies) +
                              ", 3)");
    }
}

py::array Read(const WorldHandle& w, const Columns& columns, const py::object& out)
{
    const qxWorld* world = w.Get();
    const int32 n = world->GetBodyCount();
    FloatRows rows;
    if (out.is_none())
    {
        rows = FloatRows({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(3)});
    }
    else
    {
        // No conversion: the caller's own memory is filled, or nothing is.
        if (!py::isinstance<py::array>(out) || !out.cast<py::array>().dtype().is(py::dtype::of<float>()))
        {
            throw py::type_error("out must be a numpy array of dtype float32");
        }
        py::array a = out.cast<py::array>();
        RequireRows(a, n, "out");
        if (!(a.flags() & py::array::c_style) || !a.writeable())
        {
            throw py::value_error("out must be C-contiguous and writeable");
        }
        rows = out.cast<FloatRows>();
    }
    // The engine lists the newest body first; the rows go in creation order, so the list fills them from the end.
    auto* bytes = static_cast<unsigned char*>(rows.py::array::mutable_data()) + RowBytes * size_t(n);
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        float row[3];
        columns.read(b, row);
        bytes -= RowBytes;
        StoreRow(row, bytes);
    }
    return rows;
}

void Write(const WorldHandle& w, const Columns& columns, const FloatRows& rows, const char* what)
{
    qxWorld* world = w.Get();
    RequireRows(rows, world->GetBodyCount(), what);
    const auto* data = static_cast<const unsigned char*>(rows.py::array::data());
    for (py::ssize_t i = 0; i < rows.shape(0); ++i)
    {
        float row[3];
        LoadRow(data + RowBytes * size_t(i), row);
        if (!columns.accepts(row[0]) || !columns.accepts(row[1]) || !columns.accepts(row[2]))
        {
            throw py::value_error(std::string(what) + " must hold " + columns.rule);
        }
    }
    data += RowBytes * size_t(rows.shape(0));
    for (qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        float row[3];
        data -= RowBytes;
        LoadRow(data, row);
        columns.write(b, row);
    }
}
} // namespace

void BindBulkArrays(py::class_<WorldHandle>& world)
{
    world
        .def(
            "transforms", [](const WorldHandle& w, const py::object& out) { return Read(w, kTransforms, out); },
            py::arg("out") = py::none(),
            "Every body's (x, y, angle) as an (n, 3) float32 array, rows in the order of bodies (creation order). With "
            "out (a "
            "C-contiguous float32 array of that shape, aligned or not), fills and returns it.")
        .def(
            "set_transforms",
            [](const WorldHandle& w, const py::array_t<float, py::array::c_style | py::array::forcecast>& rows)
            {
                w.state->RequireUnlocked("move bodies");
                Write(w, kTransforms, rows, "transforms");
            },
            py::arg("transforms"), "Moves every body to its row's (x, y, angle), rows in the order of bodies.")
        .def(
            "velocities", [](const WorldHandle& w, const py::object& out) { return Read(w, kVelocities, out); },
            py::arg("out") = py::none(),
            "Every body's (vx, vy, angular velocity) as an (n, 3) float32 array; out as for transforms().")
        .def(
            "set_velocities",
            [](const WorldHandle& w, const py::array_t<float, py::array::c_style | py::array::forcecast>& rows)
            { Write(w, kVelocities, rows, "velocities"); },
            py::arg("velocities"), "Sets every body's (vx, vy, angular velocity) from its row.");
}
} // namespace qxpy
