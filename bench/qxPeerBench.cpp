// Step cost of Qorvath side by side with Chipmunk2D 7 on the same worlds, plus a scaling series of
// Qorvath alone (time and peak memory per body).
//
// Both engines get the same geometry, masses, friction, gravity (0, -10), 60 Hz steps, 8 solver
// iterations and no sleeping; each world is built, warmed up for the same number of steps, then
// timed over a fixed number of steps. The repetitions of all benchmarks are interleaved at random and
// each one reports its median with min, max and quartiles. The same file builds qxPeerBench (Debian's
// packaged library) and qxPeerBenchRelease (the same source package built in release by tools/bench.sh).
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
#include "bench/qxBenchWorlds.h"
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
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

// The worlds and the constants of their steps, shared with the wide solver's benchmark.
using qxbench::Ball;
using qxbench::Box;
using qxbench::Chain;
using qxbench::Circles;
using qxbench::Grid;
using qxbench::kDensity;
using qxbench::kFriction;
using qxbench::kPositionIterations;
using qxbench::kTimeStep;
using qxbench::kVelocityIterations;
using qxbench::Pyramid;
using qxbench::Scene;
using qxbench::Segment;

// A dynamic body's place after some steps.
struct Pose
{
    double x, y, angle;
};

// ---- Qorvath ----------------------------------------------------------------------------------

// How a Qorvath world is set up beyond its scene. Every Qorvath world of this file is made through one of
// these, so a variant (another solver mode, a number of workers) is one more entry in QorvathConfigs(), and
// its label is the first part of its benchmarks' names ("<label>/<world>").
struct QorvathConfig
{
    const char* label;
    void (*setUp)(qxWorld* world);
};

const std::vector<QorvathConfig>& QorvathConfigs()
{
    static const std::vector<QorvathConfig> configs = {
        {"qorvath", [](qxWorld*) {}},
        {"qorvath_wide", [](qxWorld* world) { world->SetSolverMode(qxSolverMode::wide); }},
    };
    return configs;
}

struct QorvathWorld
{
    std::unique_ptr<qxWorld> world;

    QorvathWorld(const Scene& s, const QorvathConfig& config)
    {
        world.reset(new qxWorld(qxVec2(0.0f, -10.0f)));
        world->SetAllowSleeping(false);
        config.setUp(world.get());
        qxBodyDef groundDef;
        qxBody* ground = world->CreateBody(&groundDef);
        for (const Segment& g : s.ground)
        {
            qxEdgeShape edge;
            edge.Set(qxVec2(g.x1, g.y1), qxVec2(g.x2, g.y2));
            qxFixtureDef fd;
            fd.shape = &edge;
            fd.friction = kFriction;
            ground->CreateFixture(&fd);
        }
        std::vector<qxBody*> boxes;
        for (const Box& b : s.boxes)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(b.x, b.y);
            qxBody* body = world->CreateBody(&bd);
            qxPolygonShape shape;
            shape.SetAsBox(b.halfWidth, b.halfHeight);
            qxFixtureDef fd;
            fd.shape = &shape;
            fd.density = kDensity;
            fd.friction = kFriction;
            body->CreateFixture(&fd);
            boxes.push_back(body);
        }
        for (const Ball& b : s.balls)
        {
            qxBodyDef bd;
            bd.type = dynamicBody;
            bd.position.Set(b.x, b.y);
            qxBody* body = world->CreateBody(&bd);
            qxCircleShape shape;
            shape.m_radius = b.radius;
            qxFixtureDef fd;
            fd.shape = &shape;
            fd.density = kDensity;
            fd.friction = kFriction;
            body->CreateFixture(&fd);
        }
        qxBody* previous = ground;
        for (int i = 0; i < s.chainLinks; ++i)
        {
            qxRevoluteJointDef jd;
            jd.Initialize(previous, boxes[s.chainFirst + i], qxVec2(s.chainPivotX + i * 1.0f, s.chainPivotY));
            world->CreateJoint(&jd);
            previous = boxes[s.chainFirst + i];
        }
    }

    void Step() { world->Step(kTimeStep, kVelocityIterations, kPositionIterations); }

    // The body list starts with the newest body; the scene's order is the reverse.
    std::vector<Pose> Poses() const
    {
        std::vector<Pose> poses;
        for (const qxBody* b = world->GetBodyList(); b; b = b->GetNext())
        {
            if (b->GetType() == dynamicBody)
            {
                poses.push_back({b->GetPosition().x, b->GetPosition().y, b->GetAngle()});
            }
        }
        std::reverse(poses.begin(), poses.end());
        return poses;
    }
};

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

    std::vector<Pose> Poses() const
    {
        std::vector<Pose> poses;
        for (const cpBody* body : bodies)
        {
            const cpVect p = cpBodyGetPosition(body);
            poses.push_back({p.x, p.y, cpBodyGetAngle(body)});
        }
        return poses;
    }
};

// ---- Benchmarks -------------------------------------------------------------------------------

constexpr int kWarmUpSteps = 60;
constexpr int kTimedSteps = 120;

struct WorldCase
{
    const char* name;
    std::function<Scene()> make;
};

// The 70 x 50 grid's columns fall in Chipmunk from about step 100 on (they stand in Qorvath), so from then on the
// two engines no longer do the same work; the 350 x 10 grid has as many boxes and stands in both.
const std::vector<WorldCase>& Cases()
{
    static const std::vector<WorldCase> cases = {
        {"pyramid", Pyramid},
        {"grid_70x50", [] { return Grid(3500, 50); }},
        {"grid_350x10", [] { return Grid(3500, 10); }},
        {"circles", Circles},
        {"chain", Chain},
    };
    return cases;
}

std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> fields(1);
    for (char ch : text)
    {
        if (ch == ',')
        {
            fields.emplace_back();
        }
        else
        {
            fields.back() += ch;
        }
    }
    return fields;
}

const QorvathConfig* FindConfig(const std::string& label)
{
    for (const QorvathConfig& config : QorvathConfigs())
    {
        if (label == config.label)
        {
            return &config;
        }
    }
    return nullptr;
}

std::function<Scene()> FindScene(const std::string& name)
{
    for (const WorldCase& c : Cases())
    {
        if (name == c.name)
        {
            return c.make;
        }
    }
    // grid<bodies>: the scaling series' grids, in columns of 50.
    if (name.compare(0, 4, "grid") == 0 && name.size() > 4)
    {
        const int bodies = std::atoi(name.c_str() + 4);
        if (bodies > 0)
        {
            return [bodies] { return Grid(bodies, 50); };
        }
    }
    return nullptr;
}

// Builds, warms up, then times kTimedSteps steps per iteration; a fresh world every iteration so each
// repetition measures the same stretch of simulated time.
template <typename Engine, typename... Setup>
void StepWorld(benchmark::State& state, const Scene& scene, const Setup&... setup)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<Engine>(scene, setup...);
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

// "--qx_peak_bytes=<bodies>" prints the peak resident-set growth of building a grid of that many boxes and
// stepping it 10 times. The scaling benchmark runs it in a fresh process of this program, so every size starts
// from the same baseline whatever ran before.
int PrintPeakBytesOfGrid(int bodies)
{
    const long before = ReadStatusKiB("VmRSS:");
    {
        QorvathWorld world(Grid(bodies, 50), QorvathConfigs().front());
        for (int i = 0; i < 10; ++i)
        {
            world.Step();
        }
    }
    std::printf("%.0f\n", double(ReadStatusKiB("VmHWM:") - before) * 1024.0);
    return 0;
}

double PeakBytesOfGrid(int bodies)
{
    static std::map<int, double> measured;
    auto it = measured.find(bodies);
    if (it != measured.end())
    {
        return it->second;
    }
    char self[4096] = "";
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    double bytes = 0.0;
    if (length <= 0)
    {
        return measured[bodies] = bytes;
    }
    self[length] = '\0';
    const std::string command = "'" + std::string(self) + "' --qx_peak_bytes=" + std::to_string(bodies);
    if (FILE* child = popen(command.c_str(), "r"))
    {
        if (std::fscanf(child, "%lf", &bytes) != 1)
        {
            bytes = 0.0;
        }
        pclose(child);
    }
    return measured[bodies] = bytes;
}

void StepGrid(benchmark::State& state)
{
    const int bodies = int(state.range(0));
    StepWorld<QorvathWorld>(state, Grid(bodies, 50), QorvathConfigs().front());
    state.counters["peak_rss_bytes"] = PeakBytesOfGrid(bodies);
}

// A world of either engine behind one interface, for the fixed-work modes below (the benchmarks call the engines
// directly).
struct AnyWorld
{
    virtual ~AnyWorld() = default;
    virtual void Step() = 0;
    virtual std::vector<Pose> Poses() const = 0;
};

template <typename Engine> struct EngineWorld : AnyWorld
{
    Engine engine;
    template <typename... Setup>
    explicit EngineWorld(const Scene& scene, const Setup&... setup) : engine(scene, setup...)
    {
    }
    void Step() override { engine.Step(); }
    std::vector<Pose> Poses() const override { return engine.Poses(); }
};

bool KnownEngine(const std::string& engine)
{
    return engine == "chipmunk" || FindConfig(engine);
}

// "chipmunk" or a label of QorvathConfigs(); null for anything else.
std::unique_ptr<AnyWorld> MakeWorld(const std::string& engine, const Scene& scene)
{
    if (engine == "chipmunk")
    {
        return std::make_unique<EngineWorld<ChipmunkWorld>>(scene);
    }
    const QorvathConfig* config = FindConfig(engine);
    return config ? std::make_unique<EngineWorld<QorvathWorld>>(scene, *config) : nullptr;
}

// "--qx_step=<world>[,<runs>[,<engine>]]" builds the named world (one of Cases(), or grid<bodies> for the scaling
// series) and steps it through the warm-up and the timed steps, <runs> times (default 1), with no timing: a fixed
// amount of work for counting cycles and instructions with perf stat. <engine> is "chipmunk" or a label of
// QorvathConfigs() (default "qorvath").
int StepOnly(const std::string& request)
{
    const std::vector<std::string> fields = SplitAtCommas(request);
    const std::function<Scene()> make = FindScene(fields[0]);
    const int runs = fields.size() > 1 ? std::max(1, std::atoi(fields[1].c_str())) : 1;
    const std::string engine = fields.size() > 2 ? fields[2] : QorvathConfigs().front().label;
    if (!make || !KnownEngine(engine))
    {
        std::fprintf(stderr, "unknown world or engine: %s\n", request.c_str());
        return 1;
    }
    const Scene scene = make();
    for (int r = 0; r < runs; ++r)
    {
        std::unique_ptr<AnyWorld> world = MakeWorld(engine, scene);
        for (int i = 0; i < kWarmUpSteps + kTimedSteps; ++i)
        {
            world->Step();
        }
    }
    return 0;
}

// Chipmunk built without NDEBUG prints a banner when its first space is made; it is caught here so that the
// results say which build of the peer they measured.
std::string PeerBanner()
{
    std::fflush(stdout);
    FILE* capture = std::tmpfile();
    const int saved = capture ? dup(STDOUT_FILENO) : -1;
    if (saved < 0)
    {
        return "unknown";
    }
    dup2(fileno(capture), STDOUT_FILENO);
    cpSpaceFree(cpSpaceNew());
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::rewind(capture);
    char line[256] = "";
    const bool printed = std::fgets(line, sizeof line, capture) != nullptr;
    std::fclose(capture);
    std::string banner(line);
    while (!banner.empty() && (banner.back() == '\n' || banner.back() == '\r'))
    {
        banner.pop_back();
    }
    const size_t start = banner.find("Chipmunk v");
    if (!printed || start == std::string::npos)
    {
        return std::string("Chipmunk v") + cpVersionString + " (no debug banner)";
    }
    return banner.substr(start);
}

// "--qx_positions=<engine>,<world>,<steps>" steps the named world in Chipmunk ("chipmunk") or in a Qorvath
// variant (a label of QorvathConfigs()) and prints every dynamic body's position and angle, one body a line in
// the order the scene lists them, to the last digit: two builds of the peer that print the same lines follow the
// same trajectories, and a comparison with the start tells which boxes fell.
int PrintPositions(const std::string& request)
{
    const std::vector<std::string> fields = SplitAtCommas(request);
    const std::function<Scene()> make = fields.size() == 3 ? FindScene(fields[1]) : nullptr;
    if (!make || !KnownEngine(fields[0]))
    {
        std::fprintf(stderr, "expected <engine>,<world>,<steps>: %s\n", request.c_str());
        return 1;
    }
    const int steps = std::max(0, std::atoi(fields[2].c_str()));
    PeerBanner(); // kept off the lines that are compared
    std::unique_ptr<AnyWorld> world = MakeWorld(fields[0], make());
    for (int i = 0; i < steps; ++i)
    {
        world->Step();
    }
    for (const Pose& pose : world->Poses())
    {
        std::printf("%.17g %.17g %.17g\n", pose.x, pose.y, pose.angle);
    }
    return 0;
}

double Minimum(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}
double Maximum(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}
// Quartiles by linear interpolation between the closest ranks.
double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double rank = q * double(v.size() - 1);
    const size_t low = size_t(rank);
    const size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (rank - double(low)) * (v[high] - v[low]);
}
double LowerQuartile(const std::vector<double>& v)
{
    return Quantile(v, 0.25);
}
double UpperQuartile(const std::vector<double>& v)
{
    return Quantile(v, 0.75);
}

// Every benchmark reports its spread beside the median: min, max and the quartiles of the repetitions.
benchmark::internal::Benchmark* WithSpread(benchmark::internal::Benchmark* b)
{
    return b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ComputeStatistics("min", Minimum)
        ->ComputeStatistics("max", Maximum)
        ->ComputeStatistics("q1", LowerQuartile)
        ->ComputeStatistics("q3", UpperQuartile);
}

// Runs one of the fixed-work modes if the argument names one; returns false otherwise.
bool RunMode(const std::string& arg, int* exitCode)
{
    const std::pair<const char*, std::function<int(const std::string&)>> modes[] = {
        {"--qx_step=", StepOnly},
        {"--qx_positions=", PrintPositions},
        {"--qx_peak_bytes=", [](const std::string& n) { return PrintPeakBytesOfGrid(std::atoi(n.c_str())); }},
    };
    for (const auto& mode : modes)
    {
        const size_t n = std::strlen(mode.first);
        if (arg.compare(0, n, mode.first) == 0)
        {
            *exitCode = mode.second(arg.substr(n));
            return true;
        }
    }
    return false;
}

} // namespace

#ifndef QX_PEER_BUILD
#define QX_PEER_BUILD "Debian package libchipmunk7"
#endif

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        int exitCode = 0;
        if (RunMode(argv[i], &exitCode))
        {
            return exitCode;
        }
    }

    const std::string banner = PeerBanner();
    std::fprintf(stderr, "peer: %s, %s\n", QX_PEER_BUILD, banner.c_str());
    benchmark::AddCustomContext("peer_build", QX_PEER_BUILD);
    benchmark::AddCustomContext("peer_banner", banner);
    benchmark::AddCustomContext("warm_up_steps", std::to_string(kWarmUpSteps));
    benchmark::AddCustomContext("timed_steps", std::to_string(kTimedSteps));

    for (const WorldCase& c : Cases())
    {
        const Scene scene = c.make();
        for (const QorvathConfig& config : QorvathConfigs())
        {
            WithSpread(benchmark::RegisterBenchmark((std::string(config.label) + "/" + c.name).c_str(),
                                                    [scene, &config](benchmark::State& st)
                                                    { StepWorld<QorvathWorld>(st, scene, config); }));
        }
        WithSpread(benchmark::RegisterBenchmark((std::string("chipmunk/") + c.name).c_str(),
                                                [scene](benchmark::State& st)
                                                { StepWorld<ChipmunkWorld>(st, scene); }));
    }
    auto* grid = WithSpread(benchmark::RegisterBenchmark("scaling", StepGrid));
    for (int n : {1000, 2000, 4000, 8000, 16000})
    {
        grid->Arg(n);
    }

    // Defaults that make the figures comparable; explicit flags on the command line still win. The two engines'
    // repetitions are interleaved at random so that a change in the machine's load falls on both alike.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=15";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string iterations = "--benchmark_min_time=0.01";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {&reps[0], &aggregates[0], &iterations[0], &interleave[0]});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
