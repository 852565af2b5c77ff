#pragma once

#include <string>

// Strict readings of numbers typed on the command line: the whole word must be the number, with no sign, no
// spaces, no exponent and nothing after it, so that "10x", "1e3", " 5", "nan" and "-1" are all refused.

// A whole number of decimal digits no larger than `max`.
bool ParseWholeNumber(const std::string& text, long long max, long long* value);

// Decimal digits with at most one '.' between or before them ("60", "29.97", ".5").
bool ParseDecimal(const std::string& text, double* value);
