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

// The engine's working range (the README explains each bound). Speeds, accelerations, forces, torques, impulses,
// motor settings, spring frequencies, ratios and material numbers beyond 1e9 in magnitude are refused: the solvers
// multiply them by masses, inverse masses and lever arms and add the products, which a float holds only while each
// factor stays far from the end of its range. Positions and lengths are not bounded here (the broad-phase and the
// shapes cope with any finite one).
constexpr float qx_inputMagnitudeLimit = 1e9f;

// The lightest positive mass a dynamic body may have, in kilograms: the joint solvers multiply two inverse masses
// (1e24 here), and lighter bodies drive those products out of the float range.
constexpr float qx_minBodyMass = 1e-12f;

inline bool qxIsInRange(float x)
{
    return qxIsValid(x) && std::fabs(x) <= qx_inputMagnitudeLimit;
}

inline bool qxIsInRange(const qxVec2& v)
{
    return qxIsInRange(v.x) && qxIsInRange(v.y);
}

// A spring frequency or damping ratio: in range, not subnormal (see qxAssignNormal) and not below zero (a negative
// damping ratio feeds energy in and makes the spring row's mass negative).
inline bool qxIsSpringSetting(float x)
{
    return qxIsNormalOrZero(x) && qxIsInRange(x) && x >= 0.0f;
}

// No mass (zero or below: a dynamic body then takes the fallback of 1 kg), or at least the lightest a body may have.
inline bool qxIsUsableMass(float mass)
{
    return qxIsValid(mass) && (mass <= 0.0f || mass >= qx_minBodyMass);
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
    if (qxAcceptInput(qxIsSpringSetting(value)))
    {
        target = value;
    }
}

// Finite and not below zero: a contact's friction and restitution.
inline bool qxIsFiniteNonNegative(float x)
{
    return qxIsValid(x) && x >= 0.0f;
}

// Damping divides a velocity by 1 + h c: any c of zero or more is safe, a negative one can divide by zero.
inline bool qxIsDamping(float c)
{
    return qxIsFiniteNonNegative(c);
}

inline void qxAssignDamping(float& target, float value)
{
    if (qxAcceptInput(qxIsDamping(value)))
    {
        target = value;
    }
}

// Stores a setter's value unless it is not finite or lies beyond the working range.
inline void qxAssignInRange(float& target, float value)
{
    if (qxAcceptInput(qxIsInRange(value)))
    {
        target = value;
    }
}
