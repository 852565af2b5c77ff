#pragma once

#include "engine/collision/qxDistance.h"
#include "engine/collision/qxTimeOfImpact.h"
#include "scenes/framework/SceneDraw.h"
#include "scenes/framework/Test.h"

// The global distance and time-of-impact counters as overlay lines, each kind once it has been called.
inline void DrawCollisionCounters(SceneDraw& renderer, int& textY)
{
    if (qx_gjkCalls > 0)
    {
        renderer.DrawString(5, textY, "gjk calls = %d, ave gjk iters = %3.1f, max gjk iters = %d", qx_gjkCalls,
                            static_cast<float>(qx_gjkIters) / qx_gjkCalls, qx_gjkMaxIters);
        textY += k_textLineHeight;
    }

    if (qx_toiCalls > 0)
    {
        renderer.DrawString(5, textY, "toi calls = %d, ave toi iters = %3.1f, max toi iters = %d", qx_toiCalls,
                            static_cast<float>(qx_toiIters) / qx_toiCalls, qx_toiMaxIters);
        textY += k_textLineHeight;

        renderer.DrawString(5, textY, "ave toi root iters = %3.1f, max toi root iters = %d",
                            static_cast<float>(qx_toiRootIters) / qx_toiCalls, qx_toiMaxRootIters);
        textY += k_textLineHeight;
    }
}

// Starts all eight counters again from 0.
inline void ResetCollisionCounters()
{
    qx_gjkCalls = 0;
    qx_gjkIters = 0;
    qx_gjkMaxIters = 0;
    qx_toiCalls = 0;
    qx_toiIters = 0;
    qx_toiMaxIters = 0;
    qx_toiRootIters = 0;
    qx_toiMaxRootIters = 0;
}
