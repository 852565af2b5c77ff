// The step cost of the engine on the 20-row pyramid of boxes (210 bodies, the peer benchmark's first world), as a
// plain program so that the same source runs natively and as WebAssembly under node: the ratio of the two is the
// cost of the web build. Prints the median of 7 repetitions of 600 steps (after 60 untimed) in ms per step, and the
// world hash, which must be the same on both.
#include "scenes/framework/WorldHash.h"
#include "engine/qorvath.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

std::unique_ptr<qxWorld> BuildPyramid()
{
    auto world = std::make_unique<qxWorld>(qxVec2(0.0f, -10.0f));
    world->SetAllowSleeping(false);
    qxBodyDef groundDef;
    qxBody* ground = world->CreateBody(&groundDef);
    qxEdgeShape edge;
    edge.Set(qxVec2(-40.0f, 0.0f), qxVec2(40.0f, 0.0f));
    ground->CreateFixture(&edge, 0.0f);
    const int rows = 20;
    for (int row = 0; row < rows; ++row)
    {
        const int count = rows - row;
        for (int i = 0; i < count; ++i)
        {
            qxBodyDef def;
            def.type = dynamicBody;
            def.position.Set((i - 0.5f * (count - 1)) * 1.05f, 0.5f + row * 1.0f);
            qxBody* body = world->CreateBody(&def);
            qxPolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            body->CreateFixture(&box, 1.0f);
        }
    }
    return world;
}

} // namespace

int main()
{
    const int warmUp = 60, timed = 600, repetitions = 7;
    std::vector<double> perStep;
    uint64_t hash = 0;
    for (int r = 0; r < repetitions; ++r)
    {
        std::unique_ptr<qxWorld> world = BuildPyramid();
        for (int i = 0; i < warmUp; ++i)
        {
            world->Step(1.0f / 60.0f, 8, 3);
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < timed; ++i)
        {
            world->Step(1.0f / 60.0f, 8, 3);
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        perStep.push_back(elapsed.count() / timed);
        hash = WorldHash(world.get());
    }
    std::sort(perStep.begin(), perStep.end());
    std::printf("pyramid of 210 boxes: %.4f ms per step (median of %d), world hash %016" PRIx64 "\n",
                perStep[perStep.size() / 2], repetitions, hash);
    return 0;
}
