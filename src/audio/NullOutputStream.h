#pragma once

#include "AudioBackend.h"
#include "AudioOutputStream.h"
#include "AudioRenderer.h"
#include "OutputBlockObserver.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::audio {

// A stream to nowhere: a clock thread calls the renderer one period at a time, each at its due
// time on the steady clock, and drops the sound. A period that comes due more than one period
// late counts as an underflow and the schedule restarts from now, so that a stalled machine
// does not make the renderer catch up in a burst. An observer, when given, sees every block.
class NullOutputStream final : public AudioOutputStream {
public:
    // `observer` (optional) must outlive the stream.
    NullOutputStream(const AudioStreamFormat& format, AudioRenderer& renderer,
                     OutputBlockObserver* observer = nullptr);
    ~NullOutputStream() override;

    bool start() override;
    void stop() override;

    int sampleRate() const override { return m_format.sampleRate; }
    int channelCount() const override { return m_format.channels; }
    int periodFrames() const override { return m_format.periodFrames; }
    double latencySeconds() const override { return 0.0; }
    std::uint64_t underflowCount() const override { return m_underflows.load(std::memory_order_relaxed); }
    bool hasFailed() const override { return false; }

private:
    void run();

    AudioStreamFormat m_format;
    AudioRenderer& m_renderer;
    OutputBlockObserver* m_observer;
    std::vector<float> m_buffer;  // allocated here, written only by the clock thread
    std::thread m_clock;
    std::mutex m_mutex;  // guards m_stopping for the timed wait; never held while rendering
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::atomic<std::uint64_t> m_underflows{0};
};

} // namespace quorvel::audio
