#pragma once

// Lanes of floats for the wide contact solver. Every operation is the plain IEEE single-precision one that the
// scalar solver performs (no fused multiply-add, min and max pick like qxMin and qxMax, comparisons are false on
// NaN), so a constraint computed in any lane of any width gets the bits it would get alone.

#include "engine/foundation/qxSettings.h"

#include <cmath>
#include <cstring>

/// One float: the portable lane, also used for constraints solved one by one.
struct qxLane1
{
    static constexpr int32 width = 1;
    float v;
};

struct qxMask1
{
    bool m;
};

inline qxLane1 qxLoad(const float* p, qxLane1)
{
    return {*p};
}
inline void qxStore(float* p, qxLane1 a)
{
    *p = a.v;
}
inline qxLane1 qxSplat(float s, qxLane1)
{
    return {s};
}
inline qxLane1 operator+(qxLane1 a, qxLane1 b)
{
    return {a.v + b.v};
}
inline qxLane1 operator-(qxLane1 a, qxLane1 b)
{
    return {a.v - b.v};
}
inline qxLane1 operator*(qxLane1 a, qxLane1 b)
{
    return {a.v * b.v};
}
inline qxLane1 operator/(qxLane1 a, qxLane1 b)
{
    return {a.v / b.v};
}
inline qxLane1 operator-(qxLane1 a)
{
    return {-a.v};
}
inline qxLane1 qxLaneMin(qxLane1 a, qxLane1 b)
{
    return {a.v < b.v ? a.v : b.v};
}
inline qxLane1 qxLaneMax(qxLane1 a, qxLane1 b)
{
    return {a.v > b.v ? a.v : b.v};
}
inline qxMask1 qxGreaterEqual(qxLane1 a, qxLane1 b)
{
    return {a.v >= b.v};
}
inline qxMask1 operator&(qxMask1 a, qxMask1 b)
{
    return {a.m && b.m};
}
inline qxMask1 operator|(qxMask1 a, qxMask1 b)
{
    return {a.m || b.m};
}
/// a where the mask is set, else b.
inline qxLane1 qxSelect(qxMask1 mask, qxLane1 a, qxLane1 b)
{
    return mask.m ? a : b;
}
inline qxLane1 qxLaneSqrt(qxLane1 a)
{
    return {std::sqrt(a.v)};
}
inline qxMask1 qxLess(qxLane1 a, qxLane1 b)
{
    return {a.v < b.v};
}
inline qxMask1 qxEqual(qxLane1 a, qxLane1 b)
{
    return {a.v == b.v};
}
inline qxMask1 operator^(qxMask1 a, qxMask1 b)
{
    return {a.m != b.m};
}
inline bool qxAll(qxMask1 a)
{
    return a.m;
}
inline bool qxAny(qxMask1 a)
{
    return a.m;
}
/// Whether bit `bit` of each lane's representation is set.
inline qxMask1 qxBitSet(qxLane1 a, int32 bit)
{
    uint32 bits;
    std::memcpy(&bits, &a.v, sizeof bits);
    return {((bits >> bit) & 1u) != 0};
}

#if defined(__SSE2__)
#include <emmintrin.h>

/// Four floats in an SSE2 register, which every x86-64 processor has.
struct qxLane4
{
    static constexpr int32 width = 4;
    __m128 v;
};

struct qxMask4
{
    __m128 m;
};

inline qxLane4 qxLoad(const float* p, qxLane4)
{
    return {_mm_loadu_ps(p)};
}
inline void qxStore(float* p, qxLane4 a)
{
    _mm_storeu_ps(p, a.v);
}
inline qxLane4 qxSplat(float s, qxLane4)
{
    return {_mm_set1_ps(s)};
}
inline qxLane4 operator+(qxLane4 a, qxLane4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline qxLane4 operator-(qxLane4 a, qxLane4 b)
{
    return {_mm_sub_ps(a.v, b.v)};
}
inline qxLane4 operator*(qxLane4 a, qxLane4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline qxLane4 operator/(qxLane4 a, qxLane4 b)
{
    return {_mm_div_ps(a.v, b.v)};
}
inline qxLane4 operator-(qxLane4 a)
{
    return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))};
}
// MINPS and MAXPS return the second operand unless the first is strictly smaller (larger): qxMin's and qxMax's rule.
inline qxLane4 qxLaneMin(qxLane4 a, qxLane4 b)
{
    return {_mm_min_ps(a.v, b.v)};
}
inline qxLane4 qxLaneMax(qxLane4 a, qxLane4 b)
{
    return {_mm_max_ps(a.v, b.v)};
}
inline qxMask4 qxGreaterEqual(qxLane4 a, qxLane4 b)
{
    return {_mm_cmpge_ps(a.v, b.v)};
}
inline qxMask4 operator&(qxMask4 a, qxMask4 b)
{
    return {_mm_and_ps(a.m, b.m)};
}
inline qxMask4 operator|(qxMask4 a, qxMask4 b)
{
    return {_mm_or_ps(a.m, b.m)};
}
inline qxLane4 qxSelect(qxMask4 mask, qxLane4 a, qxLane4 b)
{
    return {_mm_or_ps(_mm_and_ps(mask.m, a.v), _mm_andnot_ps(mask.m, b.v))};
}
// SQRTPS is correctly rounded, as sqrtf is.
inline qxLane4 qxLaneSqrt(qxLane4 a)
{
    return {_mm_sqrt_ps(a.v)};
}
inline qxMask4 qxLess(qxLane4 a, qxLane4 b)
{
    return {_mm_cmplt_ps(a.v, b.v)};
}
inline qxMask4 qxEqual(qxLane4 a, qxLane4 b)
{
    return {_mm_cmpeq_ps(a.v, b.v)};
}
inline qxMask4 operator^(qxMask4 a, qxMask4 b)
{
    return {_mm_xor_ps(a.m, b.m)};
}
inline bool qxAll(qxMask4 a)
{
    return _mm_movemask_ps(a.m) == 0xF;
}
inline bool qxAny(qxMask4 a)
{
    return _mm_movemask_ps(a.m) != 0;
}
inline qxMask4 qxBitSet(qxLane4 a, int32 bit)
{
    const __m128i one = _mm_set1_epi32(1 << bit);
    return {_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(a.v), one), one))};
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QX_HAVE_AVX2_LANES 1
#include <immintrin.h>

// Only the functions below use AVX2; the solver calls them only after asking the processor (see
// qxWideContactSolver.cpp), so the rest of the engine runs on any x86-64.
#define QX_AVX2 __attribute__((target("avx2")))

/// Eight floats in an AVX2 register.
struct qxLane8
{
    static constexpr int32 width = 8;
    __m256 v;
};

struct qxMask8
{
    __m256 m;
};

QX_AVX2 inline qxLane8 qxLoad(const float* p, qxLane8)
{
    return {_mm256_loadu_ps(p)};
}
QX_AVX2 inline void qxStore(float* p, qxLane8 a)
{
    _mm256_storeu_ps(p, a.v);
}
QX_AVX2 inline qxLane8 qxSplat(float s, qxLane8)
{
    return {_mm256_set1_ps(s)};
}
QX_AVX2 inline qxLane8 operator+(qxLane8 a, qxLane8 b)
{
    return {_mm256_add_ps(a.v, b.v)};
}
QX_AVX2 inline qxLane8 operator-(qxLane8 a, qxLane8 b)
{
    return {_mm256_sub_ps(a.v, b.v)};
}
QX_AVX2 inline qxLane8 operator*(qxLane8 a, qxLane8 b)
{
    return {_mm256_mul_ps(a.v, b.v)};
}
QX_AVX2 inline qxLane8 operator/(qxLane8 a, qxLane8 b)
{
    return {_mm256_div_ps(a.v, b.v)};
}
QX_AVX2 inline qxLane8 operator-(qxLane8 a)
{
    return {_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f))};
}
QX_AVX2 inline qxLane8 qxLaneMin(qxLane8 a, qxLane8 b)
{
    return {_mm256_min_ps(a.v, b.v)};
}
QX_AVX2 inline qxLane8 qxLaneMax(qxLane8 a, qxLane8 b)
{
    return {_mm256_max_ps(a.v, b.v)};
}
QX_AVX2 inline qxMask8 qxGreaterEqual(qxLane8 a, qxLane8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)};
}
QX_AVX2 inline qxMask8 operator&(qxMask8 a, qxMask8 b)
{
    return {_mm256_and_ps(a.m, b.m)};
}
QX_AVX2 inline qxMask8 operator|(qxMask8 a, qxMask8 b)
{
    return {_mm256_or_ps(a.m, b.m)};
}
QX_AVX2 inline qxLane8 qxSelect(qxMask8 mask, qxLane8 a, qxLane8 b)
{
    return {_mm256_blendv_ps(b.v, a.v, mask.m)};
}
QX_AVX2 inline qxLane8 qxLaneSqrt(qxLane8 a)
{
    return {_mm256_sqrt_ps(a.v)};
}
QX_AVX2 inline qxMask8 qxLess(qxLane8 a, qxLane8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)};
}
QX_AVX2 inline qxMask8 qxEqual(qxLane8 a, qxLane8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)};
}
QX_AVX2 inline qxMask8 operator^(qxMask8 a, qxMask8 b)
{
    return {_mm256_xor_ps(a.m, b.m)};
}
QX_AVX2 inline bool qxAll(qxMask8 a)
{
    return _mm256_movemask_ps(a.m) == 0xFF;
}
QX_AVX2 inline bool qxAny(qxMask8 a)
{
    return _mm256_movemask_ps(a.m) != 0;
}
QX_AVX2 inline qxMask8 qxBitSet(qxLane8 a, int32 bit)
{
    const __m256i one = _mm256_set1_epi32(1 << bit);
    return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_castps_si256(a.v), one), one))};
}
#endif
