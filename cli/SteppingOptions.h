#pragma once

#include "cli/Arguments.h"
#include "engine/dynamics/qxSolverMode.h"
#include "engine/foundation/qxThreadPool.h"

#include <memory>
#include <string>
#include <vector>

// How many steps a subcommand takes, how long each is, and on how many threads.
struct SteppingOptions
{
    static constexpr int k_defaultSteps = 600;
    // Beyond these a run is a typing slip rather than a measurement.
    static constexpr int k_maxSteps = 10000000;
    static constexpr double k_minHz = 1.0;
    static constexpr double k_maxHz = 1000.0;

    static constexpr int k_maxThreads = qxThreadPool::qx_maxWorkers;

    int steps = k_defaultSteps;
    // The testbed's own default rate.
    float hz = 60.0f;
    // The testbed's solver unless --solver wide.
    qxSolverMode solver = qxSolverMode::sequential;
    // Workers of the thread pool the worlds step on; 0 for none. The results are the same either way.
    int threads = 0;
};

// The thread pool of --threads as the task system of every world made while it lives (none for --threads 0).
class SteppingWorkers
{
public:
    explicit SteppingWorkers(const SteppingOptions& options);
    ~SteppingWorkers();
    SteppingWorkers(const SteppingWorkers&) = delete;
    SteppingWorkers& operator=(const SteppingWorkers&) = delete;

private:
    std::unique_ptr<qxThreadPool> m_pool;
    qxTaskSystem* m_previous;
};

// The --steps, --hz and --solver options every stepping subcommand takes.
extern const OptionRule k_stepsOption;
extern const OptionRule k_hzOption;
extern const OptionRule k_solverOption;

// Reads --steps, --hz and --solver where given; false with a one-line reason when a value is not acceptable.
extern const OptionRule k_threadsOption;

// Reads --steps, --hz and --threads where given; false with a one-line reason when a value is not acceptable.
bool ReadSteppingOptions(const ArgumentList& arguments, SteppingOptions* options, std::string* error);

// ParseCommandLine for a subcommand that steps (of one positional word unless said otherwise), with --steps, --hz and
// --solver added to its own rules and read into `options`; a bad value is a usage error.
bool ParseSteppingCommandLine(const char* command, const std::vector<std::string>& words, std::vector<OptionRule> rules,
                              const char* usage, ArgumentList* arguments, SteppingOptions* options, int* status,
                              size_t minWords = 1, size_t maxWords = 1);
