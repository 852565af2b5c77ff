/*
 * Turns the outcome of ArgumentList::Parse into one decision: the checks run in a fixed order, the
 * first that applies sets *status and returns false, and on true *status is left untouched.
 */
#include "cli/CommandLine.h"

#include "cli/ExitStatus.h"

#include <cstdio>

int FailUsage(const char* command, const std::string& problem)
{
    return Fail(k_exitUsage, "%s: %s (see 'qorvath %s --help')", command, problem.c_str(), command);
}

bool ParseCommandLine(const char* command, const std::vector<std::string>& words, const std::vector<OptionRule>& rules,
                      const char* usage, size_t minWords, size_t maxWords, ArgumentList* arguments, int* status)
{
    const bool parsed = arguments->Parse(words, rules);
    // Checked before the parse result, so help wins over a malformed line.
    if (arguments->HelpRequested())
    {
        std::fputs(usage, stdout);
        *status = k_exitOk;
        return false;
    }
    if (!parsed)
    {
        *status = FailUsage(command, arguments->Error());
        return false;
    }
    const size_t count = arguments->Positionals().size();
    if (count < minWords)
    {
        *status = FailUsage(command, "missing argument");
        return false;
    }
    // With maxWords 1 and two words, index 1 names the first surplus word.
    if (count > maxWords)
    {
        *status = FailUsage(command, "unexpected argument '" + arguments->Positionals()[maxWords] + "'");
        return false;
    }
    return true;
}
