#pragma once

#include "AudioBackend.h"
#include "AudioOutputStream.h"
#include "AudioRenderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// An output paced in real time like the null output (one period per block, each rendered at its
// due time on the steady clock; after a stall of more than a period the schedule restarts from
// now and the stall counts as an underflow) that keeps every block it rendered, with the time it
// was handed over, in buffers allocated up front. A benchmark reads back at which frame, and when,
// a sound started or stopped. The render thread never allocates: once the buffers are full it
// keeps rendering and stops recording.
class RecordingOutputStream final : public quorvel::audio::AudioOutputStream {
public:
    using Clock = std::chrono::steady_clock;

    RecordingOutputStream(const quorvel::audio::AudioStreamFormat& format, quorvel::audio::AudioRenderer& renderer,
                          double capacitySeconds)
        : m_format(format)
        , m_renderer(renderer)
        , m_block(std::size_t(format.periodFrames) * std::size_t(format.channels))
        , m_capacityBlocks(std::int64_t(capacitySeconds * format.sampleRate / format.periodFrames) + 1)
        , m_samples(std::size_t(m_capacityBlocks) * m_block.size())
        , m_handedOver(std::size_t(m_capacityBlocks))
    {
    }
    ~RecordingOutputStream() override { stop(); }

    bool start() override
    {
        if (m_thread.joinable())
            return true;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = false;
        }
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop() override
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    int sampleRate() const override { return m_format.sampleRate; }
    int channelCount() const override { return m_format.channels; }
    int periodFrames() const override { return m_format.periodFrames; }
    double latencySeconds() const override { return 0.0; }
    std::uint64_t underflowCount() const override { return m_underflows.load(std::memory_order_relaxed); }
    bool hasFailed() const override { return false; }

    // Empties the recording; returns once the render thread has taken that up (within a period).
    void restart()
    {
        if (!m_thread.joinable()) {
            m_recordedBlocks.store(0, std::memory_order_release);
            return;
        }
        m_restart.store(true, std::memory_order_release);
        while (m_restart.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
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

private:
    void run()
    {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(m_format.periodFrames) / m_format.sampleRate));
        Clock::time_point origin = Clock::now();
        std::int64_t periodsRendered = 0;
        for (;;) {
            const Clock::time_point handedOver = Clock::now();
            const Clock::time_point due = origin + period * periodsRendered;
            m_renderer.render(m_block.data(), m_format.periodFrames, m_format.channels);
            record(handedOver);
            const std::int64_t lateness =
                std::chrono::duration_cast<std::chrono::nanoseconds>(handedOver - due).count();
            if (lateness > m_worstLatenessNs.load(std::memory_order_relaxed))
                m_worstLatenessNs.store(lateness, std::memory_order_relaxed);
            ++periodsRendered;
            const Clock::time_point now = Clock::now();
            if (now > origin + period * periodsRendered + period) {
                m_underflows.fetch_add(1, std::memory_order_relaxed);
                origin = now;
                periodsRendered = 0;
            }
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_until(lock, origin + period * periodsRendered, [this] { return m_stopping; }))
                return;
        }
    }

    void record(Clock::time_point handedOver)
    {
        std::int64_t blocks = m_recordedBlocks.load(std::memory_order_relaxed);
        if (m_restart.load(std::memory_order_acquire)) {
            blocks = 0;
            m_recordedBlocks.store(0, std::memory_order_release);
            m_restart.store(false, std::memory_order_release);
        }
        if (blocks >= m_capacityBlocks)
            return;
        const auto at = m_samples.begin() + std::ptrdiff_t(std::size_t(blocks) * m_block.size());
        std::copy(m_block.begin(), m_block.end(), at);
        m_handedOver[std::size_t(blocks)] = handedOver;
        m_recordedBlocks.store(blocks + 1, std::memory_order_release);
    }

    quorvel::audio::AudioStreamFormat m_format;
    quorvel::audio::AudioRenderer& m_renderer;
    std::vector<float> m_block;
    const std::int64_t m_capacityBlocks;
    std::vector<float> m_samples;
    std::vector<Clock::time_point> m_handedOver;
    std::atomic<std::int64_t> m_recordedBlocks{0};
    std::atomic<bool> m_restart{false};
    std::atomic<std::int64_t> m_worstLatenessNs{0};
    std::atomic<std::uint64_t> m_underflows{0};
    std::thread m_thread;
    std::mutex m_mutex;  // guards m_stopping for the timed wait; never held while rendering
    std::condition_variable m_wake;
    bool m_stopping = false;
};
