#pragma once

#include "engine/foundation/qxSettings.h"

// Millisecond stopwatch backed by a monotonic clock.
class qxTimer
{
public:
    qxTimer();

    void Reset();

    // Milliseconds elapsed since construction or the last Reset.
    float GetMilliseconds() const;

private:
    double m_start;
    static double s_invFrequency;
};
