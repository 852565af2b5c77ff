/*
 * Draws the bar, calls `step` and updates the bar once per step, then erases it; a count of 0
 * makes no calls.
 */
#include "cli/StepLoop.h"

#include "cli/ProgressBar.h"

#include <cstdio>

void StepWithProgress(int count, const std::function<void(int step)>& step)
{
    ProgressBar bar(stderr, count);
    bar.Update(0);
    for (int i = 1; i <= count; ++i)
    {
        step(i);
        bar.Update(i);
    }
    bar.Finish();
}
