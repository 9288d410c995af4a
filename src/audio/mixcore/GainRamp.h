#pragma once

#include <cstdint>

namespace quorvel::audio {

// A voice's volume, moving linearly to a target over an exact number of frames. The gain of the
// k-th frame after rampTo() is start + (target - start) * k / length, so the frame `length`
// frames later is the first one at exactly the target; counting by frames keeps long fades free
// of accumulated rounding. Gains are not limited above: amplification is allowed.
class GainRamp {
public:
    explicit GainRamp(double gain = 1.0) : m_start(gain), m_target(gain) {}

    // Jumps to `gain` and ends any ramp.
    void set(double gain) noexcept;
    // Moves from the current gain to `target` over `frames` frames (at once when frames <= 0).
    void rampTo(double target, std::int64_t frames) noexcept;

    // The gain for the next frame; advances by one frame.
    double next() noexcept
    {
        if (m_elapsed >= m_length)
            return m_target;
        const double gain = m_start + (m_target - m_start) * (double(m_elapsed) / double(m_length));
        ++m_elapsed;
        return gain;
    }

    // The gain the next frame would get.
    double current() const noexcept;
    double target() const noexcept { return m_target; }
    bool isRamping() const noexcept { return m_elapsed < m_length; }

private:
    double m_start;
    double m_target;
    std::int64_t m_length = 0;
    std::int64_t m_elapsed = 0;
};

} // namespace quorvel::audio
