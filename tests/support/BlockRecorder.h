#pragma once

#include "AudioBackend.h"
#include "OutputBlockObserver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// Keeps every block a paced output hands over, with the time it was handed over, in buffers
// allocated up front, so that a test or a benchmark can read back at which frame, and when, a
// sound started or stopped. Once the buffers are full it stops recording; it never allocates on the output's
// thread.
class BlockRecorder final : public quorvel::audio::OutputBlockObserver {
public:
    // Sizes the buffers for `format`; on the main thread, before the output starts.
    void prepare(const quorvel::audio::AudioStreamFormat& format, double capacitySeconds)
    {
        m_format = format;
        m_capacityBlocks = std::int64_t(capacitySeconds * format.sampleRate / format.periodFrames) + 1;
        m_samples.assign(std::size_t(m_capacityBlocks) * std::size_t(format.periodFrames * format.channels), 0.0f);
        m_handedOver.assign(std::size_t(m_capacityBlocks), {});
        m_recordedBlocks.store(0, std::memory_order_release);
    }

    // Empties the recording; returns once the output's thread has taken that up (within a period
    // while it runs; an output that does not run is not waited for long).
    void restart()
    {
        m_restart.store(true, std::memory_order_release);
        const auto giveUp = Clock::now() + std::chrono::milliseconds(200);
        while (m_restart.load(std::memory_order_acquire) && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (m_restart.exchange(false, std::memory_order_acq_rel))
            m_recordedBlocks.store(0, std::memory_order_release);
    }

    // Frames recorded since the last restart; every one below this count may be read.
    std::int64_t recordedFrames() const
    {
        return m_recordedBlocks.load(std::memory_order_acquire) * m_format.periodFrames;
    }
    float sample(std::int64_t frame, int channel) const
    {
        return m_samples[std::size_t(frame) * std::size_t(m_format.channels) + std::size_t(channel)];
    }
    // When the frame went to the output: its block's hand-over plus its place in the block.
    Clock::time_point timeOf(std::int64_t frame) const
    {
        const std::int64_t block = frame / m_format.periodFrames;
        const std::int64_t inBlock = frame % m_format.periodFrames;
        return m_handedOver[std::size_t(block)]
            + std::chrono::nanoseconds(inBlock * 1'000'000'000 / m_format.sampleRate);
    }
    // How late the most delayed block was handed over since the last call, in milliseconds.
    double takeWorstLatenessMs() { return double(m_worstLatenessNs.exchange(0)) / 1e6; }

    void blockRendered(const float* samples, int frames, int channels, Clock::time_point due,
                       Clock::time_point handedOver) noexcept override
    {
        const std::int64_t lateness = std::chrono::duration_cast<std::chrono::nanoseconds>(handedOver - due).count();
        if (lateness > m_worstLatenessNs.load(std::memory_order_relaxed))
            m_worstLatenessNs.store(lateness, std::memory_order_relaxed);
        std::int64_t blocks = m_recordedBlocks.load(std::memory_order_relaxed);
        if (m_restart.load(std::memory_order_acquire)) {
            blocks = 0;
            m_recordedBlocks.store(0, std::memory_order_release);
            m_restart.store(false, std::memory_order_release);
        }
        if (blocks >= m_capacityBlocks || frames != m_format.periodFrames || channels != m_format.channels)
            return;
        const std::size_t blockSamples = std::size_t(frames * channels);
        std::copy(samples, samples + blockSamples, m_samples.begin() + std::ptrdiff_t(std::size_t(blocks) * blockSamples));
        m_handedOver[std::size_t(blocks)] = handedOver;
        m_recordedBlocks.store(blocks + 1, std::memory_order_release);
    }

private:
    quorvel::audio::AudioStreamFormat m_format{};
    std::int64_t m_capacityBlocks = 0;
    std::vector<float> m_samples;
    std::vector<Clock::time_point> m_handedOver;
    std::atomic<std::int64_t> m_recordedBlocks{0};
    std::atomic<bool> m_restart{false};
    std::atomic<std::int64_t> m_worstLatenessNs{0};
};
