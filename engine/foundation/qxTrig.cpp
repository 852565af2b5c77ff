#include "engine/foundation/qxTrig.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Every result here must be the same on every platform, so no product may be fused with a following addition
// into one rounding, whatever the build's flags say (the build passes -ffp-contract=off as well). Clang fuses
// under -ffp-contract=fast despite any pragma, so every product that feeds an addition goes through Unfused.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif

// Intermediate results kept wider than double (x87 arithmetic) would round differently.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1
#error "qxTrig needs double arithmetic evaluated in double precision (on x86 use SSE2)"
#endif

namespace
{

// The product as a value the optimiser cannot see into, so it is rounded on its own before any addition. The
// empty assembly costs nothing; targets without a fused multiply-add instruction (WebAssembly) need none.
inline double Unfused(double product)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__("" : "+x"(product));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__("" : "+w"(product));
#elif defined(__GNUC__) && (defined(__powerpc__) || defined(__s390x__) || defined(__riscv))
    __asm__("" : "+f"(product));
#endif
    return product;
}

const double k_halfPi = 0x1.921fb54442d18p+0;
const double k_pi = 0x1.921fb54442d18p+1;
const double k_twoOverPi = 0x1.45f306dc9c883p-1;

// pi/2 in three parts: the first two have 36 significant bits, so their products with a quadrant count below
// 2^17 are exact.
const double k_halfPi1 = 0x1.921fb54440000p+0;
const double k_halfPi2 = 0x1.68c234c4c0000p-39;
const double k_halfPi3 = 0x1.98a2e03707345p-77;

// Below this the three-part reduction is exact enough; above it the angle is reduced with integers.
const float k_mediumLimit = 65536.0f;

// The binary digits of 2/pi, 32 to a word, after a word of zeros for the windows that start before the point.
const uint32_t k_twoOverPiBits[] = {0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A};

// 32 bits of the table starting at bit index 'bit' (bit 0 is the leading bit of the zero word).
uint32_t TwoOverPiWindow(int bit)
{
    const int word = bit >> 5;
    const int shift = bit & 31;
    if (shift == 0)
    {
        return k_twoOverPiBits[word];
    }
    return (k_twoOverPiBits[word] << shift) | (k_twoOverPiBits[word + 1] >> (32 - shift));
}

// A non-negative finite angle as r + quadrant * pi/2 with |r| <= pi/4 (a hair beyond at the rounding edge).
struct qxReducedAngle
{
    double r;
    int quadrant;
};

// Angles of 2^16 and beyond: with the angle m * 2^k (m a 24-bit integer), the angle times 2/pi modulo 4 is
// m times a 128-bit window of 2/pi's digits, modulo 2^128; the top two bits count the quadrants.
qxReducedAngle ReduceLarge(float angle)
{
    uint32_t bits;
    std::memcpy(&bits, &angle, sizeof bits);
    const uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int k = static_cast<int>((bits >> 23) & 0xFFu) - 150;
    // Digit i of 2/pi (i = 1 right after the point) stands at table bit i + 31; digits before k - 1 only add
    // multiples of 4.
    const int first = k - 1 + 31;
    const uint64_t p3 = m * TwoOverPiWindow(first + 96);
    const uint64_t p2 = m * TwoOverPiWindow(first + 64) + (p3 >> 32);
    const uint64_t p1 = m * TwoOverPiWindow(first + 32) + (p2 >> 32);
    const uint64_t p0 = m * TwoOverPiWindow(first) + (p1 >> 32);
    const uint64_t high = (p0 << 32) | (p1 & 0xFFFFFFFFu);
    const uint64_t low = p2 & 0xFFFFFFFFu;

    // The fraction as a signed value in [-1/2, 1/2): a fraction of one half or more rounds the quadrant up.
    const uint64_t fractionBits = (high << 2) | (low >> 30);
    int64_t fraction;
    std::memcpy(&fraction, &fractionBits, sizeof fraction);
    const int64_t rest = static_cast<int64_t>(((low & 0x3FFFFFFFu) << 32) | (p3 & 0xFFFFFFFFu));

    qxReducedAngle out;
    out.quadrant = static_cast<int>((high >> 62) & 3u) + (fraction < 0 ? 1 : 0);
    const double turns =
        Unfused(static_cast<double>(fraction) * 0x1p-64) + Unfused(static_cast<double>(rest) * 0x1p-126);
    out.r = turns * k_halfPi;
    return out;
}

qxReducedAngle Reduce(float angle)
{
    qxReducedAngle out;
    const double x = angle;
    if (x <= 0x1.921fb6p-1)
    {
        out.r = x;
        out.quadrant = 0;
        return out;
    }
    if (angle >= k_mediumLimit)
    {
        return ReduceLarge(angle);
    }
    // n * k_halfPi1 is exact and within a factor of two of x, so the first subtraction is exact.
    const double n = std::floor(Unfused(x * k_twoOverPi) + 0.5);
    double r = x - Unfused(n * k_halfPi1);
    r = r - Unfused(n * k_halfPi2);
    r = r - Unfused(n * k_halfPi3);
    out.r = r;
    out.quadrant = static_cast<int>(n) & 3;
    return out;
}

// c[0] + c[1] z + ... + c[count - 1] z^(count - 1), by Horner's rule from the highest term.
template <int count> double Polynomial(const double (&c)[count], double z)
{
    double p = c[count - 1];
    for (int i = count - 2; i >= 0; --i)
    {
        p = Unfused(p * z) + c[i];
    }
    return p;
}

// Taylor series about 0 for |r| <= pi/4: their first omitted terms are below 2^-53 of the result.
const double k_sinTerms[] = {-1.0 / 6.0,        1.0 / 120.0,        -1.0 / 5040.0,         1.0 / 362880.0,
                             -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0};
const double k_cosTerms[] = {-0.5,
                             1.0 / 24.0,
                             -1.0 / 720.0,
                             1.0 / 40320.0,
                             -1.0 / 3628800.0,
                             1.0 / 479001600.0,
                             -1.0 / 87178291200.0,
                             1.0 / 20922789888000.0};

double SinKernel(double r)
{
    const double z = r * r;
    const double rz = r * z;
    return r + Unfused(rz * Polynomial(k_sinTerms, z));
}

double CosKernel(double r)
{
    const double z = r * r;
    return 1.0 + Unfused(z * Polynomial(k_cosTerms, z));
}

// atan(t) for 0 <= t <= 1: atan(t) = atan(c) + atan((t - c) / (1 + t c)) with c the nearest eighth, which leaves
// an argument of at most 1/16 for the series.
const double k_atanEighths[] = {0.0,
                                0x1.fd5ba9aac2f6ep-4,
                                0x1.f5b75f92c80ddp-3,
                                0x1.6f61941e4def1p-2,
                                0x1.dac670561bb4fp-2,
                                0x1.1e00babdefeb4p-1,
                                0x1.4978fa3269ee1p-1,
                                0x1.700a7c5784634p-1,
                                0x1.921fb54442d18p-1};

const double k_atanTerms[] = {-1.0 / 3.0, 1.0 / 5.0, -1.0 / 7.0, 1.0 / 9.0, -1.0 / 11.0, 1.0 / 13.0};

double AtanUnit(double t)
{
    const int i = static_cast<int>(Unfused(t * 8.0) + 0.5);
    const double c = i * 0.125;
    const double u = (t - c) / (1.0 + Unfused(t * c));
    const double z = u * u;
    const double uz = u * z;
    const double series = u + Unfused(uz * Polynomial(k_atanTerms, z));
    return k_atanEighths[i] + series;
}

// The sine of the reduced angle advanced by 'quarterTurns' quadrants: 0 gives the sine, 1 the cosine.
double SineOfReduced(const qxReducedAngle& reduced, int quarterTurns)
{
    switch ((reduced.quadrant + quarterTurns) & 3)
    {
    case 0:
        return SinKernel(reduced.r);
    case 1:
        return CosKernel(reduced.r);
    case 2:
        return -SinKernel(reduced.r);
    default:
        return -CosKernel(reduced.r);
    }
}

// The slow, exact path of qxSinCos: the series above for both.
void SinCosOfReference(float angle, float* sine, float* cosine)
{
    if (!std::isfinite(angle))
    {
        *sine = std::numeric_limits<float>::quiet_NaN();
        *cosine = *sine;
        return;
    }
    // Both are even or odd in the angle, so only its magnitude is reduced.
    const qxReducedAngle reduced = Reduce(std::fabs(angle));
    const double sinAbs = SineOfReduced(reduced, 0);
    *sine = static_cast<float>(std::signbit(angle) ? -sinAbs : sinAbs);
    *cosine = static_cast<float>(SineOfReduced(reduced, 1));
}

// The reduction of angles below 2^16 without a call to floor: adding 1.5 * 2^52 rounds the quadrant count to an
// integer, held in the sum's low bits. It may differ from Reduce's count where the angle lies within a rounding of
// an odd multiple of pi/4, which only swaps one kernel for the other at the edge of both ranges.
inline qxReducedAngle ReduceFast(float angle)
{
    qxReducedAngle out;
    const double x = angle;
    if (x <= 0x1.921fb6p-1)
    {
        out.r = x;
        out.quadrant = 0;
        return out;
    }
    const double shifted = Unfused(x * k_twoOverPi) + 0x1.8p52;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const double n = shifted - 0x1.8p52;
    double r = x - Unfused(n * k_halfPi1);
    r = r - Unfused(n * k_halfPi2);
    r = r - Unfused(n * k_halfPi3);
    out.r = r;
    out.quadrant = static_cast<int>(bits & 3u);
    return out;
}

// Shorter polynomials for the fast path, fitted at Chebyshev nodes of z = r^2 on |r| <= pi/4: relative errors
// below 2^-45 (sine) and 2^-41 (cosine), far above the series' but far below a float's half step.
const double k_sinFast[] = {-0x1.555555555516bp-3, 0x1.1111110fd3d43p-7, -0x1.a019fd9b35ee5p-13,
                            0x1.71d9a9f41c5a9p-19, -0x1.aa285788aaa42p-26};
const double k_cosFast[] = {-0x1.fffffffffe697p-2, 0x1.555555514f774p-5, -0x1.6c16bae5ef6d4p-10,
                            0x1.a01298d866458p-16, -0x1.2474e1a97d143p-22};

// Whether a value this close to the series' result might round to another float than the series' does: its
// bits below a float's last one lie within 2^16 steps (a relative 2^-36) of the half-way point.
inline bool NearHalfway(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint64_t below = bits & ((uint64_t{1} << 29) - 1u);
    return below - ((uint64_t{1} << 28) - (uint64_t{1} << 16)) <= (uint64_t{1} << 17);
}

} // namespace

// The short polynomials give the series' float unless their value lies within their error of a half-way point
// between two floats; there, and for the rare large or non-finite angle, the series decides. The result is the
// series' on every float (a test checks all of them).
void qxSinCos(float angle, float* sine, float* cosine)
{
    const float magnitude = std::fabs(angle);
    if (!(magnitude < k_mediumLimit))
    {
        SinCosOfReference(angle, sine, cosine);
        return;
    }

    const qxReducedAngle reduced = ReduceFast(magnitude);
    const double r = reduced.r;
    const double z = r * r;
    const double z2 = z * z;
    const double sinPoly =
        (k_sinFast[0] + z * k_sinFast[1]) + z2 * ((k_sinFast[2] + z * k_sinFast[3]) + z2 * k_sinFast[4]);
    const double cosPoly =
        (k_cosFast[0] + z * k_cosFast[1]) + z2 * ((k_cosFast[2] + z * k_cosFast[3]) + z2 * k_cosFast[4]);
    const double sinR = r + (r * z) * sinPoly;
    const double cosR = 1.0 + z * cosPoly;

    if (NearHalfway(sinR) || NearHalfway(cosR))
    {
        SinCosOfReference(angle, sine, cosine);
        return;
    }

    // Rounding commutes with a change of sign, so the quadrant swaps the two and sets their signs in float.
    const int quadrant = reduced.quadrant;
    const float sinFloat = static_cast<float>(sinR);
    const float cosFloat = static_cast<float>(cosR);
    float s = (quadrant & 1) ? cosFloat : sinFloat;
    float c = (quadrant & 1) ? sinFloat : cosFloat;
    s = ((quadrant & 2) != 0) != std::signbit(angle) ? -s : s;
    c = ((quadrant + 1) & 2) ? -c : c;
    *sine = s;
    *cosine = c;
}

float qxSin(float angle)
{
    if (!std::isfinite(angle))
    {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const double sinAbs = SineOfReduced(Reduce(std::fabs(angle)), 0);
    return static_cast<float>(std::signbit(angle) ? -sinAbs : sinAbs);
}

float qxCos(float angle)
{
    if (!std::isfinite(angle))
    {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(SineOfReduced(Reduce(std::fabs(angle)), 1));
}

float qxAtan2(float y, float x)
{
    if (std::isnan(x) || std::isnan(y))
    {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const double ax = std::fabs(static_cast<double>(x));
    const double ay = std::fabs(static_cast<double>(y));
    const bool left = std::signbit(x);
    const double inf = std::numeric_limits<double>::infinity();

    // The angle of (|x|, |y|) is base; mirrored to the left half when x is negative.
    double angle;
    if (ay == 0.0)
    {
        angle = left ? k_pi : 0.0;
    }
    else if (ax == inf && ay == inf)
    {
        angle = left ? 0x1.2d97c7f3321d2p+1 : 0x1.921fb54442d18p-1;
    }
    else
    {
        double base;
        if (ax == 0.0 || ay == inf)
        {
            base = k_halfPi;
        }
        else if (ax == inf)
        {
            base = 0.0;
        }
        else if (ay <= ax)
        {
            base = AtanUnit(ay / ax);
        }
        else
        {
            base = k_halfPi - AtanUnit(ax / ay);
        }
        angle = left ? k_pi - base : base;
    }
    return static_cast<float>(std::signbit(y) ? -angle : angle);
}
