// Cost of writing a world of 10,000 bodies to JSON text and of building a world from that text, in each float mode
// (argument 1: plain numbers, 0: hex strings). The world is a settled-looking grid of boxes and circles with some
// joints, so the text holds every kind of member a typical document has. Reported as MB/s of document text and as
// bodies per second; the world and its text are built once, outside the timing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "serializer/Serivo.h"

namespace
{
const int kBodies = 10000;

std::unique_ptr<qxWorld> BuildWorld()
{
    std::unique_ptr<qxWorld> world(new qxWorld(qxVec2(0.0f, -10.0f)));
    // Settings whose notes the reader does not print, so the benchmark's own output stays clean.
    world->SetWarmStarting(false);
    world->SetContinuousPhysics(false);
    qxBodyDef groundDef;
    qxBody* ground = world->CreateBody(&groundDef);
    qxEdgeShape edge;
    edge.Set(qxVec2(-500.0f, 0.0f), qxVec2(500.0f, 0.0f));
    ground->CreateFixture(&edge, 0.0f);

    qxPolygonShape box;
    box.SetAsBox(0.45f, 0.45f);
    qxCircleShape circle;
    circle.m_radius = 0.4f;
    qxBody* previous = nullptr;
    for (int i = 1; i < kBodies; ++i)
    {
        qxBodyDef def;
        def.type = dynamicBody;
        def.position.Set(-450.0f + float(i % 900) * 1.0f, 0.5f + float(i / 900) * 1.0f);
        def.angle = 0.001f * float(i % 7);
        def.linearVelocity.Set(0.01f * float(i % 5), -0.02f * float(i % 3));
        qxBody* body = world->CreateBody(&def);
        qxFixtureDef fixture;
        fixture.shape = (i % 3 == 0) ? static_cast<const qxShape*>(&circle) : static_cast<const qxShape*>(&box);
        fixture.density = 1.0f;
        fixture.friction = 0.6f;
        body->CreateFixture(&fixture);
        // A hinge between every tenth pair of neighbours in a row.
        if (previous != nullptr && i % 10 == 0 && i % 900 != 0)
        {
            qxRevoluteJointDef hinge;
            hinge.Initialize(previous, body, 0.5f * (previous->GetPosition() + body->GetPosition()));
            world->CreateJoint(&hinge);
        }
        previous = body;
    }
    return world;
}

void BM_Write(benchmark::State& state)
{
    const bool plain = state.range(0) != 0;
    std::unique_ptr<qxWorld> world = BuildWorld();
    Serivo serializer(plain);
    size_t bytes = 0;
    for (auto _ : state)
    {
        const std::string text = serializer.writeToString(world.get());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["bodies/s"] = benchmark::Counter(double(kBodies), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = double(bytes) / 1.0e6;
}

void BM_Read(benchmark::State& state)
{
    const bool plain = state.range(0) != 0;
    std::unique_ptr<qxWorld> world = BuildWorld();
    Serivo serializer(plain);
    const std::string text = serializer.writeToString(world.get());
    for (auto _ : state)
    {
        std::unique_ptr<qxWorld> read(serializer.readFromString(text));
        benchmark::DoNotOptimize(read.get());
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["bodies/s"] = benchmark::Counter(double(kBodies), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = double(text.size()) / 1.0e6;
}

BENCHMARK(BM_Write)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Read)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
