#pragma once

#include <functional>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "python/src/Bindings.h"
#include "python/src/TypeSetup.h"
#include "python/src/WorldState.h"

namespace qxpy
{
// A handle owns one reference to its world's keeper, through which the collector reaches the world's Python objects.
template <typename T> struct PythonReferences<Handle<T>>
{
    static int Visit(const Handle<T>& h, visitproc visit, void* arg)
    {
        Py_VISIT(h.keeper.ptr());
        return 0;
    }
    static void Clear(Handle<T>&) {}
};

template <> struct PythonReferences<WorldHandle>
{
    static int Visit(const WorldHandle& w, visitproc visit, void* arg)
    {
        Py_VISIT(w.keeper.ptr());
        return 0;
    }
    static void Clear(WorldHandle&) {}
};

// The members every handle class shares: alive, user_data, and equality and hashing by engine object.
template <typename T> void BindHandleBasics(pybind11::class_<Handle<T>>& cls, const std::string& kind)
{
    cls.def_property_readonly(
           "alive", [](const Handle<T>& h) { return h.record->object != nullptr; },
           ("False once the " + kind + " has been destroyed.").c_str())
        .def_property(
            "user_data", [](const Handle<T>& h) { return h.record->userData; },
            [](const Handle<T>& h, pybind11::object data) { h.record->userData = data; }, "Any Python object of yours.")
        .def("__eq__", [](const Handle<T>& a, const Handle<T>& b) { return a == b; })
        // Anything else (None, another kind of handle) is simply not equal, as Python objects compare by default:
        // `body == None` is False and `None in bodies` works.
        .def("__eq__",
             [](const Handle<T>&, const pybind11::object&)
             { return pybind11::reinterpret_borrow<pybind11::object>(Py_NotImplemented); })
        .def("__hash__", [](const Handle<T>& h) { return std::hash<const void*>()(h.record.get()); });
}

// Handles on an engine list (bodies, fixtures, joints) from its first element, in list order.
template <typename T> std::vector<Handle<T>> HandlesFrom(const std::shared_ptr<WorldState>& state, T* first)
{
    std::vector<Handle<T>> handles;
    for (T* object = first; object; object = object->GetNext())
    {
        handles.push_back(HandleOf(state, object));
    }
    return handles;
}
} // namespace qxpy
