// Cost of finding new pairs where a body has many contacts.
//
// PileFirstStep: N boxes created at one point overlap each other, so the first step creates N (N - 1) / 2
// contacts at once. Reported: the first step's time, and that time per new pair (flat when each new pair costs
// the same however many contacts its bodies already have).
//
// BallsOnGround: balls rolling slowly side by side on one long ground box, with sleeping off so that their boxes
// keep leaving their fat boxes and the broad-phase keeps reporting (ball, ground) pairs. The ground is created
// before the balls (argument 0) or after them (argument 1); either way the pairs should cost the same. Reported:
// milliseconds per step after the balls have settled.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"

namespace
{
const float kTimeStep = 1.0f / 60.0f;
const int kVelocityIterations = 8;
const int kPositionIterations = 3;

void AddGroundBox(qxWorld* world, float halfWidth)
{
    qxBodyDef bd;
    bd.position.Set(0.0f, -0.5f);
    qxBody* ground = world->CreateBody(&bd);
    qxPolygonShape box;
    box.SetAsBox(halfWidth, 0.5f);
    ground->CreateFixture(&box, 0.0f);
}

void PileFirstStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double pairs = 0.0;
    for (auto _ : state)
    {
        qxWorld world(qxVec2(0.0f, -10.0f));
        AddGroundBox(&world, 50.0f);
        qxPolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        for (int i = 0; i < count; ++i)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(0.0f, 10.0f);
            world.CreateBody(&bd)->CreateFixture(&box, 1.0f);
        }

        const auto start = std::chrono::steady_clock::now();
        world.Step(kTimeStep, kVelocityIterations, kPositionIterations);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);

        pairs = world.GetContactCount();
        state.counters["ns_per_pair"] += 1e9 * seconds / pairs;
    }
    state.counters["pairs"] = pairs;
    state.counters["ns_per_pair"] =
        benchmark::Counter(state.counters["ns_per_pair"], benchmark::Counter::kAvgIterations);
}

void BallsOnGround(benchmark::State& state)
{
    const int count = 20000;
    const float spacing = 1.25f;
    const bool groundLast = state.range(0) != 0;
    const float halfWidth = 0.5f * spacing * count + 10.0f;

    qxWorld world(qxVec2(0.0f, -10.0f));
    world.SetAllowSleeping(false);
    if (!groundLast)
    {
        AddGroundBox(&world, halfWidth);
    }
    qxCircleShape circle;
    circle.m_radius = 0.5f;
    for (int i = 0; i < count; ++i)
    {
        qxBodyDef bd;
        bd.type = dynamicBody;
        bd.position.Set(-0.5f * spacing * count + spacing * i, 0.5f);
        bd.linearVelocity.Set(0.5f, 0.0f);
        world.CreateBody(&bd)->CreateFixture(&circle, 1.0f);
    }
    if (groundLast)
    {
        AddGroundBox(&world, halfWidth);
    }

    // Let the contacts form and the balls settle on the ground.
    for (int i = 0; i < 60; ++i)
    {
        world.Step(kTimeStep, kVelocityIterations, kPositionIterations);
    }

    for (auto _ : state)
    {
        world.Step(kTimeStep, kVelocityIterations, kPositionIterations);
    }
    state.counters["bodies"] = world.GetBodyCount();
    state.counters["contacts"] = world.GetContactCount();
}
} // namespace

BENCHMARK(PileFirstStep)
    ->ArgName("boxes")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BallsOnGround)->ArgName("ground_last")->Arg(0)->Arg(1)->Iterations(120)->Unit(benchmark::kMillisecond);
