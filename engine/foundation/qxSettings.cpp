/*
 * Sends the engine's heap requests and text output to the C library and defines its version.
 */
#include "engine/foundation/qxSettings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

qxVersion qx_version = {2, 3, 0};

void* qxAlloc(int32 size)
{
    return malloc(static_cast<size_t>(size));
}

void qxFree(void* mem)
{
    free(mem);
}

int qxLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Character count, or negative on failure.
    int result = vprintf(format, args);
    va_end(args);
    return result;
}
