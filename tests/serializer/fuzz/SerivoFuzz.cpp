// libFuzzer entry point: every input is read as a world document.
#include <cstddef>
#include <cstdint>

#include "tests/serializer/support/FuzzDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxtest::FuzzDocument(data, size);
    return 0;
}
