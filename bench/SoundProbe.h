#pragma once

#include "OutputBlockObserver.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

// Watches a paced output: notes when the first block with sound after being armed was handed over,
// and how late the most delayed block was.
class SoundProbe final : public quorvel::audio::OutputBlockObserver {
public:
    // Forget the last sound; the next block with sound is noted.
    void arm() { m_soundAt.store(0, std::memory_order_release); }
    // When the first block with sound since arm() was handed over (nanoseconds of Clock), or 0.
    std::int64_t soundAt() const { return m_soundAt.load(std::memory_order_acquire); }
    // How late the output handed over its most delayed block since the last call (machine load,
    // not the engine: the renderer's own time is part of it too).
    double takeWorstLatenessMs() { return double(m_worstLatenessNs.exchange(0)) / 1e6; }

    void blockRendered(const float* samples, int frames, int channels, Clock::time_point due,
                       Clock::time_point handedOver) noexcept override
    {
        const bool sound = std::any_of(samples, samples + frames * channels, [](float v) { return v != 0.0f; });
        const std::int64_t at = handedOver.time_since_epoch().count();
        if (sound && m_soundAt.load(std::memory_order_relaxed) == 0)
            m_soundAt.store(at, std::memory_order_release);
        const std::int64_t lateness = std::chrono::duration_cast<std::chrono::nanoseconds>(handedOver - due).count();
        if (lateness > m_worstLatenessNs.load(std::memory_order_relaxed))
            m_worstLatenessNs.store(lateness, std::memory_order_relaxed);
    }

private:
    std::atomic<std::int64_t> m_soundAt{-1};
    std::atomic<std::int64_t> m_worstLatenessNs{0};
};
