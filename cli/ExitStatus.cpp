/*
 * Prints one prefixed, formatted line on standard error and hands the status back, so callers can
 * `return Fail(...)`.
 */
#include "cli/ExitStatus.h"

#include <cstdarg>
#include <cstdio>

int Fail(ExitStatus status, const char* format, ...)
{
    std::fputs("qorvath: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return status;
}
