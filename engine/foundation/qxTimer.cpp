#include "engine/foundation/qxTimer.h"

#include <chrono>

double qxTimer::s_invFrequency = 0.0;

namespace
{
double qxReadCounter()
{
    return static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count());
}
} // namespace

qxTimer::qxTimer()
{
    // Read once, and safely when the first timers are made on several threads at the same time.
    static const bool read = []
    {
        // Ticks per second of the clock's period.
        double frequency = static_cast<double>(std::chrono::steady_clock::period::den) /
                           static_cast<double>(std::chrono::steady_clock::period::num);
        if (frequency > 0.0)
        {
            s_invFrequency = 1000.0 / frequency;
        }
        return true;
    }();
    (void)read;

    Reset();
}

void qxTimer::Reset()
{
    m_start = qxReadCounter();
}

float qxTimer::GetMilliseconds() const
{
    double count = qxReadCounter();
    return static_cast<float>((count - m_start) * s_invFrequency);
}
