#include <pybind11/pybind11.h>

#include "python/src/Bindings.h"
#include "python/src/ContactBridge.h"
#include "python/src/Errors.h"
#include "python/src/HandleBindings.h"

namespace py = pybind11;

PYBIND11_MODULE(_qorvath, m)
{
    m.doc() = "Python binding of the Qorvath 2-D rigid-body physics engine.";
    m.attr("__version__") = QX_VERSION;
    qxpy::BindErrors(m);
    qxpy::BindKeeper(m);
    // Both classes exist before any method that names them in its signature.
    py::class_<qxpy::WorldHandle> world(m, "World", "A physics world: bodies, fixtures, joints and their contacts.",
                                        qxpy::MadeAndCollected<qxpy::WorldHandle>(qxpy::Making::byCall),
                                        py::is_final());
    py::class_<qxpy::Body> body(m, "Body", "A rigid body of a world. The handle keeps the world alive.",
                                qxpy::MadeAndCollected<qxpy::Body>(qxpy::Making::byFactoryOnly), py::is_final());
    qxpy::BindContacts(m);
    qxpy::BindBody(m, body);
    qxpy::BindFixtures(m, body);
    qxpy::BindJoints(m, world);
    qxpy::BindWorld(m, world);
    qxpy::BindQueries(world);
    qxpy::BindBulkArrays(world);
    qxpy::BindWorldFiles(world);
    qxpy::BindSnapshots(world);
    qxpy::BindScenes(m);
    qxpy::BindBatch(m);
}
