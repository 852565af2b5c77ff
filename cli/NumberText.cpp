#include "cli/NumberText.h"

#include <cstdlib>

bool ParseWholeNumber(const std::string& text, long long max, long long* value)
{
    if (text.empty())
    {
        return false;
    }
    long long result = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        const int digit = c - '0';
        // Checked before multiplying, so that no number of digits can overflow.
        if (result > (max - digit) / 10)
        {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

bool ParseDecimal(const std::string& text, double* value)
{
    int digits = 0;
    int points = 0;
    for (char c : text)
    {
        if (c >= '0' && c <= '9')
        {
            ++digits;
        }
        else if (c == '.' && points == 0)
        {
            ++points;
        }
        else
        {
            return false;
        }
    }
    // Past a few hundred digits every value is out of any range we accept anyway.
    if (digits == 0 || text.size() > 64)
    {
        return false;
    }
    *value = std::strtod(text.c_str(), nullptr);
    return true;
}
