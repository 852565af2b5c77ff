#include "engine/foundation/qxTimer.h"

#include <chrono>

double qxTimer::s_invFrequency = 0.0;

namespace
{
double qxReadCounter()
{
    return static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Milliseconds per tick of the clock's period.
double qxInverseFrequency()
{
    double frequency = static_cast<double>(std::chrono::steady_clock::period::den) /
                       static_cast<double>(std::chrono::steady_clock::period::num);
    return frequency > 0.0 ? 1000.0 / frequency : 0.0;
}
} // namespace

qxTimer::qxTimer() : qxTimer(unstarted)
{
    Reset();
}

qxTimer::qxTimer(Unstarted) : m_start(0.0)
{
    // Read once, and safely when the first timers are made on several threads at the same time.
    static const bool read = []
    {
        s_invFrequency = qxInverseFrequency();
        return true;
    }();
    (void)read;
}

void qxTimer::Reset()
{
    m_start = qxReadCounter();
}

float qxTimer::GetMilliseconds() const
{
    double count = qxReadCounter();
    // Subtracts in double before narrowing, to keep short intervals precise.
    return static_cast<float>((count - m_start) * s_invFrequency);
}
