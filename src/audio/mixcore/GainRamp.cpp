/*
 * Restarts and evaluates the linear gain ramp from its frame counters.
 */
#include "GainRamp.h"

namespace quorvel::audio {

void GainRamp::set(double gain) noexcept
{
    m_start = gain;
    m_target = gain;
    m_length = 0;
    m_elapsed = 0;
}

void GainRamp::rampTo(double target, std::int64_t frames) noexcept
{
    if (frames <= 0) {
        set(target);
        return;
    }
    // Read before the other fields change: a fade from 0 to 1 interrupted halfway continues from
    // 0.5.
    m_start = current();
    m_target = target;
    m_length = frames;
    m_elapsed = 0;
}

double GainRamp::current() const noexcept
{
    if (m_elapsed >= m_length)
        return m_target;
    return m_start + (m_target - m_start) * (double(m_elapsed) / double(m_length));
}

} // namespace quorvel::audio
