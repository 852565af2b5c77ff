#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

// The text a printf format gives, as the overlay lines expect it.
inline std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline std::string FormatText(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}
