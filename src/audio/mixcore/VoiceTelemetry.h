#pragma once

#include <atomic>
#include <cstdint>

namespace quorvel::audio {

// What the render thread tells the main thread about one voice, as atomics that the renderer
// writes and the main thread reads on its timer. Nothing here ever waits.
class VoiceTelemetry {
public:
    VoiceTelemetry() = default;
    VoiceTelemetry(const VoiceTelemetry&) = delete;
    VoiceTelemetry& operator=(const VoiceTelemetry&) = delete;

    // Render side.
    void publishPosition(std::uint32_t generation, std::uint64_t framesSinceOrigin) noexcept;
    void publishEnd(std::uint32_t generation) noexcept;
    // Raises the channel's peak to `peak` if it is higher.
    void raisePeak(int channel, float peak) noexcept;
    void addUnderrunFrames(std::uint64_t frames) noexcept;
    // The gain has arrived where the setVolume command with this serial sent it.
    void publishSettledVolume(std::uint32_t serial) noexcept;
    // Frames of this generation that were rendered were taken back before they were heard (a
    // pause written over queued sound): the ring has gone past the position, which a start must
    // seek to again.
    void publishTakenBack(std::uint32_t generation) noexcept
    {
        m_takenBackGeneration.store(generation, std::memory_order_release);
    }

    // Main side.
    // GenerationStamp of the seek generation and the frames played since its origin.
    std::uint64_t position() const noexcept { return m_position.load(std::memory_order_acquire); }
    // The last generation whose segment was played to its end (0 when none).
    std::uint32_t endedGeneration() const noexcept { return m_endedGeneration.load(std::memory_order_acquire); }
    // The channel's peak since the last take, which starts the next measurement.
    float takePeak(int channel) noexcept;
    std::uint64_t underrunFrames() const noexcept { return m_underrunFrames.load(std::memory_order_relaxed); }
    // The serial of the last setVolume whose gain has arrived (0 before any).
    std::uint32_t settledVolume() const noexcept { return m_settledVolume.load(std::memory_order_acquire); }
    std::uint32_t takenBackGeneration() const noexcept
    {
        return m_takenBackGeneration.load(std::memory_order_acquire);
    }

private:
    std::atomic<std::uint64_t> m_position{0};
    std::atomic<std::uint32_t> m_endedGeneration{0};
    std::atomic<float> m_peaks[2] = {0.0f, 0.0f};
    std::atomic<std::uint64_t> m_underrunFrames{0};
    std::atomic<std::uint32_t> m_settledVolume{0};
    std::atomic<std::uint32_t> m_takenBackGeneration{0};

    static_assert(std::atomic<float>::is_always_lock_free);
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

} // namespace quorvel::audio
