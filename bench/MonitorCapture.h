#pragma once

// Listens to a sink's monitor with a low-latency recording stream and notes when the first
// fragment holding sound arrives after being armed: the moment a listener at the speaker would
// hear it, as near as a client can tell. Armed for one channel, it notes sound on that channel only
// (a second cue heard beside the first). It also counts gaps: a sample near silence right after a
// loud one, while counting is on (a dropout in a sound that should not fall silent).

#include "PulseContext.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MonitorCapture {
public:
    using Clock = std::chrono::steady_clock;

    // Null when the monitor cannot be recorded from.
    static std::unique_ptr<MonitorCapture> open(const std::string& sink)
    {
        std::unique_ptr<MonitorCapture> capture(new MonitorCapture);
        capture->m_connection = quorvel::audio::PulseContext::connect("GO monitor", std::chrono::seconds(2));
        if (!capture->m_connection)
            return nullptr;
        quorvel::audio::PulseContext::LockGuard lock(*capture->m_connection);
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 2};
        capture->m_stream = pa_stream_new(capture->m_connection->context(), "GO monitor", &format, nullptr);
        if (!capture->m_stream)
            return nullptr;
        pa_stream_set_read_callback(capture->m_stream, onRead, capture.get());
        pa_stream_set_state_callback(capture->m_stream, onState, capture.get());
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(pa_usec_to_bytes(500, &format));  // 0.5 ms fragments
        const std::string source = sink + ".monitor";
        if (pa_stream_connect_record(capture->m_stream, source.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
            return nullptr;
        pa_stream* stream = capture->m_stream;
        capture->m_connection->waitLocked(
            [stream] {
                const pa_stream_state_t state = pa_stream_get_state(stream);
                return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            },
            std::chrono::seconds(2));
        if (pa_stream_get_state(stream) != PA_STREAM_READY)
            return nullptr;
        return capture;
    }

    ~MonitorCapture()
    {
        if (!m_connection || !m_stream)
            return;
        quorvel::audio::PulseContext::LockGuard lock(*m_connection);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }

    // Forget the last sound; the next fragment with sound (on `channel`, or any: -1) is noted.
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
    // When the first fragment with sound since arm() arrived, or none yet.
    std::optional<Clock::time_point> soundAt() const
    {
        const std::int64_t at = m_soundAt.load(std::memory_order_acquire);
        if (at <= 0)
            return std::nullopt;
        return Clock::time_point(Clock::duration(at));
    }
    // When the last fragment with sound arrived (silence since then means the sink is quiet).
    Clock::time_point lastSoundAt() const
    {
        return Clock::time_point(Clock::duration(m_lastSoundAt.load(std::memory_order_acquire)));
    }

private:
    MonitorCapture() = default;

    static void onState(pa_stream*, void* userdata) { static_cast<MonitorCapture*>(userdata)->m_connection->wake(); }

    static void onRead(pa_stream* stream, std::size_t, void* userdata)
    {
        auto* self = static_cast<MonitorCapture*>(userdata);
        const std::int64_t now = Clock::now().time_since_epoch().count();
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0) {
            if (bytes == 0)
                break;
            bool sound = false;
            bool anySound = false;
            const int channel = self->m_channel.load(std::memory_order_acquire);
            const bool counting = self->m_countingGaps.load(std::memory_order_acquire);
            if (data) {
                const auto* samples = static_cast<const float*>(data);
                for (std::size_t i = 0; i < bytes / sizeof(float); ++i) {
                    const float level = std::fabs(samples[i]);
                    anySound = anySound || level > 1e-3f;
                    if (level > 1e-3f && (channel < 0 || int(i % 2) == channel))
                        sound = true;
                    if (counting && i % 2 == 0) {
                        if (self->m_loud && level < 0.05f)
                            self->m_gaps.fetch_add(1, std::memory_order_relaxed);
                        self->m_loud = level >= 0.05f;
                    }
                }
            }
            if (anySound)
                self->m_lastSoundAt.store(now, std::memory_order_release);
            if (sound) {
                std::int64_t expected = 0;
                self->m_soundAt.compare_exchange_strong(expected, now, std::memory_order_acq_rel);
            }
            pa_stream_drop(stream);
        }
    }

    std::unique_ptr<quorvel::audio::PulseContext> m_connection;
    pa_stream* m_stream = nullptr;
    std::atomic<std::int64_t> m_soundAt{-1};
    std::atomic<std::int64_t> m_lastSoundAt{0};
    std::atomic<int> m_channel{-1};
    std::atomic<bool> m_countingGaps{false};
    std::atomic<int> m_gaps{0};
    bool m_loud = false;  // loop thread
};
