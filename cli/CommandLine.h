#pragma once

#include "cli/Arguments.h"

#include <string>
#include <vector>

// Parses one subcommand's words and answers what needs no further work: --help prints `usage` on standard output
// (status 0), a malformed line or a count of positional words outside [minWords, maxWords] names the problem on
// standard error (status 2). True when the subcommand should go on; otherwise *status is the exit status.
bool ParseCommandLine(const char* command, const std::vector<std::string>& words, const std::vector<OptionRule>& rules,
                      const char* usage, size_t minWords, size_t maxWords, ArgumentList* arguments, int* status);

// The one line a usage error of `command` prints, pointing at its help; returns status 2.
int FailUsage(const char* command, const std::string& problem);
