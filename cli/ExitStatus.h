#pragma once

// What the program's exit status tells a caller.
enum ExitStatus
{
    k_exitOk = 0,
    // The scene, or a file to read or write, was not usable.
    k_exitFailure = 1,
    // The command line itself was wrong.
    k_exitUsage = 2
};

// Writes "qorvath: <message>" as one line on standard error and returns `status`.
int Fail(ExitStatus status, const char* format, ...) __attribute__((format(printf, 2, 3)));
