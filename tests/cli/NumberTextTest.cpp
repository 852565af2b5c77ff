/*
 * Calls the two number parsers directly, without starting the program, and pins which spellings
 * they accept. Both take the whole text or refuse it, so blanks, signs, exponents and trailing
 * letters fail even where the C library would read a number.
 */
#include "cli/NumberText.h"

#include <gtest/gtest.h>

namespace
{
struct WholeCase
{
    const char* text;
    long long max;
    bool ok;
    long long value;
};

TEST(NumberText, WholeNumbersAreDigitsOnlyAndWithinTheirLimit)
{
    // The limit is inclusive: with a limit of 10000000 that number passes and 10000001 fails.
    // 9223372036854775808 is one more than a long long holds, so it must be refused and not wrap
    // round.
    const WholeCase cases[] = {
        {"0", 10, true, 0},
        {"600", 10000000, true, 600},
        {"10000000", 10000000, true, 10000000},
        {"0007", 10, true, 7},
        {"10000001", 10000000, false, 0},
        {"99999999999999999999999999", 10000000, false, 0},
        {"9223372036854775807", 9223372036854775807LL, true, 9223372036854775807LL},
        {"9223372036854775808", 9223372036854775807LL, false, 0},
        {"", 10, false, 0},
        {"-1", 10, false, 0},
        {"+1", 10, false, 0},
        {" 1", 10, false, 0},
        {"1 ", 10, false, 0},
        {"1e3", 10000, false, 0},
        {"0x10", 100, false, 0},
        {"1.0", 10, false, 0},
        {"abc", 10, false, 0},
    };
    for (const WholeCase& c : cases)
    {
        // Signs are refused, so no successful parse can give -1; finding it afterwards proves that
        // nothing was stored.
        long long value = -1;
        EXPECT_EQ(c.ok, ParseWholeNumber(c.text, c.max, &value)) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(c.value, value) << c.text;
        }
        else
        {
            EXPECT_EQ(-1, value) << "untouched on failure: " << c.text;
        }
    }
}

struct DecimalCase
{
    const char* text;
    bool ok;
    double value;
};

TEST(NumberText, DecimalsHaveNoSignExponentOrWords)
{
    const DecimalCase cases[] = {
        {"60", true, 60.0}, {"29.97", true, 29.97}, {".5", true, 0.5},  {"5.", true, 5.0},
        {"0", true, 0.0},   {"", false, 0},         {".", false, 0},    {"1.2.3", false, 0},
        {"-60", false, 0},  {"+60", false, 0},      {"1e2", false, 0},  {"nan", false, 0},
        {"inf", false, 0},  {"0x1p3", false, 0},    {"60hz", false, 0}, {" 60", false, 0},
    };
    for (const DecimalCase& c : cases)
    {
        double value = -1.0;
        EXPECT_EQ(c.ok, ParseDecimal(c.text, &value)) << c.text;
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ(c.value, value) << c.text;
        }
    }
    double value = 0.0;
    // Eighty nines are plain digits and well within the range of a double, so it is the length
    // alone that has them refused.
    EXPECT_FALSE(ParseDecimal(std::string(80, '9'), &value)) << "too long to be a rate";
}
} // namespace
