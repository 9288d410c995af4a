#pragma once

// The floor for a GO: the least a client can do. One playback stream, already open and playing
// silence, with about the smallest buffer that sounds reliably, on a real-time loop thread; sound() makes
// the next write a tone. No decoding, no mixing, no main thread in between.

#include "FloorTone.h"
#include "PulseContext.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class MinimalToneClient final : public FloorTone {
public:
    // `bufferMs`: the buffer asked for (the floor's 2 ms; a soak's baseline asks for the player's).
    static std::unique_ptr<MinimalToneClient> open(const std::string& sink, double bufferMs = 2.0)
    {
        std::unique_ptr<MinimalToneClient> client(new MinimalToneClient);
        client->m_connection = quorvel::audio::PulseContext::connect("GO floor", std::chrono::seconds(2));
        if (!client->m_connection)
            return nullptr;
        quorvel::audio::PulseContext::LockGuard lock(*client->m_connection);
        pa_threaded_mainloop_once_unlocked(
            client->m_connection->mainloop(),
            [](pa_threaded_mainloop*, void*) {
                sched_param parameters{};
                parameters.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 9);
                (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
            },
            nullptr);
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 2};
        client->m_stream = pa_stream_new(client->m_connection->context(), "GO floor", &format, nullptr);
        if (!client->m_stream)
            return nullptr;
        pa_stream_set_write_callback(client->m_stream, onWrite, client.get());
        pa_stream_set_state_callback(client->m_stream, onState, client.get());
        // 2 ms asked for: PulseAudio grants 1.5 ms. Smaller grants (0.6 ms for 0.25 ms asked) keep
        // refilling their prebuffer on a loaded machine and may not sound at all.
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.tlength = std::uint32_t(pa_usec_to_bytes(pa_usec_t(bufferMs * 1000.0), &format));
        attributes.prebuf = std::uint32_t(-1);
        attributes.minreq = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(-1);
        if (pa_stream_connect_playback(client->m_stream, sink.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr)
            < 0)
            return nullptr;
        pa_stream* stream = client->m_stream;
        client->m_connection->waitLocked(
            [stream] {
                const pa_stream_state_t state = pa_stream_get_state(stream);
                return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
            },
            std::chrono::seconds(2));
        if (pa_stream_get_state(stream) != PA_STREAM_READY)
            return nullptr;
        if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream))
            client->m_grantedMs = double(pa_bytes_to_usec(granted->tlength, &format)) / 1000.0;
        return client;
    }

    ~MinimalToneClient() override
    {
        if (!m_connection || !m_stream)
            return;
        quorvel::audio::PulseContext::LockGuard lock(*m_connection);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }

    // From now on the stream writes a tone instead of silence.
    void sound(bool on) override { m_sounding.store(on, std::memory_order_release); }
    std::string describe() const override
    {
        char text[64];
        std::snprintf(text, sizeof text, "granted buffer %.2f ms", m_grantedMs);
        return text;
    }

private:
    MinimalToneClient() = default;

    static void onState(pa_stream*, void* userdata) { static_cast<MinimalToneClient*>(userdata)->m_connection->wake(); }

    static void onWrite(pa_stream* stream, std::size_t bytes, void* userdata)
    {
        auto* self = static_cast<MinimalToneClient*>(userdata);
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return;
        const float level = self->m_sounding.load(std::memory_order_acquire) ? 0.5f : 0.0f;
        std::fill_n(static_cast<float*>(data), size / sizeof(float), level);
        pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
    }

    std::unique_ptr<quorvel::audio::PulseContext> m_connection;
    pa_stream* m_stream = nullptr;
    std::atomic<bool> m_sounding{false};
    double m_grantedMs = 0;
};
