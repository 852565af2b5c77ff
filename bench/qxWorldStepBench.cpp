// Cost of one world step at 60 Hz with 8 velocity and 3 position iterations, in milliseconds, for three
// standard scenes, each with sleeping off (argument 0) and on (argument 1). Each run steps one freshly built
// world through a fixed number of steps, so a run with sleeping on includes the time its bodies spend asleep.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/collision/shapes/qxCircleShape.h"
#include "engine/collision/shapes/qxEdgeShape.h"
#include "engine/collision/shapes/qxPolygonShape.h"
#include "engine/dynamics/qxBody.h"
#include "engine/dynamics/qxFixture.h"
#include "engine/dynamics/qxWorld.h"

namespace
{
const float kTimeStep = 1.0f / 60.0f;

std::unique_ptr<qxWorld> NewWorld(bool sleep)
{
    std::unique_ptr<qxWorld> world(new qxWorld(qxVec2(0.0f, -10.0f)));
    world->SetAllowSleeping(sleep);
    qxBodyDef bd;
    qxBody* ground = world->CreateBody(&bd);
    qxEdgeShape edge;
    edge.Set(qxVec2(-100.0f, 0.0f), qxVec2(100.0f, 0.0f));
    ground->CreateFixture(&edge, 0.0f);
    return world;
}

qxBody* AddBox(qxWorld* world, const qxVec2& position, float half, float density)
{
    qxBodyDef bd;
    bd.type = dynamicBody;
    bd.position = position;
    qxBody* body = world->CreateBody(&bd);
    qxPolygonShape box;
    box.SetAsBox(half, half);
    body->CreateFixture(&box, density);
    return body;
}

// 20 rows, 210 boxes.
void BuildPyramid(qxWorld* world)
{
    qxVec2 x(-7.0f, 0.75f);
    const qxVec2 deltaX(0.5625f, 1.25f);
    const qxVec2 deltaY(1.125f, 0.0f);
    for (int i = 0; i < 20; ++i)
    {
        qxVec2 y = x;
        for (int j = i; j < 20; ++j)
        {
            AddBox(world, y, 0.5f, 5.0f);
            y += deltaY;
        }
        x += deltaX;
    }
}

// 70 columns of 50 boxes: 3,500 boxes.
void BuildGrid(qxWorld* world)
{
    for (int column = 0; column < 70; ++column)
    {
        const float cx = -84.0f + 2.4f * column;
        for (int row = 0; row < 50; ++row)
        {
            AddBox(world, qxVec2(cx, 0.5f + 1.05f * row), 0.5f, 1.0f);
        }
    }
}

// 400 small circles in a 20 x 20 block, and a heavy box flying into them.
void BuildCirclesAndBox(qxWorld* world)
{
    qxCircleShape circle;
    circle.m_radius = 0.1f;
    for (int i = 0; i < 20; ++i)
    {
        for (int j = 0; j < 20; ++j)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(-2.0f + 0.21f * i, 0.1f + 0.21f * j);
            qxBody* body = world->CreateBody(&bd);
            body->CreateFixture(&circle, 1.0f);
        }
    }
    qxBody* box = AddBox(world, qxVec2(-30.0f, 2.0f), 0.5f, 10.0f);
    box->SetBullet(true);
    box->SetLinearVelocity(qxVec2(60.0f, 0.0f));
}

template <void (*Build)(qxWorld*)> void StepScene(benchmark::State& state)
{
    std::unique_ptr<qxWorld> world = NewWorld(state.range(0) != 0);
    Build(world.get());
    for (auto _ : state)
    {
        world->Step(kTimeStep, 8, 3);
    }
    int awake = 0;
    for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
    {
        awake += b->IsAwake() ? 1 : 0;
    }
    state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
    state.counters["awake_at_end"] = static_cast<double>(awake);
    state.counters["contacts"] = static_cast<double>(world->GetContactCount());
}

void Pyramid210(benchmark::State& state)
{
    StepScene<BuildPyramid>(state);
}
void Grid3500(benchmark::State& state)
{
    StepScene<BuildGrid>(state);
}
void Circles400HitByBox(benchmark::State& state)
{
    StepScene<BuildCirclesAndBox>(state);
}
} // namespace

BENCHMARK(Pyramid210)->ArgName("sleep")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(Grid3500)->ArgName("sleep")->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(Circles400HitByBox)->ArgName("sleep")->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);
