#include "engine/dynamics/internal/qxSnapshotFormat.h"

#include <cstdarg>
#include <cstdio>

// The one hash the format names, compiled in: nothing to link, the same bits in every build and in WebAssembly.
#define XXH_INLINE_ALL
#include <xxhash.h>

uint64_t qxSnapshotFormat::Checksum(const uint8_t* data, size_t size)
{
    return static_cast<uint64_t>(XXH64(data, size, 0));
}

std::string qxSnapshotFormat::Message(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
