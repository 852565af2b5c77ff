#pragma once

#include <cassert>
#include <cfloat>
#include <cmath>

#include "engine/foundation/qxMath.h"

// What a caller hands the engine is checked where it enters: bad input is the caller's fault, so builds with
// assertions stop at it, and other builds refuse it (creation returns null, a setter keeps its old value). Nothing
// non-finite thereby enters a world.
inline bool qxAcceptInput(bool valid)
{
    assert(valid && "input refused: not finite, or out of range");
    return valid;
}

inline bool qxIsValid(const qxVec2& v)
{
    return v.IsValid();
}

// Finite and not subnormal: the inverse of such a number is a float again (0 itself is allowed).
inline bool qxIsNormalOrZero(float x)
{
    return qxIsValid(x) && (x == 0.0f || std::fabs(x) >= FLT_MIN);
}

// Stores a setter's value unless it is refused.
template <typename T> inline void qxAssignValid(T& target, const T& value)
{
    if (qxAcceptInput(qxIsValid(value)))
    {
        target = value;
    }
}

// Stores a setter's value unless it is not finite or is subnormal (a spring's frequency or damping: their products
// underflow to zero, and the softness then divides by it).
inline void qxAssignNormal(float& target, float value)
{
    if (qxAcceptInput(qxIsNormalOrZero(value)))
    {
        target = value;
    }
}
