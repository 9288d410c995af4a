#pragma once

#include "AudioBackend.h"
#include "AudioOutputStream.h"
#include "AudioRenderer.h"

#include <spa/utils/hook.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct pw_stream;

namespace quorvel::audio {

class PipeWireContext;

// One PipeWire playback stream (a pw_stream), float32 interleaved at the requested rate and
// channel count, on a server connection it shares with the backend's other streams and the device
// catalog.
//
// Its process callback is the render callback: it runs on the context's real-time data thread,
// once per graph cycle, and renders the whole quantum the graph asks for straight into the
// stream's buffer; nothing there locks, allocates or waits. The graph is synchronous, so what a
// cycle renders is played in that cycle: the sound waits behind about one quantum, and a stream
// asks for a small one (node.latency, defaultQuantumFrames at 48 kHz). The graph picks the
// smallest quantum its nodes ask for within the server's limits; grantedQuantumFrames() says what
// it chose. bufferSeconds() is two quanta (the cycle being filled and the one being played);
// setBufferSeconds() asks for a larger quantum from then on, without a gap.
//
// A dropout is a cycle that starts more than two quanta after the one before (the device had
// nothing to play meanwhile), a block handed over more than a quantum after its cycle began (the
// graph played on without it), or a cycle that finds no free buffer; underflowCount() counts them.
//
// When the sink goes away the session manager moves the stream to the default sink and it keeps
// playing; when the server goes away or refuses the stream, hasFailed() turns true.
class PipeWireOutputStream final : public AudioOutputStream {
public:
    static constexpr int defaultQuantumFrames = 128;
    static constexpr int maximumQuantumFrames = 8192;

    // Null when the format is not playable.
    static std::unique_ptr<PipeWireOutputStream> open(std::shared_ptr<PipeWireContext> connection,
                                                      const std::optional<std::string>& deviceUid,
                                                      const AudioStreamFormat& format, AudioRenderer& renderer);
    ~PipeWireOutputStream() override;

    bool start() override;
    void stop() override;

    int sampleRate() const override { return m_sampleRate; }
    int channelCount() const override { return m_channels; }
    // The quantum the graph granted once it runs; the one asked for before.
    int periodFrames() const override;
    double latencySeconds() const override;
    double bufferSeconds() const override;
    bool setBufferSeconds(double seconds) override;
    std::uint64_t underflowCount() const override { return m_underflows.load(std::memory_order_relaxed); }
    bool hasFailed() const override { return m_failed.load(std::memory_order_acquire); }

    // The quantum asked for (node.latency), and the one the last cycle had (0 before the first).
    int requestedQuantumFrames() const { return m_requestedQuantum.load(std::memory_order_relaxed); }
    int grantedQuantumFrames() const { return m_grantedQuantum.load(std::memory_order_relaxed); }

private:
    PipeWireOutputStream(std::shared_ptr<PipeWireContext> connection, std::optional<std::string> deviceUid,
                         int sampleRate, int channels, int quantumFrames, AudioRenderer& renderer);

    void releaseStreamLocked();
    void process() noexcept;

    static void onProcess(void* userdata);
    static void onStateChanged(void* userdata, int oldState, int state, const char* error);

    std::shared_ptr<PipeWireContext> m_connection;
    std::optional<std::string> m_deviceUid;
    int m_sampleRate;
    int m_channels;
    AudioRenderer& m_renderer;

    // Used with the loop's lock held.
    pw_stream* m_stream = nullptr;
    spa_hook m_streamListener{};

    // Written by the data thread only.
    std::int64_t m_lastCycleNanoseconds = 0;
    // Set when the stream stops or starts running, so that the pause is not taken for a dropout.
    std::atomic<bool> m_cycleGapReset{true};

    std::atomic<int> m_requestedQuantum;
    std::atomic<int> m_grantedQuantum{0};
    std::atomic<std::uint64_t> m_underflows{0};
    std::atomic<bool> m_failed{false};
};

} // namespace quorvel::audio
