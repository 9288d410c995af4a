/*
 * Turns what a sink plays into calls of scan() and scanHole(). open() does the set-up under the
 * connection's lock and returns an object only once its stream is ready; a failed step returns
 * null and leaves the destructor to undo what was built so far. From then on the loop's thread
 * runs onRead() as fragments arrive, and it drains everything readable. The destructor detaches
 * the callbacks before it lets go of the stream.
 */
#pragma once

// Listens to a sink's monitor with a low-latency PulseAudio recording stream (0.5 ms fragments)
// and hands each fragment to SinkMonitor, which notes sound and gaps.

#include "PulseContext.h"
#include "SinkMonitor.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class MonitorCapture final : public SinkMonitor {
public:
    // Null when the monitor cannot be recorded from.
    static std::unique_ptr<MonitorCapture> open(const std::string& sink)
    {
        std::unique_ptr<MonitorCapture> capture(new MonitorCapture);
        capture->m_connection = quorvel::audio::PulseContext::connect("GO monitor", std::chrono::seconds(2));
        if (!capture->m_connection)
            return nullptr;
        // Declared after capture, so an early return releases the lock before capture's destructor
        // takes it for itself.
        quorvel::audio::PulseContext::LockGuard lock(*capture->m_connection);
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 2};
        capture->m_stream = pa_stream_new(capture->m_connection->context(), "GO monitor", &format, nullptr);
        if (!capture->m_stream)
            return nullptr;
        pa_stream_set_read_callback(capture->m_stream, onRead, capture.get());
        pa_stream_set_state_callback(capture->m_stream, onState, capture.get());
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        // At 48000 Hz, 500 microseconds are 24 frames of 8 bytes, so 192 bytes.
        attributes.fragsize = std::uint32_t(pa_usec_to_bytes(500, &format));  // 0.5 ms fragments
        const std::string source = sink + ".monitor";
        if (pa_stream_connect_record(capture->m_stream, source.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
            return nullptr;
        pa_stream* stream = capture->m_stream;
        capture->m_connection->waitLocked(
            [stream] {
                const pa_stream_state_t state = pa_stream_get_state(stream);
                // A failed stream ends the wait too, instead of using up the time limit; the check
                // after the wait tells the two outcomes apart.
                return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            },
            std::chrono::seconds(2));
        if (pa_stream_get_state(stream) != PA_STREAM_READY)
            return nullptr;
        return capture;
    }

    ~MonitorCapture() override
    {
        if (!m_connection || !m_stream)
            return;
        quorvel::audio::PulseContext::LockGuard lock(*m_connection);
        // With the callbacks gone, the disconnect cannot call into an object that is being
        // destroyed.
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }

private:
    MonitorCapture() = default;

    static void onState(pa_stream*, void* userdata) { static_cast<MonitorCapture*>(userdata)->m_connection->wake(); }

    static void onRead(pa_stream* stream, std::size_t, void* userdata)
    {
        auto* self = static_cast<MonitorCapture*>(userdata);
        // Taken once, before reading, so the fragments drained in one call share the same time.
        const Clock::time_point now = Clock::now();
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0) {
            // Zero bytes mean there was nothing to peek, and so nothing to drop. A hole has a size
            // but no data, and is dropped like a fragment to move on.
            if (bytes == 0)
                break;
            // The count is in samples, two per frame: 192 bytes give 48.
            if (data)
                self->scan(static_cast<const float*>(data), bytes / sizeof(float), now);
            else  // a hole in the recording
                self->scanHole(bytes / sizeof(float));
            pa_stream_drop(stream);
        }
    }

    std::unique_ptr<quorvel::audio::PulseContext> m_connection;
    pa_stream* m_stream = nullptr;
};
