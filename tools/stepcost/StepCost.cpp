// The step cost of the engine as a plain program, so that the same source runs natively and as WebAssembly under
// node: the ratio of the two is the cost of the web build (compare.py runs both side by side).
//
// Without arguments it steps the 20-row pyramid of boxes (210 bodies, default settings, so the step's profile is
// kept as the testbed keeps it) and prints one line. With arguments it steps the named worlds instead:
//   qorvath_step_cost [--repetitions=N] world...
// where a world is `pyramid` (that one) or one of the peer benchmark's worlds as it builds them (no profile):
// `peer_pyramid`, `circles`, `chain`, `grid_350x10`, each optionally with `:wide` for the wide solver.
// Each world is stepped 60 times untimed, then 600 steps are timed, repeated N times (default 7) on a new world;
// the median in ms per step is printed with the world hash, which must be the same in every build.
#include "bench/qxBenchScenes.h"
#include "scenes/framework/WorldHash.h"
#include "engine/qorvath.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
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

using Builder = std::function<std::unique_ptr<qxWorld>()>;

// The builder of a world named on the command line, or an empty one for an unknown name.
Builder FindWorld(const std::string& asked)
{
    if (asked == "pyramid")
    {
        return BuildPyramid;
    }
    std::string name = asked;
    const qxbench::QorvathConfig* config = &qxbench::QorvathConfigs().front();
    const std::string wide = ":wide";
    if (name.size() > wide.size() && name.compare(name.size() - wide.size(), wide.size(), wide) == 0)
    {
        name.resize(name.size() - wide.size());
        config = &qxbench::QorvathConfigs().at(1);
    }
    qxbench::Scene (*scene)() = nullptr;
    if (name == "peer_pyramid")
    {
        scene = qxbench::Pyramid;
    }
    else if (name == "circles")
    {
        scene = qxbench::Circles;
    }
    else if (name == "chain")
    {
        scene = qxbench::Chain;
    }
    else if (name == "grid_350x10")
    {
        scene = [] { return qxbench::Grid(3500, 10); };
    }
    if (!scene)
    {
        return {};
    }
    return [scene, config] { return std::move(qxbench::QorvathWorld(scene(), *config).world); };
}

struct Result
{
    double msPerStep;
    uint64_t hash;
};

Result Measure(const Builder& build, int repetitions)
{
    const int warmUp = 60, timed = 600;
    std::vector<double> perStep;
    uint64_t hash = 0;
    for (int r = 0; r < repetitions; ++r)
    {
        std::unique_ptr<qxWorld> world = build();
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
    return {perStep[perStep.size() / 2], hash};
}

} // namespace

int main(int argc, char** argv)
{
    int repetitions = 7;
    std::vector<std::string> worlds;
    for (int i = 1; i < argc; ++i)
    {
        const char* option = "--repetitions=";
        if (std::strncmp(argv[i], option, std::strlen(option)) == 0)
        {
            char* end = nullptr;
            const long n = std::strtol(argv[i] + std::strlen(option), &end, 10);
            if (*end != '\0' || n < 1 || n > 1000)
            {
                std::fprintf(stderr, "qorvath_step_cost: --repetitions takes a number from 1 to 1000\n");
                return 2;
            }
            repetitions = int(n);
        }
        else if (!FindWorld(argv[i]))
        {
            std::fprintf(stderr,
                         "qorvath_step_cost: unknown world '%s' (pyramid, peer_pyramid, circles, chain, grid_350x10, "
                         "each optionally with :wide)\n",
                         argv[i]);
            return 2;
        }
        else
        {
            worlds.push_back(argv[i]);
        }
    }
    if (worlds.empty())
    {
        const Result result = Measure(BuildPyramid, repetitions);
        std::printf("pyramid of 210 boxes: %.4f ms per step (median of %d), world hash %016" PRIx64 "\n",
                    result.msPerStep, repetitions, result.hash);
        return 0;
    }
    for (const std::string& name : worlds)
    {
        const Result result = Measure(FindWorld(name), repetitions);
        std::printf("%s: %.4f ms per step (median of %d), world hash %016" PRIx64 "\n", name.c_str(),
                    result.msPerStep, repetitions, result.hash);
    }
    return 0;
}
