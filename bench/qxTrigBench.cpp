// The engine's own sine, cosine and arctangent against the C library's, over angles the engine meets (a rotation's
// angle within a few turns) and over wide ones that need the integer reduction.
#include "engine/foundation/qxTrig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

// Values rise from -range in 4096 steps, and the added 0.001 * i carries the top end past range.
// With range 8, i = 0 gives -8, i = 2048 gives 0 + 2.048, and i = 4095 gives about 7.996 + 4.095 =
// 12.09.
std::vector<float> Angles(float range)
{
    std::vector<float> angles(4096);
    for (size_t i = 0; i < angles.size(); ++i)
    {
        angles[i] = range * (2.0f * static_cast<float>(i) / static_cast<float>(angles.size()) - 1.0f) + 0.001f * i;
    }
    return angles;
}

// F is a template argument, so each instantiation has a callee known at compile time, which may be
// inlined where its body is visible. DoNotOptimize keeps every result alive; without it the calls
// could be dropped as unused.
template <float (*F)(float)> void Unary(benchmark::State& state)
{
    const std::vector<float> angles = Angles(static_cast<float>(state.range(0)));
    for (auto _ : state)
    {
        for (float a : angles)
        {
            benchmark::DoNotOptimize(F(a));
        }
    }
    state.SetItemsProcessed(state.iterations() * angles.size());
}

// Neighbouring values form the (y, x) pairs, so 4096 values give 4095 calls, and the item count
// drops by one to match. Neighbours lie only about 0.0025 apart, so y and x are nearly equal.
template <float (*F)(float, float)> void Binary(benchmark::State& state)
{
    const std::vector<float> angles = Angles(3.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i + 1 < angles.size(); ++i)
        {
            benchmark::DoNotOptimize(F(angles[i], angles[i + 1]));
        }
    }
    state.SetItemsProcessed(state.iterations() * (angles.size() - 1));
}

// Both of one angle, as a rotation needs them: at once, and one after the other.
template <bool together> void SineAndCosine(benchmark::State& state)
{
    const std::vector<float> angles = Angles(static_cast<float>(state.range(0)));
    for (auto _ : state)
    {
        for (float a : angles)
        {
            float s, c;
            if (together)
            {
                qxSinCos(a, &s, &c);
            }
            else
            {
                s = qxSin(a);
                c = qxCos(a);
            }
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
    }
    // An item is one angle, not one call, so the joint call and the two separate calls compare
    // directly.
    state.SetItemsProcessed(state.iterations() * angles.size());
}

void LibrarySinCos(benchmark::State& state)
{
    const std::vector<float> angles = Angles(static_cast<float>(state.range(0)));
    for (auto _ : state)
    {
        for (float a : angles)
        {
            float s, c;
            // A GNU extension rather than standard C, so the C library must provide it.
            sincosf(a, &s, &c);
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * angles.size());
}

// Gives Unary a function of exactly its parameter type.
float LibrarySin(float a)
{
    return sinf(a);
}
float LibraryCos(float a)
{
    return cosf(a);
}
float LibraryAtan2(float y, float x)
{
    return atan2f(y, x);
}

} // namespace

BENCHMARK(Unary<qxSin>)->Name("qxSin")->Arg(8)->Arg(1000000);
BENCHMARK(Unary<LibrarySin>)->Name("sinf")->Arg(8)->Arg(1000000);
BENCHMARK(Unary<qxCos>)->Name("qxCos")->Arg(8)->Arg(1000000);
BENCHMARK(Unary<LibraryCos>)->Name("cosf")->Arg(8)->Arg(1000000);
BENCHMARK(SineAndCosine<true>)->Name("qxSinCos")->Arg(1)->Arg(8)->Arg(1000000);
BENCHMARK(SineAndCosine<false>)->Name("qxSin+qxCos")->Arg(1)->Arg(8)->Arg(1000000);
BENCHMARK(LibrarySinCos)->Name("sincosf")->Arg(8)->Arg(1000000);
// Binary never reads state.range, so no Arg is needed.
BENCHMARK(Binary<qxAtan2>)->Name("qxAtan2");
BENCHMARK(Binary<LibraryAtan2>)->Name("atan2f");
