// Step time with the world's task system off and on: grids of 1k to 64k boxes in columns of 50, the pyramid and the
// poured circles (the worlds of qxPeerBench), on thread pools of 1, 2, 4 and 8 workers. After the runs a table
// gives each world's time per step and the speed-up over stepping without a pool, and a second one the serial part
// of each step: its time less the time the stepping thread spent inside the task system's ParallelFor (the
// counter serial_ms). That part decides how far workers can take a step, and a busy machine moves it less than the
// parallel part, whose every job waits for its slowest worker.
//
// The worlds are built and warmed up outside the timing; sleeping is off so that every step does the same work.
#include "bench/qxBenchScenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace qxbench;

constexpr int kWarmUpSteps = 30;
const int kWorkerCounts[] = {0, 1, 2, 4, 8};

struct NamedScene
{
    std::string name;
    std::function<Scene()> make;
};

std::vector<NamedScene> Scenes()
{
    std::vector<NamedScene> scenes;
    for (int bodies : {1000, 4000, 16000, 64000})
    {
        scenes.push_back({"grid" + std::to_string(bodies / 1000) + "k", [bodies] { return Grid(bodies, 50); }});
    }
    scenes.push_back({"pyramid", Pyramid});
    scenes.push_back({"circles", Circles});
    return scenes;
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A thread pool that adds up how long the calling thread spends inside ParallelFor.
class TimedPool final : public qxTaskSystem
{
public:
    explicit TimedPool(int workers) : m_pool(workers) {}
    int32 GetWorkerCount() const override { return m_pool.GetWorkerCount(); }
    void ParallelFor(int32 itemCount, int32 minRange, qxTask& task) override
    {
        const Clock::time_point start = Clock::now();
        m_pool.ParallelFor(itemCount, minRange, task);
        m_insideMs += Milliseconds(Clock::now() - start);
    }
    double InsideMs() const { return m_insideMs; }

private:
    qxThreadPool m_pool;
    double m_insideMs = 0.0;
};

TimedPool* Pool(int workers)
{
    static std::map<int, std::unique_ptr<TimedPool>> pools;
    if (workers == 0)
    {
        return nullptr;
    }
    std::unique_ptr<TimedPool>& pool = pools[workers];
    if (!pool)
    {
        pool = std::make_unique<TimedPool>(workers);
    }
    return pool.get();
}

void StepWithWorkers(benchmark::State& state, const Scene& scene, const QorvathConfig& config, int workers)
{
    QorvathWorld world(scene, config);
    TimedPool* pool = Pool(workers);
    world.world->SetTaskSystem(pool);
    for (int i = 0; i < kWarmUpSteps; ++i)
    {
        world.Step();
    }
    double serialMs = 0.0;
    for (auto _ : state)
    {
        const double inside = pool ? pool->InsideMs() : 0.0;
        const Clock::time_point start = Clock::now();
        world.Step();
        serialMs += Milliseconds(Clock::now() - start) - (pool ? pool->InsideMs() - inside : 0.0);
    }
    state.counters["bodies"] = scene.BodyCount();
    state.counters["serial_ms"] = benchmark::Counter(serialMs, benchmark::Counter::kAvgIterations);
}

// Collects the medians to print the speed-up table after Google Benchmark's own report.
class SpeedUpReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
            {
                continue;
            }
            // Names are "ParallelStep/<scene>/workers:<n>", the scene with "-wide" for the wide solver.
            std::string name = run.benchmark_name();
            size_t first = name.find('/');
            size_t second = name.find("/workers:");
            if (first == std::string::npos || second == std::string::npos)
            {
                continue;
            }
            std::string scene = name.substr(first + 1, second - first - 1);
            int workers = std::atoi(name.c_str() + second + 9);
            m_ms[scene][workers] = run.GetAdjustedRealTime();
            const auto serial = run.counters.find("serial_ms");
            if (serial != run.counters.end())
            {
                m_serialMs[scene][workers] = serial->second.value;
            }
            if (std::find(m_order.begin(), m_order.end(), scene) == m_order.end())
            {
                m_order.push_back(scene);
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintTable("no pool ms", m_ms, true);
        PrintTable("serial ms", m_serialMs, false);
    }

private:
    using Table = std::map<std::string, std::map<int, double>>;

    // One row per world: the time with no pool, then each worker count's, with the speed-up or the share of the
    // time with no pool.
    void PrintTable(const char* firstColumn, Table& table, bool speedUp)
    {
        std::printf("\n%-10s", "world");
        for (int workers : kWorkerCounts)
        {
            std::printf(workers == 0 ? " %12s" : " %10s%-2d", workers == 0 ? firstColumn : "workers ", workers);
        }
        std::printf("\n");
        for (const std::string& scene : m_order)
        {
            std::map<int, double>& ms = table[scene];
            const double alone = m_ms[scene][0];
            std::printf("%-10s %12.3f", scene.c_str(), ms[0]);
            for (int workers : kWorkerCounts)
            {
                if (workers != 0)
                {
                    const double figure = speedUp ? alone / ms[workers] : 100.0 * ms[workers] / alone;
                    std::printf(speedUp ? " %6.3f %4.2fx" : " %6.3f %4.1f%%", ms[workers], figure);
                }
            }
            std::printf("\n");
        }
    }

    Table m_ms;
    Table m_serialMs;
    std::vector<std::string> m_order;
};
} // namespace

int main(int argc, char** argv)
{
    for (const NamedScene& named : Scenes())
    {
        const Scene scene = named.make();
        // Fewer steps for the big worlds keep the run short; each is timed over several repetitions.
        const int steps = scene.BodyCount() >= 16000 ? 20 : 60;
        // Every solver mode the peer benchmark knows, the default first.
        for (const QorvathConfig& config : QorvathConfigs())
        {
            const std::string label = config.label;
            const std::string suffix = label == "qorvath" ? "" : "-" + label.substr(label.find('_') + 1);
            for (int workers : kWorkerCounts)
            {
                std::string name = "ParallelStep/" + named.name + suffix + "/workers:" + std::to_string(workers);
                benchmark::RegisterBenchmark(name.c_str(), [scene, &config, workers](benchmark::State& state)
                                             { StepWithWorkers(state, scene, config, workers); })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(steps)
                    ->Repetitions(3)
                    ->ReportAggregatesOnly(true);
            }
        }
    }

    benchmark::Initialize(&argc, argv);
    SpeedUpReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
