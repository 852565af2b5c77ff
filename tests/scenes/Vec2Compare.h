#pragma once

#include "engine/foundation/qxMath.h"

#include <ostream>

// Exact comparison and printing of points, so that tests can EXPECT_EQ positions that must match to the bit.
inline bool operator==(const qxVec2& a, const qxVec2& b)
{
    return a.x == b.x && a.y == b.y;
}

inline bool operator!=(const qxVec2& a, const qxVec2& b)
{
    return !(a == b);
}

inline void PrintTo(const qxVec2& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}
