#pragma once

#include <pybind11/pybind11.h>

#include "engine/foundation/qxMath.h"

namespace pybind11
{
namespace detail
{
// A vector crosses into Python as an (x, y) tuple and comes back from any sequence of two numbers.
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

    static handle cast(const qxVec2& v, return_value_policy, handle) { return make_tuple(v.x, v.y).release(); }
};
} // namespace detail
} // namespace pybind11
