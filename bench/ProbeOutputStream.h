#pragma once

#include "AudioOutputStream.h"
#include "AudioRenderer.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// An output paced in real time by its own thread, one period per block like a sound card, that
// notes when the first block with sound after being armed was handed to it.
class ProbeOutputStream final : public quorvel::audio::AudioOutputStream {
public:
    using Clock = std::chrono::steady_clock;

    ProbeOutputStream(int sampleRate, int periodFrames, quorvel::audio::AudioRenderer& renderer)
        : m_sampleRate(sampleRate), m_periodFrames(periodFrames), m_renderer(renderer),
          m_block(std::size_t(periodFrames) * 2)
    {
    }
    ~ProbeOutputStream() override { stop(); }

    bool start() override
    {
        m_running = true;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    void stop() override
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    int sampleRate() const override { return m_sampleRate; }
    int channelCount() const override { return 2; }
    int periodFrames() const override { return m_periodFrames; }
    double latencySeconds() const override { return 0.0; }
    std::uint64_t underflowCount() const override { return 0; }
    bool hasFailed() const override { return false; }

    // Forget the last sound; the next block with sound is noted.
    void arm() { m_soundAt.store(0, std::memory_order_release); }
    // When the first block with sound since arm() was handed over (nanoseconds of Clock), or 0.
    std::int64_t soundAt() const { return m_soundAt.load(std::memory_order_acquire); }
    bool lastBlockSilent() const { return m_lastSilent.load(std::memory_order_acquire); }
    // How late the paced thread handed over its most delayed block since the last call (machine
    // load, not the engine: the renderer's own time is part of it too).
    double takeWorstLatenessMs() { return double(m_worstLateness.exchange(0)) / 1e6; }

private:
    void run()
    {
        const auto period = std::chrono::nanoseconds(std::int64_t(1e9 * m_periodFrames / m_sampleRate));
        auto next = Clock::now();
        while (m_running) {
            m_renderer.render(m_block.data(), m_periodFrames, 2);
            bool sound = false;
            for (float sample : m_block)
                sound = sound || sample != 0.0f;
            const std::int64_t now = Clock::now().time_since_epoch().count();
            if (sound && m_soundAt.load(std::memory_order_relaxed) == 0)
                m_soundAt.store(now, std::memory_order_release);
            m_lastSilent.store(!sound, std::memory_order_release);
            const std::int64_t lateness = now - next.time_since_epoch().count();
            if (lateness > m_worstLateness.load(std::memory_order_relaxed))
                m_worstLateness.store(lateness, std::memory_order_relaxed);
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    int m_sampleRate;
    int m_periodFrames;
    quorvel::audio::AudioRenderer& m_renderer;
    std::vector<float> m_block;
    std::atomic<bool> m_running{false};
    std::atomic<std::int64_t> m_soundAt{-1};
    std::atomic<bool> m_lastSilent{true};
    std::atomic<std::int64_t> m_worstLateness{0};
    std::thread m_thread;
};
