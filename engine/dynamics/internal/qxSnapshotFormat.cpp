#include "engine/dynamics/internal/qxSnapshotFormat.h"

// The one hash the format names, compiled in: nothing to link, the same bits in every build and in WebAssembly.
#define XXH_INLINE_ALL
#include <xxhash.h>

uint64_t qxSnapshotFormat::Checksum(const uint8_t* data, size_t size)
{
    return static_cast<uint64_t>(XXH64(data, size, 0));
}
