// Sine, cosine and arctangent that give the same bits on every IEEE-754 platform.
#pragma once

// The C libraries' sinf, cosf and atan2f differ from each other in the last bit on a small share of inputs, so a
// world stepped with them hashes differently on different platforms. These are evaluated in double precision with
// additions, multiplications, divisions and square roots only, and rounded to float once at the end: within one
// ulp of the exact value, nearly always the correctly rounded float.

/// The sine of an angle in radians.
float qxSin(float angle);

/// The cosine of an angle in radians.
float qxCos(float angle);

/// The sine and the cosine of one angle, sharing the argument reduction.
void qxSinCos(float angle, float* sine, float* cosine);

/// The angle of the point (x, y) from the positive x axis, in [-pi, pi], with atan2f's signs and special cases.
float qxAtan2(float y, float x);
