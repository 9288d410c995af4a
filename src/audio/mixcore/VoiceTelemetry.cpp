/*
 * Carries one voice's progress from the render thread to the main thread through separate atomics.
 * Positions, ended generations and settled serials are stored with release and loaded with
 * acquire, while peaks and the underrun count are relaxed and order no other memory.
 */
#include "VoiceTelemetry.h"

#include "GenerationStamp.h"

namespace quorvel::audio {

void VoiceTelemetry::publishPosition(std::uint32_t generation, std::uint64_t framesSinceOrigin) noexcept
{
    // Generation and frame count travel in one 64-bit word, so a reader can't pair a new
    // generation with an old count.
    m_position.store(GenerationStamp::pack(generation, framesSinceOrigin), std::memory_order_release);
}

void VoiceTelemetry::publishEnd(std::uint32_t generation) noexcept
{
    m_endedGeneration.store(generation, std::memory_order_release);
}

void VoiceTelemetry::raisePeak(int channel, float peak) noexcept
{
    std::atomic<float>& stored = m_peaks[channel];
    float current = stored.load(std::memory_order_relaxed);
    // Only the main thread's take competes with this, so the loop ends after a retry or two.
    while (peak > current && !stored.compare_exchange_weak(current, peak, std::memory_order_relaxed)) {
    }
}

void VoiceTelemetry::addUnderrunFrames(std::uint64_t frames) noexcept
{
    m_underrunFrames.fetch_add(frames, std::memory_order_relaxed);
}

void VoiceTelemetry::publishSettledVolume(std::uint32_t serial) noexcept
{
    m_settledVolume.store(serial, std::memory_order_release);
}

float VoiceTelemetry::takePeak(int channel) noexcept
{
    // Reading and clearing in one step keeps a peak raised in between from being lost.
    return m_peaks[channel].exchange(0.0f, std::memory_order_relaxed);
}

} // namespace quorvel::audio
