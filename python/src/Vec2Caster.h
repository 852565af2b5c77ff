#pragma once

#include <pybind11/pybind11.h>

#include "engine/foundation/qxMath.h"

namespace pybind11
{
namespace detail
{
// The Python vector type, qorvath.Vec2 (a tuple subclass), looked up once; the reference is kept for the process.
inline PyTypeObject* Vec2Type()
{
    static PyTypeObject* type =
        reinterpret_cast<PyTypeObject*>(object(module_::import("qorvath._vec2").attr("Vec2")).release().ptr());
    return type;
}

// A vector crosses into Python as a qorvath.Vec2, an (x, y) tuple, and comes back from any sequence of two numbers.
template <> struct type_caster<qxVec2>
{
public:
    PYBIND11_TYPE_CASTER(qxVec2, _("tuple[float, float]"));

    bool load(handle src, bool)
    {
        if (!src || !PySequence_Check(src.ptr()) || PyUnicode_Check(src.ptr()) || PyBytes_Check(src.ptr()))
        {
            return false;
        }
        sequence seq = reinterpret_borrow<sequence>(src);
        if (seq.size() != 2)
        {
            return false;
        }
        make_caster<float> x, y;
        if (!x.load(seq[0], true) || !y.load(seq[1], true))
        {
            return false;
        }
        value.Set(cast_op<float>(x), cast_op<float>(y));
        return true;
    }

    static handle cast(const qxVec2& v, return_value_policy, handle)
    {
        object x = float_(v.x);
        object y = float_(v.y);
        // Filled as the tuple type fills its own subtypes, without a call to Vec2.__new__.
        PyTypeObject* type = Vec2Type();
        PyObject* vector = type->tp_alloc(type, 2);
        if (vector == nullptr)
        {
            throw error_already_set();
        }
        PyTuple_SET_ITEM(vector, 0, x.release().ptr());
        PyTuple_SET_ITEM(vector, 1, y.release().ptr());
        return vector;
    }
};
} // namespace detail
} // namespace pybind11
