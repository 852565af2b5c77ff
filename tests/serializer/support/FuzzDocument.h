#pragma once

#include <cstddef>
#include <cstdint>

namespace qxtest
{
// Reads the bytes as a world document; a world that comes out is stepped a few times, written in both float modes
// and read back. Anything unsound shows as a crash or a sanitizer report.
void FuzzDocument(const uint8_t* data, size_t size);
} // namespace qxtest
