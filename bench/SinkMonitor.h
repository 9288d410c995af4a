#pragma once

// What a recording of a sink's monitor tells the GO benchmarks, whichever server it comes from:
// when the first block with sound arrived after being armed (the moment a listener at the speaker
// would hear it, as near as a client can tell), when sound was last heard (silence since then
// means the sink is quiet), and gaps. Armed for one channel, it notes sound on that channel only
// (a second cue heard beside the first). A gap is a sample near silence right after a loud one on
// the left channel while counting is on: a dropout in a sound that should not fall silent.
// While recording, it also keeps every sample it is handed (NaN where the recording had a hole),
// for a reading to the sample. Each server's recording stream hands its blocks to scan() on its
// own thread.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class SinkMonitor {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~SinkMonitor() = default;
    SinkMonitor(const SinkMonitor&) = delete;
    SinkMonitor& operator=(const SinkMonitor&) = delete;

    // Forget the last sound; the next block with sound (on `channel`, or any: -1) is noted.
    void arm(int channel = -1)
    {
        m_channel.store(channel, std::memory_order_release);
        m_soundAt.store(0, std::memory_order_release);
    }
    // Counts gaps from now on (and resets the count), or stops counting.
    void countGaps(bool on)
    {
        m_gaps.store(0, std::memory_order_relaxed);
        m_countingGaps.store(on, std::memory_order_release);
    }
    int gaps() const { return m_gaps.load(std::memory_order_acquire); }
    // When the first block with sound since arm() arrived, or none yet.
    std::optional<Clock::time_point> soundAt() const
    {
        const std::int64_t at = m_soundAt.load(std::memory_order_acquire);
        if (at <= 0)
            return std::nullopt;
        return Clock::time_point(Clock::duration(at));
    }
    // When the last block with sound arrived.
    Clock::time_point lastSoundAt() const
    {
        return Clock::time_point(Clock::duration(m_lastSoundAt.load(std::memory_order_acquire)));
    }
    // What the recording stream was granted, for the report (empty when nothing worth saying).
    virtual std::string describe() const { return {}; }

    // Keeps every sample from now on, up to `frames` frames (allocated here, not on the recording
    // thread).
    void startRecording(std::size_t frames)
    {
        stopRecording();
        m_recording.assign(2 * frames, 0.0f);
        m_recorded = 0;
        m_keeping.store(true);
    }
    // Stops keeping samples: what was kept, interleaved stereo.
    std::vector<float> stopRecording()
    {
        m_keeping.store(false);
        while (m_inKeep.load())  // a block being kept right now
            std::this_thread::yield();
        std::vector<float> kept = std::move(m_recording);
        kept.resize(m_recorded);
        m_recording.clear();
        m_recorded = 0;
        return kept;
    }

protected:
    SinkMonitor() = default;

    // One block of interleaved stereo samples that arrived at `now`. The recording thread only.
    void scan(const float* samples, std::size_t count, Clock::time_point now)
    {
        keep(samples, count);
        const int channel = m_channel.load(std::memory_order_acquire);
        const bool counting = m_countingGaps.load(std::memory_order_acquire);
        bool sound = false;
        bool anySound = false;
        for (std::size_t i = 0; i < count; ++i) {
            const float level = std::fabs(samples[i]);
            anySound = anySound || level > 1e-3f;
            if (level > 1e-3f && (channel < 0 || int(i % 2) == channel))
                sound = true;
            if (i % 2 == 0) {
                // Followed outside the counted stretch too, so that counting starts from what was heard.
                if (counting && m_loud && level < 0.05f)
                    m_gaps.fetch_add(1, std::memory_order_relaxed);
                m_loud = level >= 0.05f;
            }
        }
        const std::int64_t at = now.time_since_epoch().count();
        if (anySound)
            m_lastSoundAt.store(at, std::memory_order_release);
        if (sound) {
            std::int64_t expected = 0;
            m_soundAt.compare_exchange_strong(expected, at, std::memory_order_acq_rel);
        }
    }

    // `count` samples the recording lost. The recording thread only.
    void scanHole(std::size_t count) { keep(nullptr, count); }

private:
    // Sequentially consistent flags: stopRecording() sees either that no block is being kept or
    // that this one is, and waits.
    void keep(const float* samples, std::size_t count)
    {
        m_inKeep.store(true);
        if (m_keeping.load()) {
            const std::size_t n = std::min(count, m_recording.size() - m_recorded);
            for (std::size_t i = 0; i < n; ++i)
                m_recording[m_recorded + i] = samples ? samples[i] : std::numeric_limits<float>::quiet_NaN();
            m_recorded += n;
        }
        m_inKeep.store(false);
    }

    std::atomic<std::int64_t> m_soundAt{-1};
    std::atomic<std::int64_t> m_lastSoundAt{0};
    std::atomic<int> m_channel{-1};
    std::atomic<bool> m_countingGaps{false};
    std::atomic<int> m_gaps{0};
    bool m_loud = false;  // recording thread only
    std::atomic<bool> m_keeping{false};
    std::atomic<bool> m_inKeep{false};
    std::vector<float> m_recording;  // written by the recording thread while m_keeping
    std::size_t m_recorded = 0;
};
