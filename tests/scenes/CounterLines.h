#pragma once

#include "engine/collision/qxDistance.h"
#include "engine/collision/qxTimeOfImpact.h"

#include <cstdio>
#include <string>
#include <vector>

// The counter lines the fast-body scenes should show for the counters as they stand, formatted here afresh.
inline std::vector<std::string> ExpectedCounterLines()
{
    std::vector<std::string> lines;
    char text[128];
    if (qx_gjkCalls > 0)
    {
        snprintf(text, sizeof(text), "gjk calls = %d, ave gjk iters = %3.1f, max gjk iters = %d", qx_gjkCalls,
                 static_cast<double>(static_cast<float>(qx_gjkIters) / static_cast<float>(qx_gjkCalls)),
                 qx_gjkMaxIters);
        lines.push_back(text);
    }
    if (qx_toiCalls > 0)
    {
        const float calls = static_cast<float>(qx_toiCalls);
        snprintf(text, sizeof(text), "toi calls = %d, ave toi iters = %3.1f, max toi iters = %d", qx_toiCalls,
                 static_cast<double>(static_cast<float>(qx_toiIters) / calls), qx_toiMaxIters);
        lines.push_back(text);
        snprintf(text, sizeof(text), "ave toi root iters = %3.1f, max toi root iters = %d",
                 static_cast<double>(static_cast<float>(qx_toiRootIters) / calls), qx_toiMaxRootIters);
        lines.push_back(text);
    }
    return lines;
}
