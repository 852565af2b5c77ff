#pragma once

#include <memory>

#include <pybind11/pybind11.h>

#include "engine/dynamics/qxWorldCallbacks.h"

class qxContact;

namespace qxpy
{
class WorldState;

// A contact as a callback sees it. The engine may free the contact after the callback, so the view goes dead
// when the callback returns and then raises on every use.
struct ContactView
{
    qxContact* contact;
    std::shared_ptr<WorldState> state;

    qxContact* Get() const;
};

// The solver's impulses on one contact, one entry per manifold point.
struct ContactImpulse
{
    pybind11::tuple normalImpulses;
    pybind11::tuple tangentImpulses;
};

// Forwards the engine's contact events to a Python object's begin, end, pre_solve and post_solve methods
// (each optional), after the world's own listener (a scene's, which may steer its contacts) when it has one. An
// exception from Python is kept by the world's state and raised after the step.
class ContactBridge : public qxContactListener
{
public:
    ContactBridge(WorldState* state, const pybind11::object& listener, qxContactListener* chained);

    void BeginContact(qxContact* contact) override;
    void EndContact(qxContact* contact) override;
    void PreSolve(qxContact* contact, const qxManifold* oldManifold) override;
    void PostSolve(qxContact* contact, const qxContactImpulse* impulse) override;

    bool HasPostSolve() const { return !m_postSolve.is_none(); }
    // The listener's methods, for the garbage collector (see WorldState).
    int VisitPython(visitproc visit, void* arg) const;

private:
    // Calls method(view, extra...) unless it is missing or an earlier callback failed.
    template <typename... Extra> void Call(const pybind11::object& method, qxContact* contact, Extra&&... extra);

    WorldState* m_state;
    qxContactListener* m_chained;
    pybind11::object m_begin;
    pybind11::object m_end;
    pybind11::object m_preSolve;
    pybind11::object m_postSolve;
};

void BindContacts(pybind11::module_& m);
} // namespace qxpy
