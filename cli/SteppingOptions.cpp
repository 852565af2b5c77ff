/*
 * Gives the stepping subcommands one shared set of options. ParseSteppingCommandLine appends the
 * three rules to the command's own, has the words parsed, then passes the result to
 * ReadSteppingOptions, which checks and converts the values. An option that is absent leaves the
 * caller's default in place. Either stage can fail, and both report through `status`.
 */
#include "cli/SteppingOptions.h"

#include "cli/CommandLine.h"
#include "cli/NumberText.h"

#include <cstdio>

const OptionRule k_stepsOption = {"steps", '\0', true};
const OptionRule k_hzOption = {"hz", '\0', true};
const OptionRule k_solverOption = {"solver", '\0', true};

bool ReadSteppingOptions(const ArgumentList& arguments, SteppingOptions* options, std::string* error)
{
    char text[160];
    if (const std::string* steps = arguments.Value("steps"))
    {
        long long value = 0;
        if (!ParseWholeNumber(*steps, SteppingOptions::k_maxSteps, &value))
        {
            std::snprintf(text, sizeof(text), "--steps wants a whole number from 0 to %d, not '%.40s'",
                          SteppingOptions::k_maxSteps, steps->c_str());
            *error = text;
            return false;
        }
        // The parser's limit of 10000000 makes the narrowing to int lossless.
        options->steps = static_cast<int>(value);
    }
    if (const std::string* hz = arguments.Value("hz"))
    {
        double value = 0.0;
        // The range is tested as a double with both ends included: "1" and "1000" pass, while
        // "0.5" parses but is refused.
        if (!ParseDecimal(*hz, &value) || value < SteppingOptions::k_minHz || value > SteppingOptions::k_maxHz)
        {
            std::snprintf(text, sizeof(text), "--hz wants a rate from %g to %g steps per second, not '%.40s'",
                          SteppingOptions::k_minHz, SteppingOptions::k_maxHz, hz->c_str());
            *error = text;
            return false;
        }
        options->hz = static_cast<float>(value);
    }
    if (const std::string* solver = arguments.Value("solver"))
    {
        if (*solver == "sequential")
        {
            options->solver = qxSolverMode::sequential;
        }
        else if (*solver == "wide")
        {
            options->solver = qxSolverMode::wide;
        }
        else
        {
            std::snprintf(text, sizeof(text), "--solver wants sequential or wide, not '%.40s'", solver->c_str());
            *error = text;
            return false;
        }
    }
    return true;
}

bool ParseSteppingCommandLine(const char* command, const std::vector<std::string>& words, std::vector<OptionRule> rules,
                              const char* usage, ArgumentList* arguments, SteppingOptions* options, int* status)
{
    // `rules` is a by-value copy, so the caller's list is unchanged.
    rules.push_back(k_stepsOption);
    rules.push_back(k_hzOption);
    rules.push_back(k_solverOption);
    // The pair 1, 1 demands exactly one positional word, which is why callers read
    // Positionals()[0] without a check.
    if (!ParseCommandLine(command, words, rules, usage, 1, 1, arguments, status))
    {
        return false;
    }
    std::string error;
    // On failure `options` may be partly filled: with a good --steps and a bad --hz, the steps are
    // already set.
    if (!ReadSteppingOptions(*arguments, options, &error))
    {
        *status = FailUsage(command, error);
        return false;
    }
    return true;
}
