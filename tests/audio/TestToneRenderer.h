/*
 * Writes sine samples into an interleaved buffer and keeps tallies that a test can read while
 * sound is running. The phases and the position carry over from one render call to the next, so
 * the waveform and the ramp stay continuous however the backend splits its blocks. The counters
 * are atomic and may be read from another thread; the ramp settings are plain fields, so they are
 * set before rendering starts.
 */
#pragma once

#include "AudioRenderer.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// A renderer of one sine per channel (its own frequency and amplitude), counting what it was
// asked for. A gain ramp, when set, moves the level linearly from `rampFrom` to `rampTo` over
// `rampFrames` and then holds it. Safe for the real-time thread: no allocation, no locks.
class TestToneRenderer final : public quorvel::audio::AudioRenderer {
public:
    struct Tone {
        double frequency = 440.0;
        double amplitude = 0.5;
    };

    // The phases are sized from m_tones, not from the moved-from parameter, which works because
    // m_tones is declared before m_phases.
    TestToneRenderer(double sampleRate, std::vector<Tone> tones)
        : m_sampleRate(sampleRate)
        , m_tones(std::move(tones))
        , m_phases(m_tones.size(), 0.0)
    {
    }

    // The ramp counts from the first frame ever rendered, not from this call: after 1000 rendered
    // frames, a 480-frame ramp is already over and its end level applies at once.
    void setRamp(double from, double to, std::int64_t frames)
    {
        m_rampFrom = from;
        m_rampTo = to;
        m_rampFrames = frames;
    }

    void render(float* interleaved, int frames, int channels) noexcept override
    {
        m_calls.fetch_add(1, std::memory_order_relaxed);
        if (channels != int(m_tones.size()))
            m_channelMismatches.fetch_add(1, std::memory_order_relaxed);
        // A separate load and store suffice because only the render thread writes this value.
        const int largest = m_largestCall.load(std::memory_order_relaxed);
        if (frames > largest)
            m_largestCall.store(frames, std::memory_order_relaxed);
        for (int frame = 0; frame < frames; ++frame) {
            const double gain = gainAt(m_position + frame);
            for (int channel = 0; channel < channels; ++channel) {
                float value = 0.0f;
                if (channel < int(m_tones.size())) {
                    value = float(gain * m_tones[channel].amplitude * std::sin(m_phases[channel]));
                    // One subtraction keeps the phase within a turn as long as the frequency is
                    // below the sample rate.
                    m_phases[channel] += 2.0 * std::numbers::pi * m_tones[channel].frequency / m_sampleRate;
                    if (m_phases[channel] > 2.0 * std::numbers::pi)
                        m_phases[channel] -= 2.0 * std::numbers::pi;
                }
                // Channels without a tone get silence, so the whole buffer is written even on a
                // mismatch.
                interleaved[frame * channels + channel] = value;
            }
        }
        m_position += frames;
        m_frames.fetch_add(frames, std::memory_order_relaxed);
    }

    std::int64_t calls() const { return m_calls.load(std::memory_order_relaxed); }
    std::int64_t frames() const { return m_frames.load(std::memory_order_relaxed); }
    int largestCall() const { return m_largestCall.load(std::memory_order_relaxed); }
    std::int64_t channelMismatches() const { return m_channelMismatches.load(std::memory_order_relaxed); }

private:
    double gainAt(std::int64_t frame) const
    {
        if (m_rampFrames <= 0)
            return 1.0;
        if (frame >= m_rampFrames)
            return m_rampTo;
        // From 0 to 1 over 480 frames, frame 240 gives 0.5 and frame 479 stays just below 1; frame
        // 480 takes the branch above.
        return m_rampFrom + (m_rampTo - m_rampFrom) * double(frame) / double(m_rampFrames);
    }

    double m_sampleRate;
    std::vector<Tone> m_tones;
    std::vector<double> m_phases;  // touched only by the render thread
    std::int64_t m_position = 0;  // render thread only
    double m_rampFrom = 1.0;
    double m_rampTo = 1.0;
    std::int64_t m_rampFrames = 0;
    std::atomic<std::int64_t> m_calls{0};
    std::atomic<std::int64_t> m_frames{0};
    std::atomic<int> m_largestCall{0};
    std::atomic<std::int64_t> m_channelMismatches{0};
};
