/*
 * Gives tests repeatable random values and checks that floats are finite. Each helper draws from
 * one 64-bit state that advances on every draw, so the seed and the order of calls fix the
 * results.
 */
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/foundation/qxMath.h"

namespace qxtest
{
// splitmix64: the same sequence on every platform and standard library.
class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed) {}

    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // In [0, n).
    int32 Index(int32 n) { return int32(Next() % uint64_t(n)); }
    // In [0, 1).
    float Unit() { return float(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // Unit stays below 1, so p = 0 never succeeds and p = 1 always does.
    bool Chance(float p) { return Unit() < p; }
    qxVec2 Vec(float lo, float hi) { return qxVec2(Range(lo, hi), Range(lo, hi)); }

private:
    uint64_t m_state;
};

inline bool Finite(float x)
{
    return std::isfinite(x);
}

inline bool Finite(const qxVec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace qxtest
