// Step cost of the two contact solver modes on the peer benchmark's worlds, with one worker: the sequential
// solver, and the wide solver at each SIMD width this processor runs. Each world is built, warmed up for 60
// steps, then timed over 120; the counter ms_per_step is the cost of one step.
#include "bench/qxBenchScenes.h"
// The lane width is an engine knob with no public setter; this benchmark is the one program that turns it.
#include "engine/dynamics/contacts/internal/qxWideContactSolver.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace
{
constexpr int kWarmUpSteps = 60;
constexpr int kTimedSteps = 120;

struct Mode
{
    const char* name;
    qxSolverMode mode;
    qxSolverLanes lanes;
};

const Mode kModes[] = {
    {"sequential", qxSolverMode::sequential, qxSolverLanes::scalar},
    {"wide_scalar", qxSolverMode::wide, qxSolverLanes::scalar},
    {"wide_sse2", qxSolverMode::wide, qxSolverLanes::sse2},
    {"wide_avx2", qxSolverMode::wide, qxSolverLanes::avx2},
};

void StepScene(benchmark::State& state, const std::function<qxbench::Scene()>& make, const Mode& mode)
{
    if (mode.mode == qxSolverMode::wide && qxSetSolverLanes(mode.lanes) != mode.lanes)
    {
        state.SkipWithError("the processor lacks these lanes");
        return;
    }
    const qxbench::Scene scene = make();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<qxWorld> world = qxbench::BuildWorld(scene);
        world->SetSolverMode(mode.mode);
        for (int i = 0; i < kWarmUpSteps; ++i)
        {
            world->Step(qxbench::kTimeStep, qxbench::kVelocityIterations, qxbench::kPositionIterations);
        }
        state.ResumeTiming();
        for (int i = 0; i < kTimedSteps; ++i)
        {
            world->Step(qxbench::kTimeStep, qxbench::kVelocityIterations, qxbench::kPositionIterations);
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    qxSetSolverLanes(qxGetSupportedSolverLanes());
    state.counters["bodies"] = scene.BodyCount();
    state.counters["ms_per_step"] = benchmark::Counter(
        double(kTimedSteps) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

int RegisterAll()
{
    const std::pair<const char*, std::function<qxbench::Scene()>> worlds[] = {
        {"pyramid", qxbench::Pyramid},
        {"circles", qxbench::Circles},
        {"chain", qxbench::Chain},
        {"grid_70x50", [] { return qxbench::Grid(3500, 50); }},
        {"grid_350x10", [] { return qxbench::Grid(3500, 10); }},
    };
    for (const auto& world : worlds)
    {
        for (const Mode& mode : kModes)
        {
            std::string name = std::string("WideSolver/") + world.first + "/" + mode.name;
            benchmark::RegisterBenchmark(name.c_str(), StepScene, world.second, mode)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    return 0;
}

const int kRegistered = RegisterAll();
} // namespace
