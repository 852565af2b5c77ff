// Step cost of Qorvath side by side with Chipmunk2D 7 on the same worlds, plus a scaling series of
// Qorvath alone (time and peak memory per body).
//
// Both engines get the same geometry, masses, friction, gravity (0, -10), 60 Hz steps, 8 solver
// iterations and no sleeping; each world is built, warmed up for the same number of steps, then
// timed over a fixed number of steps; every figure is the median of several repetitions.
//
// Where the two models differ, so that a reader can judge the comparison:
// - Chipmunk computes in doubles (cpFloat); Qorvath in 32-bit floats.
// - Chipmunk has one iteration count for its whole solver (set to 8). Qorvath runs 8 velocity
//   iterations plus 3 position-correction iterations (its default split); Chipmunk corrects
//   position by a velocity bias inside its iterations instead.
// - Chipmunk's default collision slop is 0.1 m; it is set to 0.005 m here, Qorvath's linear
//   tolerance, so both let boxes sink about as far into each other.
// - Friction is combined as a product in Chipmunk and as the square root of the product in Qorvath;
//   Chipmunk shapes get sqrt(mu) so both see the same mu between two shapes.
// - Chipmunk's boxes are polygons with radius 0; Qorvath's polygons carry a 0.01 m skin.
// - Chipmunk's spatial index is its own bounding-box tree with a different fattening rule.
// - The chain's links are boxes joined by revolute joints in Qorvath and pivot joints in Chipmunk;
//   consecutive links are kept from colliding in both.
// - Qorvath runs its continuous-collision (time-of-impact) pass every step, as it does by default; it
//   computes a time of impact for every contact of a moving body with a static or kinematic one and
//   sub-steps the bodies that would touch within the step. Chipmunk has no continuous collision.
#include "bench/qxBenchScenes.h"
#include "engine/qorvath.h"

#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace qxbench;

// ---- Chipmunk2D -------------------------------------------------------------------------------

struct ChipmunkWorld
{
    cpSpace* space = nullptr;
    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    std::vector<cpConstraint*> constraints;

    explicit ChipmunkWorld(const Scene& s)
    {
        space = cpSpaceNew();
        cpSpaceSetGravity(space, cpv(0.0, -10.0));
        cpSpaceSetIterations(space, kVelocityIterations);
        cpSpaceSetCollisionSlop(space, qx_linearTolerance);
        // Sleeping stays off: the idle-time threshold is infinite by default.
        const cpFloat friction = std::sqrt(cpFloat(kFriction));
        cpBody* ground = cpSpaceGetStaticBody(space);
        for (const Segment& g : s.ground)
        {
            cpShape* shape = cpSegmentShapeNew(ground, cpv(g.x1, g.y1), cpv(g.x2, g.y2), 0.0);
            cpShapeSetFriction(shape, friction);
            Add(shape);
        }
        std::vector<cpBody*> boxes;
        for (const Box& b : s.boxes)
        {
            const cpFloat w = 2.0 * b.halfWidth, h = 2.0 * b.halfHeight;
            const cpFloat mass = kDensity * w * h;
            cpBody* body = Add(cpBodyNew(mass, cpMomentForBox(mass, w, h)));
            cpBodySetPosition(body, cpv(b.x, b.y));
            cpShape* shape = cpBoxShapeNew(body, w, h, 0.0);
            cpShapeSetFriction(shape, friction);
            Add(shape);
            boxes.push_back(body);
        }
        for (const Ball& b : s.balls)
        {
            const cpFloat mass = kDensity * CP_PI * b.radius * b.radius;
            cpBody* body = Add(cpBodyNew(mass, cpMomentForCircle(mass, 0.0, b.radius, cpvzero)));
            cpBodySetPosition(body, cpv(b.x, b.y));
            cpShape* shape = cpCircleShapeNew(body, b.radius, cpvzero);
            cpShapeSetFriction(shape, friction);
            Add(shape);
        }
        cpBody* previous = ground;
        for (int i = 0; i < s.chainLinks; ++i)
        {
            cpBody* link = boxes[s.chainFirst + i];
            cpConstraint* pivot = cpPivotJointNew(previous, link, cpv(s.chainPivotX + i * 1.0, s.chainPivotY));
            // Joined links do not collide, as in Qorvath's default joint definition.
            cpConstraintSetCollideBodies(pivot, cpFalse);
            constraints.push_back(cpSpaceAddConstraint(space, pivot));
            previous = link;
        }
    }

    cpBody* Add(cpBody* body)
    {
        bodies.push_back(cpSpaceAddBody(space, body));
        return body;
    }
    void Add(cpShape* shape) { shapes.push_back(cpSpaceAddShape(space, shape)); }

    ~ChipmunkWorld()
    {
        for (cpConstraint* c : constraints)
        {
            cpSpaceRemoveConstraint(space, c);
            cpConstraintFree(c);
        }
        for (cpShape* sh : shapes)
        {
            cpSpaceRemoveShape(space, sh);
            cpShapeFree(sh);
        }
        for (cpBody* b : bodies)
        {
            cpSpaceRemoveBody(space, b);
            cpBodyFree(b);
        }
        cpSpaceFree(space);
    }

    void Step() { cpSpaceStep(space, kTimeStep); }
};

// ---- Benchmarks -------------------------------------------------------------------------------

constexpr int kWarmUpSteps = 60;
constexpr int kTimedSteps = 120;

struct WorldCase
{
    const char* name;
    std::function<Scene()> make;
};

const std::vector<WorldCase>& Cases()
{
    static const std::vector<WorldCase> cases = {
        {"pyramid", Pyramid},
        {"grid", [] { return Grid(3500, 50); }},
        {"circles", Circles},
        {"chain", Chain},
    };
    return cases;
}

// Builds, warms up, then times kTimedSteps steps per iteration; a fresh world every iteration so each
// repetition measures the same stretch of simulated time.
template <typename Engine> void StepWorld(benchmark::State& state, const Scene& scene)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<Engine>(scene);
        for (int i = 0; i < kWarmUpSteps; ++i)
        {
            world->Step();
        }
        state.ResumeTiming();
        for (int i = 0; i < kTimedSteps; ++i)
        {
            world->Step();
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["bodies"] = scene.BodyCount();
    state.counters["ms_per_step"] = benchmark::Counter(
        double(kTimedSteps) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

long ReadStatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
    {
        if (line.compare(0, n, field) == 0)
        {
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
        }
    }
    return 0;
}

// Peak resident-set growth of building and stepping a grid, measured in a child process so that
// each size starts from the same baseline.
double PeakBytesOfGrid(int bodies)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        return 0.0;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        const long before = ReadStatusKiB("VmRSS:");
        {
            QorvathWorld world(Grid(bodies, 50));
            for (int i = 0; i < 10; ++i)
            {
                world.Step();
            }
        }
        const double bytes = double(ReadStatusKiB("VmHWM:") - before) * 1024.0;
        ssize_t written = write(fds[1], &bytes, sizeof bytes);
        _exit(written == sizeof bytes ? 0 : 1);
    }
    close(fds[1]);
    double bytes = 0.0;
    if (pid < 0 || read(fds[0], &bytes, sizeof bytes) != sizeof bytes)
    {
        bytes = 0.0;
    }
    close(fds[0]);
    if (pid > 0)
    {
        waitpid(pid, nullptr, 0);
    }
    return bytes;
}

void StepGrid(benchmark::State& state)
{
    const int bodies = int(state.range(0));
    StepWorld<QorvathWorld>(state, Grid(bodies, 50));
}

// Collects the median of each benchmark's repetitions for the summary tables.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> medianMs;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                auto it = run.counters.find("ms_per_step");
                if (it != run.counters.end())
                {
                    medianMs[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                        it->second.value;
                }
            }
        }
    }
};

// "--qx_step=<world>[,<runs>]" builds the named Qorvath world (pyramid, grid, circles, chain, or grid<bodies>
// for the scaling series) and steps it through the warm-up and the timed steps, <runs> times (default 1), with
// no timing: a fixed amount of work for counting cycles and instructions with perf stat. Returns 1 for an
// unknown world.
bool StepOnly(const char* arg, int* exitCode)
{
    const char* prefix = "--qx_step=";
    if (std::strncmp(arg, prefix, std::strlen(prefix)) != 0)
    {
        return false;
    }
    std::string request(arg + std::strlen(prefix));
    int runs = 1;
    const size_t comma = request.find(',');
    if (comma != std::string::npos)
    {
        runs = std::max(1, std::atoi(request.c_str() + comma + 1));
        request.resize(comma);
    }
    std::function<Scene()> make;
    for (const WorldCase& c : Cases())
    {
        if (request == c.name)
        {
            make = c.make;
        }
    }
    if (!make && request.compare(0, 4, "grid") == 0 && request.size() > 4)
    {
        const int bodies = std::atoi(request.c_str() + 4);
        if (bodies > 0)
        {
            make = [bodies] { return Grid(bodies, 50); };
        }
    }
    if (!make)
    {
        std::fprintf(stderr, "unknown world: %s\n", request.c_str());
        *exitCode = 1;
        return true;
    }
    const Scene scene = make();
    for (int r = 0; r < runs; ++r)
    {
        QorvathWorld world(scene);
        for (int i = 0; i < kWarmUpSteps + kTimedSteps; ++i)
        {
            world.Step();
        }
    }
    *exitCode = 0;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        int exitCode = 0;
        if (StepOnly(argv[i], &exitCode))
        {
            return exitCode;
        }
    }

    for (const WorldCase& c : Cases())
    {
        const Scene scene = c.make();
        benchmark::RegisterBenchmark((std::string("qorvath/") + c.name).c_str(),
                                     [scene](benchmark::State& st) { StepWorld<QorvathWorld>(st, scene); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("chipmunk/") + c.name).c_str(),
                                     [scene](benchmark::State& st) { StepWorld<ChipmunkWorld>(st, scene); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    const std::vector<int> sizes = {1000, 2000, 4000, 8000, 16000};
    auto* grid = benchmark::RegisterBenchmark("qorvath_grid", StepGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (int n : sizes)
    {
        grid->Arg(n);
    }

    // Defaults that make the tables meaningful; explicit flags on the command line still win.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string iterations = "--benchmark_min_time=0.01";
    args.insert(args.begin() + 1, {&reps[0], &aggregates[0], &iterations[0]});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    // Memory first, while this process's heap is still small: children forked later would reuse
    // pages the benchmarks left resident and under-report their growth.
    std::vector<double> peakBytes;
    for (int n : sizes)
    {
        peakBytes.push_back(PeakBytesOfGrid(n));
    }

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nStep cost, median of repetitions (%d steps after %d warm-up steps, 60 Hz, 8 iterations)\n",
                kTimedSteps, kWarmUpSteps);
    std::printf("%-10s %8s %14s %14s %10s\n", "world", "bodies", "qorvath ms", "chipmunk ms", "ratio");
    for (const WorldCase& c : Cases())
    {
        const auto q = reporter.medianMs.find(std::string("qorvath/") + c.name);
        const auto p = reporter.medianMs.find(std::string("chipmunk/") + c.name);
        if (q == reporter.medianMs.end() || p == reporter.medianMs.end())
        {
            continue;
        }
        std::printf("%-10s %8d %14.3f %14.3f %10.2f\n", c.name, c.make().BodyCount(), q->second, p->second,
                    q->second / p->second);
    }

    std::printf("\nScaling of Qorvath on box grids in columns of 50\n");
    std::printf("%8s %12s %14s %14s %14s\n", "bodies", "ms/step", "us/body/step", "peak RSS MiB", "bytes/body");
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        const int n = sizes[i];
        const auto q = reporter.medianMs.find("qorvath_grid/" + std::to_string(n));
        if (q == reporter.medianMs.end())
        {
            continue;
        }
        const double bytes = peakBytes[i];
        std::printf("%8d %12.3f %14.3f %14.1f %14.0f\n", n, q->second, 1000.0 * q->second / n,
                    bytes / (1024.0 * 1024.0), bytes / n);
    }
    benchmark::Shutdown();
    return 0;
}
