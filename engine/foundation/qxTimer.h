#pragma once

#include "engine/foundation/qxSettings.h"

// Millisecond stopwatch backed by a monotonic clock.
class qxTimer
{
public:
    qxTimer();

    // A timer that has not read the clock yet; Reset starts it.
    enum Unstarted
    {
        unstarted
    };
    explicit qxTimer(Unstarted);

    void Reset();

    // Milliseconds elapsed since construction or the last Reset.
    float GetMilliseconds() const;

private:
    double m_start;
    static double s_invFrequency;
};

// A qxTimer that reads the clock only when switched on, for timings nobody may read.
class qxOptionalTimer
{
public:
    explicit qxOptionalTimer(bool on) : m_on(on)
    {
        if (m_on)
        {
            m_timer.Reset();
        }
    }

    void Reset()
    {
        if (m_on)
        {
            m_timer.Reset();
        }
    }

    // Writes the milliseconds since construction or the last Reset to *out; nothing when off or out is null.
    void Store(float* out) const
    {
        if (m_on && out != nullptr)
        {
            *out = m_timer.GetMilliseconds();
        }
    }

private:
    qxTimer m_timer{qxTimer::unstarted};
    bool m_on;
};
