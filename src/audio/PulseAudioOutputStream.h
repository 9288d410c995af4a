#pragma once

#include "AudioBackend.h"
#include "AudioOutputStream.h"
#include "AudioRenderer.h"
#include "PulseContext.h"

#include <pulse/def.h>
#include <pulse/mainloop-api.h>
#include <pulse/sample.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pa_stream;

namespace quorvel::audio {

// One PulseAudio playback stream, float32 interleaved at the requested rate and channel count,
// on a server connection it shares with the backend's other streams and the device catalog (a
// stream's failure stays with the stream; reopening after the server went away reconnects).
//
// Buffering: the target buffer (tlength) is the format's buffer and the request size (minreq)
// a quarter of it (at least one period), in bytes of the stream's format (pa_usec_to_bytes),
// with PA_STREAM_ADJUST_LATENCY so that the server sizes the sink's own buffer to match: the
// total latency is then about the target buffer. prebuf asks for the whole target buffer; the server's first request asks for
// all of it, which the write callback fills at once, so playback begins immediately; after an
// underflow the stream waits for a full buffer again instead of trickling out single fragments.
// setBufferSeconds() changes the target on the fly (the server keeps playing meanwhile).
// maxlength is left to the server.
//
// Starts written over queued sound: the buffer is sized for safety, so a start appended behind it
// would wait that long. When the renderer has changes waiting (changesQueued() wakes the loop
// thread through an eventfd; every fill looks too), the stream asks it to render them over the
// sound it handed over last, from the earliest frame the server can still change (the frame the
// sink plays now, from the interpolated latency, plus rewindGuardSeconds for the message's way
// to the server's sink thread) up to the write index, and writes that span again with a negative
// relative seek: the server puts it in place of the old one and rewinds its sink. The stream keeps
// a copy of what it wrote last (historySeconds) for that span. PipeWire's pulse server, which does
// not put such a write in place of the old sound, gets plain writes, and a buffer of
// plainWriteBufferSeconds to start with since its starts wait behind it. A stream with too little
// queued to write over (just started, or refilling after an underflow) writes plainly too. A sink
// that cannot take back what it rendered (a pipe) plays the span from where it still can: the
// start sounds at once, its first milliseconds lost.
//
// The renderer is called on the connection's loop thread, at most periodFrames() frames at a
// time, straight into the server's buffer (pa_stream_begin_write), which goes out as one write per
// request: nothing is allocated here.
// That thread is raised to real-time scheduling (SCHED_FIFO) when the system allows it.
//
// When the sink goes away the server moves the stream to its default sink and it keeps playing;
// only when there is nowhere to go (or the server itself goes away) does the stream fail:
// hasFailed() turns true and the renderer is no longer called. A stream opened for a named sink
// that the server has moved elsewhere isDisplaced() until it is moved back. stop() never waits for the server.
class PulseAudioOutputStream final : public AudioOutputStream {
public:
    // Null when the format is not playable or the named sink does not exist.
    static std::unique_ptr<PulseAudioOutputStream> open(std::shared_ptr<PulseContext> connection,
                                                        const std::optional<std::string>& deviceUid,
                                                        const AudioStreamFormat& format,
                                                        AudioRenderer& renderer);
    ~PulseAudioOutputStream() override;

    bool start() override;
    void stop() override;

    int sampleRate() const override { return int(m_sampleFormat.rate); }
    int channelCount() const override { return int(m_sampleFormat.channels); }
    int periodFrames() const override { return m_periodFrames; }
    double latencySeconds() const override;
    std::uint64_t underflowCount() const override { return m_underflows.load(std::memory_order_relaxed); }
    bool hasFailed() const override { return m_failed.load(std::memory_order_acquire); }
    bool isDisplaced() const override { return m_displaced.load(std::memory_order_acquire); }
    double bufferSeconds() const override;
    bool setBufferSeconds(double seconds) override;

    void changesQueued() noexcept override;

    // How far before the sink's play position a rewritten span may begin, for the way of the
    // write to the server's sink thread.
    static constexpr double rewindGuardSeconds = 0.002;
    // The longest span a start can be written over.
    static constexpr double historySeconds = 0.25;
    // The buffer a stream starts with where the server does not take writes over its queue.
    static constexpr double plainWriteBufferSeconds = 0.004;
    // Whether changes are written over the queued sound (the server rewinds its sink) or only
    // appended (a server that does not take writes behind its write index).
    enum class RewindReach { sink, none };
    // Starts written over queued sound, and the frames the last one reached back.
    std::uint64_t rewindCount() const { return m_rewinds.load(std::memory_order_relaxed); }
    int lastRewindFrames() const { return m_lastRewindFrames.load(std::memory_order_relaxed); }
    // Where the last rewritten span began, in frames written since the stream started.
    std::uint64_t lastRewindStart() const { return m_lastRewindStart.load(std::memory_order_relaxed); }

    // The buffer sizes the server granted, in bytes (zero before start()).
    pa_buffer_attr grantedBufferAttributes() const;
    // The sink the stream plays to now (it changes when the server moves the stream).
    std::string currentDeviceName() const;

private:
    PulseAudioOutputStream(std::shared_ptr<PulseContext> connection, std::optional<std::string> deviceUid,
                           const pa_sample_spec& sampleFormat, int periodFrames, int bufferFrames,
                           AudioRenderer& renderer);

    pa_buffer_attr requestedBufferAttributes() const;
    void releaseStreamLocked();
    void fill(std::size_t bytes);
    // Loop thread: writes waiting starts over the queued sound when the server lets it.
    void bringChangesForward();
    int rewritableFrames() const;
    void remember(const float* samples, int frames);

    static void onWake(pa_mainloop_api* api, pa_io_event* event, int fd, pa_io_event_flags_t flags, void* userdata);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* userdata);
    static void onUnderflow(pa_stream* stream, void* userdata);
    static void onBufferChanged(pa_stream* stream, int success, void* userdata);
    static void onState(pa_stream* stream, void* userdata);
    static void onMoved(pa_stream* stream, void* userdata);

    std::shared_ptr<PulseContext> m_connection;
    std::optional<std::string> m_deviceUid;
    pa_sample_spec m_sampleFormat;
    int m_periodFrames;
    int m_bufferFrames;  // with the loop's lock held
    std::size_t m_frameBytes;
    AudioRenderer& m_renderer;

    // Used with the loop's lock held.
    pa_stream* m_stream = nullptr;
    pa_buffer_attr m_granted{};
    pa_io_event* m_wakeEvent = nullptr;
    RewindReach m_reach = RewindReach::sink;

    // Loop thread: the last sound written, a ring of m_historyFrames frames whose newest frame is
    // just before m_historyEnd; m_historyFilled frames of it are valid.
    std::vector<float> m_history;
    int m_historyFrames = 0;
    int m_historyEnd = 0;
    int m_historyFilled = 0;
    std::uint64_t m_framesWritten = 0;

    int m_wakeFd = -1;
    std::atomic<std::uint64_t> m_rewinds{0};
    std::atomic<int> m_lastRewindFrames{0};
    std::atomic<std::uint64_t> m_lastRewindStart{0};
    std::atomic<std::uint64_t> m_underflows{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_displaced{false};
};

} // namespace quorvel::audio
