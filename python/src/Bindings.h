#pragma once

#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include "engine/collision/shapes/qxShape.h"
#include "engine/joints/qxJoint.h"
#include "python/src/WorldState.h"

class qxThreadPool;

namespace qxpy
{
// The Python World: a handle on the state every other handle of the world shares.
struct WorldHandle
{
    std::shared_ptr<WorldState> state;
    // The world's keeper (see WorldState).
    pybind11::object keeper;

    qxWorld* Get() const { return state->World(); }
};

// A world the module owns, made with this gravity and contact solver, stepping on one of the module's thread pools
// when threads > 0.
WorldHandle NewWorld(const qxVec2& gravity, const std::string& solver, int threads);
// The module's thread pool of this many workers (1 to 64), shared by every world and batch that asks for that size.
qxThreadPool* ModulePool(int threads);
// A world read elsewhere (the serializer); the module takes ownership.
WorldHandle AdoptWorld(qxWorld* world);

// Each adds one part of the API to the module, in the order Module.cpp calls them.
void BindBody(pybind11::module_& m, pybind11::class_<Body>& body);
void BindFixtures(pybind11::module_& m, pybind11::class_<Body>& body);
void BindJoints(pybind11::module_& m, pybind11::class_<WorldHandle>& world);
// The Joint class's attributes for the fields the kinds describe (from BindJoints).
void BindLiveJointFields(pybind11::class_<Joint>& joint);
// A kind's name: "revolute", "prismatic", ...
const char* JointTypeName(qxJointType type);
void BindWorld(pybind11::module_& m, pybind11::class_<WorldHandle>& world);
void BindQueries(pybind11::class_<WorldHandle>& world);
// The engine shape of a qorvath.Shape (from BindFixtures); ValueError for a chain, TypeError for anything else.
const qxShape* EngineShapeOf(const pybind11::handle& shape);
void BindBulkArrays(pybind11::class_<WorldHandle>& world);
void BindWorldFiles(pybind11::class_<WorldHandle>& world);
void BindSnapshots(pybind11::class_<WorldHandle>& world);
void BindScenes(pybind11::module_& m);
void BindBatch(pybind11::module_& m);
} // namespace qxpy
