// Cost of a world snapshot against one step of the same world: the 16,000-box grid of the scaling series (columns
// of 50 standing on a ground, 60 steps settled), snapshotted, restored in place into the world that took it, built
// into a new world, and stepped once. The counters give the snapshot's size and, from the same grid before its
// first step (no contact yet), the bytes per body and per contact, beside those of the JSON document, which holds
// no contacts at all.

#include <benchmark/benchmark.h>

#include "qxBenchScenes.h"
#include "serializer/Serivo.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace qxbench;

constexpr int kBodies = 16000;
constexpr int kSettleSteps = 60;

// The settled grid and its snapshot, made once for every benchmark of the run.
struct Grid16k
{
    std::unique_ptr<qxWorld> world;
    std::vector<uint8_t> snapshot;

    Grid16k()
    {
        world = BuildWorld(Grid(kBodies, 50));
        for (int i = 0; i < kSettleSteps; ++i)
        {
            world->Step(kTimeStep, kVelocityIterations, kPositionIterations);
        }
        snapshot = qxSaveSnapshot(*world);
    }
};

Grid16k& Settled()
{
    static Grid16k grid;
    return grid;
}

void BM_StepOnce(benchmark::State& state)
{
    Grid16k& grid = Settled();
    for (auto _ : state)
    {
        state.PauseTiming();
        const qxSnapshotResult result = qxRestoreSnapshot(*grid.world, grid.snapshot.data(), grid.snapshot.size());
        state.ResumeTiming();
        grid.world->Step(kTimeStep, kVelocityIterations, kPositionIterations);
        benchmark::DoNotOptimize(result);
    }
    state.counters["contacts"] = double(grid.world->GetContactCount());
}

void BM_Snapshot(benchmark::State& state)
{
    Grid16k& grid = Settled();
    size_t bytes = 0;
    for (auto _ : state)
    {
        const std::vector<uint8_t> snapshot = qxSaveSnapshot(*grid.world);
        bytes = snapshot.size();
        benchmark::DoNotOptimize(snapshot.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["bytes"] = double(bytes);
}

void BM_RestoreInPlace(benchmark::State& state)
{
    Grid16k& grid = Settled();
    for (auto _ : state)
    {
        const qxSnapshotResult result = qxRestoreSnapshot(*grid.world, grid.snapshot.data(), grid.snapshot.size());
        if (!result.Ok())
        {
            state.SkipWithError(result.message.c_str());
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(grid.snapshot.size()));
}

void BM_NewWorldFromSnapshot(benchmark::State& state)
{
    Grid16k& grid = Settled();
    for (auto _ : state)
    {
        std::unique_ptr<qxWorld> world;
        const qxSnapshotResult result = qxWorldFromSnapshot(grid.snapshot.data(), grid.snapshot.size(), &world);
        if (!result.Ok())
        {
            state.SkipWithError(result.message.c_str());
            break;
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(grid.snapshot.size()));
}

// Sizes, not times: one pass, its figures in the counters.
void BM_Sizes(benchmark::State& state)
{
    std::unique_ptr<qxWorld> fresh = BuildWorld(Grid(kBodies, 50));
    const double bodies = double(fresh->GetBodyCount());
    const double freshBytes = double(qxSaveSnapshot(*fresh).size());
    Grid16k& grid = Settled();
    const double contacts = double(grid.world->GetContactCount());
    Serivo serializer(true);
    const double jsonBytes = double(serializer.writeToString(grid.world.get()).size());
    for (auto _ : state)
    {
    }
    state.counters["bodies"] = bodies;
    state.counters["contacts"] = contacts;
    state.counters["snapshot_B_per_body"] = freshBytes / bodies;
    state.counters["snapshot_B_per_contact"] = (double(grid.snapshot.size()) - freshBytes) / contacts;
    state.counters["json_B_per_body"] = jsonBytes / bodies;
    state.counters["json_B_per_contact"] = 0.0;
}

BENCHMARK(BM_StepOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewWorldFromSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sizes)->Iterations(1);
} // namespace
