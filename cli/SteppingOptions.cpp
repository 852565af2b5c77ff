#include "cli/SteppingOptions.h"

#include "cli/CommandLine.h"
#include "cli/NumberText.h"

#include "engine/dynamics/qxWorld.h"

#include <cstdio>

const OptionRule k_stepsOption = {"steps", '\0', true};
const OptionRule k_hzOption = {"hz", '\0', true};
const OptionRule k_solverOption = {"solver", '\0', true};
const OptionRule k_threadsOption = {"threads", '\0', true};

SteppingWorkers::SteppingWorkers(const SteppingOptions& options) : m_previous(qxWorld::GetDefaultTaskSystem())
{
    if (options.threads > 0)
    {
        m_pool = std::make_unique<qxThreadPool>(options.threads);
        qxWorld::SetDefaultTaskSystem(m_pool.get());
    }
}

SteppingWorkers::~SteppingWorkers()
{
    if (m_pool)
    {
        qxWorld::SetDefaultTaskSystem(m_previous);
    }
}

namespace
{
// Reads the whole-number option `name` (0 to max) into *out where given; false with the reason when it is bad.
bool ReadCount(const ArgumentList& arguments, const char* name, int max, int* out, std::string* error)
{
    const std::string* text = arguments.Value(name);
    if (text == nullptr)
    {
        return true;
    }
    long long value = 0;
    if (!ParseWholeNumber(*text, max, &value))
    {
        char reason[160];
        std::snprintf(reason, sizeof(reason), "--%s wants a whole number from 0 to %d, not '%.40s'", name, max,
                      text->c_str());
        *error = reason;
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}
} // namespace

bool ReadSteppingOptions(const ArgumentList& arguments, SteppingOptions* options, std::string* error)
{
    if (!ReadCount(arguments, "steps", SteppingOptions::k_maxSteps, &options->steps, error))
    {
        return false;
    }
    if (const std::string* hz = arguments.Value("hz"))
    {
        double value = 0.0;
        if (!ParseDecimal(*hz, &value) || value < SteppingOptions::k_minHz || value > SteppingOptions::k_maxHz)
        {
            char text[160];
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
            char text[160];
            std::snprintf(text, sizeof(text), "--solver wants sequential or wide, not '%.40s'", solver->c_str());
            *error = text;
            return false;
        }
    }
    return ReadCount(arguments, "threads", SteppingOptions::k_maxThreads, &options->threads, error);
}

bool ParseSteppingCommandLine(const char* command, const std::vector<std::string>& words, std::vector<OptionRule> rules,
                              const char* usage, ArgumentList* arguments, SteppingOptions* options, int* status,
                              size_t minWords, size_t maxWords)
{
    rules.push_back(k_stepsOption);
    rules.push_back(k_hzOption);
    rules.push_back(k_solverOption);
    rules.push_back(k_threadsOption);
    if (!ParseCommandLine(command, words, rules, usage, minWords, maxWords, arguments, status))
    {
        return false;
    }
    std::string error;
    if (!ReadSteppingOptions(*arguments, options, &error))
    {
        *status = FailUsage(command, error);
        return false;
    }
    return true;
}
