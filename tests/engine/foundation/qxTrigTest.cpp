#include "engine/foundation/qxTrig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace
{

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Distance in representable floats, across zero too.
int64_t UlpDistance(float a, float b)
{
    auto ordered = [](float v)
    {
        const int64_t bits = static_cast<int32_t>(Bits(v));
        return bits < 0 ? static_cast<int64_t>(INT32_MIN) - bits : bits;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// The C library's functions, called at run time (never folded by the compiler).
float (*volatile g_librarySin)(float) = sinf;
float (*volatile g_libraryCos)(float) = cosf;
float (*volatile g_libraryAtan2)(float, float) = atan2f;
double (*volatile g_librarySinDouble)(double) = sin;
double (*volatile g_libraryCosDouble)(double) = cos;
double (*volatile g_libraryAtan2Double)(double, double) = atan2;

// Every 997th float pattern (all signs and exponents, the huge angles of the integer reduction included).
template <typename Visit> void ForSampledFloats(Visit visit)
{
    for (uint64_t pattern = 0; pattern < 0x100000000ull; pattern += 997)
    {
        const float x = FromBits(static_cast<uint32_t>(pattern));
        if (std::isfinite(x))
        {
            visit(x);
        }
    }
}

// A fixed pseudo-random stream of float pairs for atan2: half arbitrary bit patterns, half moderate values.
struct PairStream
{
    uint64_t state = 88172645463325252ull;

    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }

    void NextPair(int i, float* y, float* x)
    {
        const uint64_t v = Next();
        const uint32_t lowWord = static_cast<uint32_t>(v);
        const uint32_t highWord = static_cast<uint32_t>(v >> 32);
        if (i % 2 == 0)
        {
            *y = FromBits(lowWord);
            *x = FromBits(highWord);
        }
        else
        {
            *y = static_cast<float>(static_cast<int32_t>(lowWord)) * 1e-9f;
            *x = static_cast<float>(static_cast<int32_t>(highWord)) * 1e-9f;
        }
    }
};

} // namespace

TEST(qxTrig, ExactValuesAndSpecialCases)
{
    const float pi = FromBits(0x40490FDBu);
    const float halfPi = FromBits(0x3FC90FDBu);
    const float quarterPi = FromBits(0x3F490FDBu);
    const float threeQuarterPi = FromBits(0x4016CBE4u);
    const float inf = std::numeric_limits<float>::infinity();

    EXPECT_EQ(Bits(qxSin(0.0f)), Bits(0.0f));
    EXPECT_EQ(Bits(qxSin(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(qxCos(0.0f), 1.0f);
    EXPECT_EQ(qxCos(-0.0f), 1.0f);
    // Below 2^-12 the sine of x rounds to x itself.
    for (float tiny : {1e-45f, -1e-30f, 1e-10f, 0x1p-13f})
    {
        EXPECT_EQ(Bits(qxSin(tiny)), Bits(tiny)) << tiny;
        EXPECT_EQ(qxCos(tiny), 1.0f) << tiny;
    }
    for (float bad : {inf, -inf, std::numeric_limits<float>::quiet_NaN()})
    {
        EXPECT_TRUE(std::isnan(qxSin(bad)));
        EXPECT_TRUE(std::isnan(qxCos(bad)));
        float s = 0.0f, c = 0.0f;
        qxSinCos(bad, &s, &c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    }

    struct Case
    {
        float y, x, expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},     {-0.0f, 1.0f, -0.0f},        {0.0f, 0.0f, 0.0f},      {-0.0f, 0.0f, -0.0f},
        {0.0f, -0.0f, pi},      {-0.0f, -0.0f, -pi},         {0.0f, -1.0f, pi},       {-0.0f, -1.0f, -pi},
        {1.0f, 0.0f, halfPi},   {-1.0f, -0.0f, -halfPi},     {1.0f, 1.0f, quarterPi}, {-1.0f, -1.0f, -threeQuarterPi},
        {inf, inf, quarterPi},  {inf, -inf, threeQuarterPi}, {-inf, inf, -quarterPi}, {inf, 5.0f, halfPi},
        {-inf, -5.0f, -halfPi}, {5.0f, inf, 0.0f},           {-5.0f, inf, -0.0f},     {5.0f, -inf, pi},
        {-5.0f, -inf, -pi},     {3e38f, 1e-38f, halfPi},     {1e-40f, 1e30f, 0.0f},   {1.0f, -3e38f, pi},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Bits(qxAtan2(c.y, c.x)), Bits(c.expected)) << c.y << ", " << c.x;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(qxAtan2(nan, 1.0f)));
    EXPECT_TRUE(std::isnan(qxAtan2(1.0f, nan)));
}

// The bits are the contract: a digest of the three functions over a fixed set of inputs is recorded here and must
// come out the same on every platform and in every build (Release, Debug, sanitizers, clang, WebAssembly).
TEST(qxTrig, DigestOfResultsIsTheRecordedOne)
{
    uint64_t digest = 1469598103934665603ull;
    auto mix = [&digest](float value)
    {
        digest ^= Bits(value);
        digest *= 1099511628211ull;
    };
    ForSampledFloats(
        [&](float x)
        {
            mix(qxSin(x));
            mix(qxCos(x));
        });
    PairStream pairs;
    for (int i = 0; i < 1000000; ++i)
    {
        float y, x;
        pairs.NextPair(i, &y, &x);
        mix(qxAtan2(y, x));
    }
    EXPECT_EQ(digest, 0xe1a57236786962b5ull) << std::hex << digest;
}

// Within one ulp of the C library everywhere, the same float nearly always, and the correctly rounded float of the
// library's double-precision result (far more accurate than a float) on all but a handful of inputs.
TEST(qxTrig, SineAndCosineAgreeWithTheCLibrary)
{
    int64_t count = 0, sameAsFloatLibrary = 0, sameAsDoubleLibrary = 0, worst = 0;
    ForSampledFloats(
        [&](float x)
        {
            const float results[2] = {qxSin(x), qxCos(x)};
            const float floatLibrary[2] = {g_librarySin(x), g_libraryCos(x)};
            const float doubleLibrary[2] = {static_cast<float>(g_librarySinDouble(x)),
                                            static_cast<float>(g_libraryCosDouble(x))};
            for (int k = 0; k < 2; ++k)
            {
                ++count;
                const int64_t d = UlpDistance(results[k], floatLibrary[k]);
                worst = d > worst ? d : worst;
                sameAsFloatLibrary += d == 0 ? 1 : 0;
                sameAsDoubleLibrary += Bits(results[k]) == Bits(doubleLibrary[k]) ? 1 : 0;
            }
        });
    EXPECT_LE(worst, 1);
    EXPECT_GE(static_cast<double>(sameAsFloatLibrary) / count, 0.99);
    EXPECT_GE(static_cast<double>(sameAsDoubleLibrary) / count, 0.99999);
}

TEST(qxTrig, ArctangentAgreesWithTheCLibrary)
{
    int64_t count = 0, sameAsFloatLibrary = 0, sameAsDoubleLibrary = 0, worst = 0;
    PairStream pairs;
    for (int i = 0; i < 1000000; ++i)
    {
        float y, x;
        pairs.NextPair(i, &y, &x);
        if (!std::isfinite(y) || !std::isfinite(x))
        {
            continue;
        }
        ++count;
        const float result = qxAtan2(y, x);
        const int64_t d = UlpDistance(result, g_libraryAtan2(y, x));
        worst = d > worst ? d : worst;
        sameAsFloatLibrary += d == 0 ? 1 : 0;
        sameAsDoubleLibrary += Bits(result) == Bits(static_cast<float>(g_libraryAtan2Double(y, x))) ? 1 : 0;
    }
    EXPECT_LE(worst, 1);
    EXPECT_GE(static_cast<double>(sameAsFloatLibrary) / count, 0.75);
    EXPECT_GE(static_cast<double>(sameAsDoubleLibrary) / count, 0.99999);
}

TEST(qxTrig, IdentitiesHold)
{
    ForSampledFloats(
        [](float x)
        {
            float s, c;
            qxSinCos(x, &s, &c);
            ASSERT_EQ(Bits(s), Bits(qxSin(x))) << x;
            ASSERT_EQ(Bits(c), Bits(qxCos(x))) << x;
            ASSERT_EQ(Bits(qxSin(-x)), Bits(-s)) << x;
            ASSERT_EQ(Bits(qxCos(-x)), Bits(c)) << x;
            ASSERT_LE(std::fabs(s), 1.0f);
            ASSERT_NEAR(static_cast<double>(s) * s + static_cast<double>(c) * c, 1.0, 1.5e-7) << x;
        });
    // The angle of a rotation comes back from its sine and cosine.
    for (float angle = -3.14f; angle <= 3.14f; angle += 0.01f)
    {
        EXPECT_NEAR(qxAtan2(qxSin(angle), qxCos(angle)), angle, 4e-7f) << angle;
    }
}

namespace
{
// qxSinCos gives qxSin's and qxCos's bits; the count of floats in [first, last] (bit patterns) where it does not.
uint64_t SinCosMismatches(uint64_t first, uint64_t last)
{
    uint64_t mismatches = 0;
    for (uint64_t pattern = first; pattern <= last; ++pattern)
    {
        const float x = FromBits(static_cast<uint32_t>(pattern));
        float s, c;
        qxSinCos(x, &s, &c);
        // NaN results compare by kind: every non-finite angle gives a quiet NaN.
        const bool sameSine = Bits(s) == Bits(qxSin(x)) || (std::isnan(s) && std::isnan(qxSin(x)));
        const bool sameCosine = Bits(c) == Bits(qxCos(x)) || (std::isnan(c) && std::isnan(qxCos(x)));
        mismatches += sameSine && sameCosine ? 0 : 1;
    }
    return mismatches;
}
} // namespace

TEST(qxTrig, SinCosMatchesAroundEveryQuadrantEdge)
{
    // Every float within 2^14 representable steps of k pi/4, k = 1..64, both signs: where the reduction changes
    // quadrant and the two kernels swap roles.
    for (int k = 1; k <= 64; ++k)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const uint32_t centre = Bits(sign * static_cast<float>(k * 0.78539816339744830962));
            EXPECT_EQ(SinCosMismatches(centre - 16384u, centre + 16384u), 0u) << k << " " << sign;
        }
    }
}

// Every one of the 2^32 floats, on every hardware thread: about a minute on eight cores. Opt in with
//   qxTrigTest --gtest_also_run_disabled_tests --gtest_filter='*EveryFloat*'
TEST(qxTrig, DISABLED_SinCosMatchesSinAndCosForEveryFloat)
{
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const uint64_t total = 0x100000000ull;
    std::vector<uint64_t> mismatches(threads, 0);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                const uint64_t first = total * t / threads;
                const uint64_t last = total * (t + 1) / threads - 1;
                mismatches[t] = SinCosMismatches(first, last);
            });
    }
    uint64_t sum = 0;
    for (unsigned t = 0; t < threads; ++t)
    {
        workers[t].join();
        sum += mismatches[t];
    }
    EXPECT_EQ(sum, 0u);
}
