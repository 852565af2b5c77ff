/*
 * Converts floats to and from hex text by copying their bits, so no decimal rounding takes place
 * and the sign of zero is kept.
 */
#include "serializer/HexFloat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace serivo
{
std::string FloatToHex(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Eight digits and the terminating null.
    char text[9];
    std::snprintf(text, sizeof(text), "%08X", static_cast<unsigned>(bits));
    return text;
}

bool HexToFloat(const std::string& text, float* value)
{
    if (text.size() != 8)
    {
        return false;
    }
    uint32_t bits = 0;
    for (char c : text)
    {
        uint32_t digit;
        if (c >= '0' && c <= '9')
        {
            digit = uint32_t(c - '0');
        }
        else if (c >= 'A' && c <= 'F')
        {
            digit = uint32_t(c - 'A' + 10);
        }
        else
        {
            return false;
        }
        // Earlier digits move up four bits each time, so "C0000000" ends as 0xC0000000, which is
        // -2.0.
        bits = (bits << 4) | digit;
    }
    std::memcpy(value, &bits, sizeof(bits));
    return true;
}
} // namespace serivo
