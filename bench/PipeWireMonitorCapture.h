/*
 * Records a sink by joining the PipeWire graph as a capture stream. open() connects, describes the
 * stream and its format, and waits until it is streaming, all under the connection's lock; a
 * failed step returns null and the destructor clears up. After that onProcess() runs on the data
 * thread, passing samples with their arrival time to scan() and storing the block's length in an
 * atomic. quantumFrames() and describe() read that atomic from other threads without the lock.
 */
#pragma once

// Listens to a sink's monitor with a native PipeWire recording stream (its process callback on
// the real-time data thread) and hands each block to SinkMonitor, which notes sound and gaps, as
// MonitorCapture does on PulseAudio. It also keeps the graph's quantum it was last called with.

#include "PipeWireContext.h"
#include "SinkMonitor.h"

#include <pipewire/keys.h>
#include <pipewire/properties.h>
#include <pipewire/stream.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class PipeWireMonitorCapture final : public SinkMonitor {
public:
    // Null when the monitor cannot be recorded from. `latency` is the node.latency it asks for.
    static std::unique_ptr<PipeWireMonitorCapture> open(const std::string& sink, const std::string& latency)
    {
        std::unique_ptr<PipeWireMonitorCapture> capture(new PipeWireMonitorCapture);
        capture->m_connection = quorvel::audio::PipeWireContext::connect("GO monitor", std::chrono::seconds(2));
        if (!capture->m_connection)
            return nullptr;
        // Released before capture is destroyed on an early return, because locals go in reverse
        // order; the destructor then takes the lock anew.
        quorvel::audio::PipeWireContext::LockGuard lock(*capture->m_connection);
        // The capture-sink property makes the target a sink whose output is recorded, where a
        // capture stream would otherwise look for a source. pw_stream_new() takes ownership of the
        // properties, so they are not freed here, even when it fails.
        pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                      PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_TARGET_OBJECT,
                                                      sink.c_str(), PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
        capture->m_stream = pw_stream_new(capture->m_connection->core(), "GO monitor", properties);
        if (!capture->m_stream)
            return nullptr;
        // The listener keeps a pointer to this table, not a copy, so it has to outlive the stream;
        // being static, one table serves every instance.
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.process = &PipeWireMonitorCapture::onProcess;
            return e;
        }();
        pw_stream_add_listener(capture->m_stream, &capture->m_listener, &events, capture.get());
        std::uint8_t podBuffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof(podBuffer));
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.rate = 48000;
        info.channels = 2;
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
        // The pod is built inside podBuffer, which therefore has to stay in scope until the
        // connect call has read it.
        const spa_pod* parameters[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        // MAP_BUFFERS makes the sample memory readable through data.data, and RT_PROCESS has
        // onProcess() called directly on the data thread, so it must not block.
        const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                           | PW_STREAM_FLAG_RT_PROCESS);
        if (pw_stream_connect(capture->m_stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, parameters, 1) < 0)
            return nullptr;
        pw_stream* stream = capture->m_stream;
        capture->m_connection->waitLocked(
            [stream] { return pw_stream_get_state(stream, nullptr) == PW_STREAM_STATE_STREAMING; },
            std::chrono::seconds(2));
        // The wait can also end by its time limit, so the state is read again before the stream
        // counts as usable.
        if (pw_stream_get_state(stream, nullptr) != PW_STREAM_STATE_STREAMING)
            return nullptr;
        return capture;
    }

    ~PipeWireMonitorCapture() override
    {
        if (!m_connection || !m_stream)
            return;
        quorvel::audio::PipeWireContext::LockGuard lock(*m_connection);
        // open() adds the hook right after creating the stream, so a stream that is not null has a
        // hook to remove.
        spa_hook_remove(&m_listener);
        pw_stream_destroy(m_stream);
    }

    int quantumFrames() const { return m_quantum.load(std::memory_order_relaxed); }
    std::string describe() const override
    {
        char text[64];
        // At 48000 Hz there are 48 frames in a millisecond: 256 frames print as 5.33 ms. Before
        // the first block the quantum is 0.
        std::snprintf(text, sizeof text, "graph quantum %d frames (%.2f ms)", quantumFrames(), quantumFrames() / 48.0);
        return text;
    }

private:
    PipeWireMonitorCapture() = default;

    static void onProcess(void* userdata)
    {
        auto* self = static_cast<PipeWireMonitorCapture*>(userdata);
        const Clock::time_point now = Clock::now();
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_stream);
        if (!buffer)
            return;
        const spa_data& data = buffer->buffer->datas[0];
        if (data.data && data.chunk) {
            const std::uint32_t count = data.chunk->size / sizeof(float);
            // Two samples make a frame: a chunk of 2048 bytes holds 512 samples, so 256 frames.
            self->m_quantum.store(int(count / 2), std::memory_order_relaxed);
            self->scan(static_cast<const float*>(SPA_PTROFF(data.data, data.chunk->offset, void)), count, now);
        }
        // Also reached when the buffer had no data: each dequeued buffer has to go back, or the
        // stream would run out of them.
        pw_stream_queue_buffer(self->m_stream, buffer);
    }

    std::unique_ptr<quorvel::audio::PipeWireContext> m_connection;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
    std::atomic<int> m_quantum{0};
};
