#pragma once

#include <pybind11/pybind11.h>

namespace qxpy
{
// How instances of a class come to be. pybind11 lets Cls.__new__(Cls) make an instance whose C++ value was never
// built, and reading it reads garbage; neither way below leaves one.
enum class Making
{
    // Only the module makes them (a body comes from World.create_body): Cls.__new__ raises TypeError.
    byFactoryOnly,
    // By calling the class: __new__ runs __init__ at once, with the arguments it was given, so Cls.__new__(Cls)
    // gives a fully built default instance or raises as Cls() would. (The later __init__ call is ignored.)
    byCall
};

// For a class whose C++ value holds Python objects: a specialisation with
//     static int Visit(const T& value, visitproc visit, void* arg);  // Py_VISIT each object it owns
//     static void Clear(T& value);                                    // drops them
// lets the garbage collector see, and break, cycles that run through those objects.
template <typename T> struct PythonReferences;

namespace detail
{
// The instance's C++ value, or null while it is not built yet.
template <typename T> T* BuiltValue(PyObject* self)
{
    auto* instance = reinterpret_cast<pybind11::detail::instance*>(self);
    pybind11::detail::value_and_holder v_h = instance->get_value_and_holder(nullptr, false);
    return v_h.inst != nullptr && v_h.holder_constructed() ? v_h.value_ptr<T>() : nullptr;
}

inline PyObject* RefuseNew(PyTypeObject* type, PyObject*, PyObject*)
{
    PyErr_Format(PyExc_TypeError, "%s objects are made by the module (a world, a body or a callback), not directly",
                 type->tp_name);
    return nullptr;
}

inline PyObject* NewAndInit(PyTypeObject* type, PyObject* args, PyObject* kwargs)
{
    PyObject* self = pybind11::detail::pybind11_object_new(type, args, kwargs);
    if (self == nullptr)
    {
        return nullptr;
    }
    PyObject* init = PyObject_GetAttrString(self, "__init__");
    PyObject* result = init ? PyObject_Call(init, args, kwargs) : nullptr;
    Py_XDECREF(init);
    if (result == nullptr)
    {
        Py_DECREF(self);
        return nullptr;
    }
    Py_DECREF(result);
    return self;
}

template <typename T> int Traverse(PyObject* self, visitproc visit, void* arg)
{
    // Instances of a heap type own a reference to it.
    Py_VISIT(Py_TYPE(self));
    const T* value = BuiltValue<T>(self);
    return value ? PythonReferences<T>::Visit(*value, visit, arg) : 0;
}

template <typename T> int Clear(PyObject* self)
{
    if (T* value = BuiltValue<T>(self))
    {
        PythonReferences<T>::Clear(*value);
    }
    return 0;
}

template <typename T, bool collected> void SetUp(PyHeapTypeObject* heapType, Making making)
{
    PyTypeObject* type = &heapType->ht_type;
    type->tp_new = making == Making::byFactoryOnly ? &RefuseNew : &NewAndInit;
    if constexpr (collected)
    {
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;
        type->tp_traverse = &Traverse<T>;
        type->tp_clear = &Clear<T>;
    }
}
} // namespace detail

// The set-up for py::class_<T>: how instances are made, without taking part in garbage collection.
template <typename T> pybind11::custom_type_setup Made(Making making)
{
    return pybind11::custom_type_setup([making](PyHeapTypeObject* type) { detail::SetUp<T, false>(type, making); });
}

// The same for a class with PythonReferences<T>: its instances also take part in garbage collection.
template <typename T> pybind11::custom_type_setup MadeAndCollected(Making making)
{
    return pybind11::custom_type_setup([making](PyHeapTypeObject* type) { detail::SetUp<T, true>(type, making); });
}
} // namespace qxpy
