#pragma once

#include "cli/Arguments.h"
#include "engine/dynamics/qxSolverMode.h"

#include <string>
#include <vector>

// How many steps a subcommand takes, and how long each is.
struct SteppingOptions
{
    static constexpr int k_defaultSteps = 600;
    // Beyond these a run is a typing slip rather than a measurement.
    static constexpr int k_maxSteps = 10000000;
    static constexpr double k_minHz = 1.0;
    static constexpr double k_maxHz = 1000.0;

    int steps = k_defaultSteps;
    // The testbed's own default rate.
    float hz = 60.0f;
    // The testbed's solver unless --solver wide.
    qxSolverMode solver = qxSolverMode::sequential;
};

// The --steps, --hz and --solver options every stepping subcommand takes.
extern const OptionRule k_stepsOption;
extern const OptionRule k_hzOption;
extern const OptionRule k_solverOption;

// Reads --steps, --hz and --solver where given; false with a one-line reason when a value is not acceptable.
bool ReadSteppingOptions(const ArgumentList& arguments, SteppingOptions* options, std::string* error);

// ParseCommandLine for a subcommand of one positional word that steps, with --steps, --hz and --solver added to its own
// rules and read into `options`; a bad value is a usage error.
bool ParseSteppingCommandLine(const char* command, const std::vector<std::string>& words, std::vector<OptionRule> rules,
                              const char* usage, ArgumentList* arguments, SteppingOptions* options, int* status);
