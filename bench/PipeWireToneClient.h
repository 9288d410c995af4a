/*
 * Keeps a PipeWire playback stream running all the time, so that starting the sound costs no more
 * than changing one flag. open() returns the client only when the stream is already streaming, and
 * null if a step fails. sound() stores the flag from the caller's thread; onProcess() reads it on
 * the data thread once per cycle and fills the whole block with one value. The two threads share
 * only atomics, so neither waits for the other.
 */
#pragma once

// The floor for a GO on PipeWire: the least a native client can do. One pw_stream, already
// linked and playing silence at the node.latency it is given, its process callback on the
// real-time data thread; sound() makes the next cycle a tone. No decoding, no mixing, no main
// thread in between.

#include "FloorTone.h"
#include "PipeWireContext.h"

#include <pipewire/keys.h>
#include <pipewire/properties.h>
#include <pipewire/stream.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

class PipeWireToneClient final : public FloorTone {
public:
    static std::unique_ptr<PipeWireToneClient> open(const std::string& sink, const std::string& latency)
    {
        std::unique_ptr<PipeWireToneClient> client(new PipeWireToneClient);
        client->m_connection = quorvel::audio::PipeWireContext::connect("GO floor", std::chrono::seconds(2));
        if (!client->m_connection)
            return nullptr;
        // Comes after client, so that on an early return the lock is free again when the
        // destructor asks for it.
        quorvel::audio::PipeWireContext::LockGuard lock(*client->m_connection);
        // The stream takes over these properties, so there is nothing to free here. The latency
        // string is a request: the graph decides the real quantum, which is why onProcess()
        // records what it gets.
        pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                      PW_KEY_TARGET_OBJECT, sink.c_str(), PW_KEY_NODE_LATENCY,
                                                      latency.c_str(), nullptr);
        client->m_stream = pw_stream_new(client->m_connection->core(), "GO floor", properties);
        if (!client->m_stream)
            return nullptr;
        // Static because the stream's listener refers to the table for as long as it is
        // registered.
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.process = &PipeWireToneClient::onProcess;
            return e;
        }();
        pw_stream_add_listener(client->m_stream, &client->m_listener, &events, client.get());
        std::uint8_t podBuffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof(podBuffer));
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.rate = 48000;
        info.channels = 2;
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
        // Offering a single format fixes the layout to interleaved stereo floats, which the frame
        // arithmetic in onProcess() relies on.
        const spa_pod* parameters[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                           | PW_STREAM_FLAG_RT_PROCESS);
        if (pw_stream_connect(client->m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, parameters, 1) < 0)
            return nullptr;
        pw_stream* stream = client->m_stream;
        client->m_connection->waitLocked(
            [stream] { return pw_stream_get_state(stream, nullptr) == PW_STREAM_STATE_STREAMING; },
            std::chrono::seconds(2));
        // Handing out a client that is not yet streaming would put the stream's start-up time into
        // the first measurement.
        if (pw_stream_get_state(stream, nullptr) != PW_STREAM_STATE_STREAMING)
            return nullptr;
        return client;
    }

    ~PipeWireToneClient() override
    {
        // Either pointer is null when open() gave up early; then there is no hook or stream to
        // take down.
        if (!m_connection || !m_stream)
            return;
        quorvel::audio::PipeWireContext::LockGuard lock(*m_connection);
        spa_hook_remove(&m_listener);
        pw_stream_destroy(m_stream);
    }

    // Takes effect at the next cycle that loads the flag; a block already filled keeps its old
    // value.
    void sound(bool on) override { m_sounding.store(on, std::memory_order_release); }
    int quantumFrames() const { return m_quantum.load(std::memory_order_relaxed); }
    std::string describe() const override
    {
        char text[64];
        std::snprintf(text, sizeof text, "quantum %d frames (%.2f ms)", quantumFrames(), quantumFrames() / 48.0);
        return text;
    }

private:
    PipeWireToneClient() = default;

    static void onProcess(void* userdata)
    {
        auto* self = static_cast<PipeWireToneClient*>(userdata);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_stream);
        if (!buffer)
            return;
        spa_data& data = buffer->buffer->datas[0];
        if (data.data && data.chunk) {
            // The buffer's capacity is the upper limit, and the graph's request, when it makes
            // one, lowers it. With maxsize 8192 there is room for 1024 frames; a request for 256
            // gives 256, and a request of 0 leaves 1024.
            std::uint32_t frames = data.maxsize / (2 * sizeof(float));
            if (buffer->requested > 0)
                frames = std::min(frames, std::uint32_t(buffer->requested));
            // The tone is a constant level of 0.5 in both channels, not a wave, so its very first
            // sample already stands out from silence.
            const float value = self->m_sounding.load(std::memory_order_acquire) ? 0.5f : 0.0f;
            std::fill_n(static_cast<float*>(data.data), 2 * frames, value);
            // The chunk tells the graph which part of the buffer is valid. For 256 frames that is
            // 2048 bytes from offset 0, with a stride of 8 bytes per frame.
            data.chunk->offset = 0;
            data.chunk->stride = 2 * sizeof(float);
            data.chunk->size = frames * 2 * sizeof(float);
            self->m_quantum.store(int(frames), std::memory_order_relaxed);
        }
        // Returned even when it could not be filled, since a buffer kept back would be lost to
        // later cycles.
        pw_stream_queue_buffer(self->m_stream, buffer);
    }

    std::unique_ptr<quorvel::audio::PipeWireContext> m_connection;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
    std::atomic<bool> m_sounding{false};
    // Frames written in the latest cycle; 0 until the first one. Relaxed order is enough, as no
    // other data depends on it.
    std::atomic<int> m_quantum{0};
};
