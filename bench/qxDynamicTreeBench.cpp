/*
 * Times a dynamic bounding-box tree, and the broad-phase over it, on 10,000 pseudo-random boxes.
 * The tree is measured directly for insertion, area queries and ray casts; the broad-phase is
 * measured for moving or touching all proxies and then collecting pairs. Small callback structs
 * count what the engine reports, and those counts go out beside the times to show how much work a
 * round did. Inputs come from a fixed-seed generator and, like the query and move setups, are made
 * before the timed loop.
 */
#include "engine/collision/qxBroadPhase.h"
#include "engine/collision/qxDynamicTree.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kProxyCount = 10000;

struct Rng
{
    unsigned state = 12345u;
    float Range(float lo, float hi)
    {
        // Unsigned arithmetic wraps modulo 2^32, so overflow here is well defined and part of the
        // generator.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in such a generator, and keeps the
        // next 16. Dividing by 65535 makes both ends reachable: 0 gives lo, 65535 gives hi.
        return lo + (hi - lo) * static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
    }
};

// Boxes of 0.5 to 1.5 m scattered over a square sized for about one neighbour each.
std::vector<qxAABB> MakeBoxes(int count)
{
    // A new generator starts from the same seed, so each call with the same count returns the same
    // boxes.
    Rng rng;
    std::vector<qxAABB> boxes(static_cast<size_t>(count));
    for (qxAABB& b : boxes)
    {
        float x = rng.Range(-100.0f, 100.0f), y = rng.Range(-100.0f, 100.0f);
        b.lower.Set(x, y);
        b.upper.Set(x + rng.Range(0.5f, 1.5f), y + rng.Range(0.5f, 1.5f));
    }
    return boxes;
}

// Call after the timed loop, since it reads the final iteration count. The inverted rate yields
// time per operation: 10,000 operations in a 5 ms iteration show as 500 ns.
void PerOperation(benchmark::State& state, int64_t operationsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * operationsPerIteration);
    state.counters["time/op"] =
        benchmark::Counter(static_cast<double>(operationsPerIteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct PairCounter
{
    int64_t pairs = 0;
    // Ignores the user data, so proxies can be created with null.
    void AddPair(void*, void*) { ++pairs; }
};

struct QueryCounter
{
    int64_t hits = 0;
    bool QueryCallback(int32)
    {
        ++hits;
        return true;
    }
};

// Clips the ray at every leaf it reaches, as a closest-hit query does.
struct ClosestRay
{
    const qxDynamicTree* tree;
    int64_t calls = 0;
    float RayCastCallback(const qxRayCastInput& input, int32 proxyId)
    {
        ++calls;
        qxRayCastOutput output;
        if (tree->GetFatAABB(proxyId).RayCast(&output, input))
        {
            return output.fraction;
        }
        // A miss on the leaf's box leaves the ray at its current length.
        return input.maxFraction;
    }
};

void BM_CreateProxies(benchmark::State& state)
{
    std::vector<qxAABB> boxes = MakeBoxes(kProxyCount);
    for (auto _ : state)
    {
        // Built and destroyed inside the loop, so both costs are spread over the inserts.
        qxDynamicTree tree;
        for (const qxAABB& b : boxes)
        {
            benchmark::DoNotOptimize(tree.CreateProxy(b, nullptr));
        }
        benchmark::ClobberMemory();
    }
    PerOperation(state, kProxyCount);
}
BENCHMARK(BM_CreateProxies)->Unit(benchmark::kMillisecond);

// Moves every proxy by the given step, drifting one way for 64 rounds and then back, and updates pairs each round.
void MoveAll(benchmark::State& state, float step)
{
    std::vector<qxAABB> boxes = MakeBoxes(kProxyCount);
    qxBroadPhase bp;
    std::vector<int32> ids;
    for (const qxAABB& b : boxes)
    {
        ids.push_back(bp.CreateProxy(b, nullptr));
    }
    // Takes the pairs of the newly created proxies before timing starts.
    PairCounter warmup;
    bp.UpdatePairs(&warmup);

    float sign = 1.0f;
    int64_t pairs = 0;
    int64_t round = 0;
    for (auto _ : state)
    {
        qxVec2 d(sign * step, 0.5f * sign * step);
        for (int i = 0; i < kProxyCount; ++i)
        {
            // All boxes shift by the same step, so their true overlaps stay the same apart from
            // rounding.
            boxes[i].lower += d;
            boxes[i].upper += d;
            bp.MoveProxy(ids[i], boxes[i], d);
        }
        PairCounter counter;
        bp.UpdatePairs(&counter);
        pairs += counter.pairs;
        // With a step of 1, rounds 1 to 64 drift 64 m in x and 32 m in y, and rounds 65 to 128
        // bring the boxes back.
        if (++round % 64 == 0)
        {
            sign = -sign;
        }
    }
    PerOperation(state, kProxyCount);
    state.counters["pairs/round"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
}

void BM_MoveSmallSteps(benchmark::State& state)
{
    MoveAll(state, 0.01f); // mostly inside the fat boxes
}
BENCHMARK(BM_MoveSmallSteps)->Unit(benchmark::kMillisecond);

void BM_MoveLargeSteps(benchmark::State& state)
{
    MoveAll(state, 1.0f); // every proxy is re-inserted
}
BENCHMARK(BM_MoveLargeSteps)->Unit(benchmark::kMillisecond);

void BM_UpdatePairsAllTouched(benchmark::State& state)
{
    std::vector<qxAABB> boxes = MakeBoxes(kProxyCount);
    qxBroadPhase bp;
    std::vector<int32> ids;
    for (const qxAABB& b : boxes)
    {
        ids.push_back(bp.CreateProxy(b, nullptr));
    }
    for (auto _ : state)
    {
        // Nothing moves here; the touching itself is timed along with the pair update.
        for (int32 id : ids)
        {
            bp.TouchProxy(id);
        }
        PairCounter counter;
        bp.UpdatePairs(&counter);
        benchmark::DoNotOptimize(counter.pairs);
    }
    PerOperation(state, kProxyCount);
}
BENCHMARK(BM_UpdatePairsAllTouched)->Unit(benchmark::kMillisecond);

class TreeFixture : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State&) override
    {
        // Builds only when no tree exists; TearDown resets the pointer so that a later run builds
        // a new one.
        if (tree == nullptr)
        {
            tree = new qxDynamicTree;
            for (const qxAABB& b : MakeBoxes(kProxyCount))
            {
                tree->CreateProxy(b, nullptr);
            }
        }
    }

    void TearDown(const benchmark::State&) override
    {
        delete tree;
        tree = nullptr;
    }

    qxDynamicTree* tree = nullptr;
};

BENCHMARK_DEFINE_F(TreeFixture, Query)(benchmark::State& state)
{
    Rng rng;
    const int kQueries = 1000;
    std::vector<qxAABB> queries(kQueries);
    for (qxAABB& q : queries)
    {
        float x = rng.Range(-100.0f, 100.0f), y = rng.Range(-100.0f, 100.0f);
        q.lower.Set(x, y);
        q.upper.Set(x + 5.0f, y + 5.0f);
    }
    int64_t hits = 0;
    for (auto _ : state)
    {
        QueryCounter counter;
        for (const qxAABB& q : queries)
        {
            tree->Query(&counter, q);
        }
        hits += counter.hits;
    }
    PerOperation(state, kQueries);
    // Total hits are divided by queries, then by iterations: 6,000 hits over 3 iterations give 2
    // per query.
    state.counters["hits/query"] =
        benchmark::Counter(static_cast<double>(hits) / kQueries, benchmark::Counter::kAvgIterations);
}
BENCHMARK_REGISTER_F(TreeFixture, Query)->Unit(benchmark::kMicrosecond);

BENCHMARK_DEFINE_F(TreeFixture, RayCast)(benchmark::State& state)
{
    Rng rng;
    const int kRays = 1000;
    std::vector<qxRayCastInput> rays(kRays);
    for (qxRayCastInput& r : rays)
    {
        r.p1.Set(rng.Range(-100.0f, 100.0f), rng.Range(-100.0f, 100.0f));
        // Each axis spans up to 30 m, so a ray is at most about 42 m long.
        r.p2 = r.p1 + qxVec2(rng.Range(-30.0f, 30.0f), rng.Range(-30.0f, 30.0f));
        r.maxFraction = 1.0f;
    }
    int64_t calls = 0;
    for (auto _ : state)
    {
        // Aggregate initialisation fills the first member, so tree must stay declared first; calls
        // starts at 0.
        ClosestRay callback{tree};
        for (const qxRayCastInput& r : rays)
        {
            tree->RayCast(&callback, r);
        }
        calls += callback.calls;
    }
    PerOperation(state, kRays);
    state.counters["leaves/ray"] =
        benchmark::Counter(static_cast<double>(calls) / kRays, benchmark::Counter::kAvgIterations);
}
BENCHMARK_REGISTER_F(TreeFixture, RayCast)->Unit(benchmark::kMicrosecond);
} // namespace
