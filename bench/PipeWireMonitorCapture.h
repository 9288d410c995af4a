#pragma once

// Listens to a sink's monitor with a native PipeWire recording stream (its process callback on
// the real-time data thread) and notes when the first block holding sound arrives after being
// armed, as MonitorCapture does on PulseAudio. It also counts dropouts: a run of silence shorter
// than kLongestDropoutFrames between two stretches of sound (a GO or STOP is always followed by
// more silence than that), and the graph's quantum it was last called with.

#include "PipeWireContext.h"

#include <pipewire/keys.h>
#include <pipewire/properties.h>
#include <pipewire/stream.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PipeWireMonitorCapture {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::int64_t kLongestDropoutFrames = 4800;  // 100 ms

    // Null when the monitor cannot be recorded from. `latency` is the node.latency it asks for.
    static std::unique_ptr<PipeWireMonitorCapture> open(const std::string& sink, const std::string& latency)
    {
        std::unique_ptr<PipeWireMonitorCapture> capture(new PipeWireMonitorCapture);
        capture->m_connection = quorvel::audio::PipeWireContext::connect("GO monitor", std::chrono::seconds(2));
        if (!capture->m_connection)
            return nullptr;
        quorvel::audio::PipeWireContext::LockGuard lock(*capture->m_connection);
        pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                      PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_TARGET_OBJECT,
                                                      sink.c_str(), PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
        capture->m_stream = pw_stream_new(capture->m_connection->core(), "GO monitor", properties);
        if (!capture->m_stream)
            return nullptr;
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
        const spa_pod* parameters[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                           | PW_STREAM_FLAG_RT_PROCESS);
        if (pw_stream_connect(capture->m_stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, parameters, 1) < 0)
            return nullptr;
        pw_stream* stream = capture->m_stream;
        capture->m_connection->waitLocked(
            [stream] { return pw_stream_get_state(stream, nullptr) == PW_STREAM_STATE_STREAMING; },
            std::chrono::seconds(2));
        if (pw_stream_get_state(stream, nullptr) != PW_STREAM_STATE_STREAMING)
            return nullptr;
        return capture;
    }

    ~PipeWireMonitorCapture()
    {
        if (!m_connection || !m_stream)
            return;
        quorvel::audio::PipeWireContext::LockGuard lock(*m_connection);
        spa_hook_remove(&m_listener);
        pw_stream_destroy(m_stream);
    }

    void arm() { m_soundAt.store(0, std::memory_order_release); }
    std::optional<Clock::time_point> soundAt() const
    {
        const std::int64_t at = m_soundAt.load(std::memory_order_acquire);
        if (at <= 0)
            return std::nullopt;
        return Clock::time_point(Clock::duration(at));
    }
    Clock::time_point lastSoundAt() const
    {
        return Clock::time_point(Clock::duration(m_lastSoundAt.load(std::memory_order_acquire)));
    }
    std::uint64_t dropouts() const { return m_dropouts.load(std::memory_order_relaxed); }
    int quantumFrames() const { return m_quantum.load(std::memory_order_relaxed); }

private:
    PipeWireMonitorCapture() = default;

    static void onProcess(void* userdata)
    {
        auto* self = static_cast<PipeWireMonitorCapture*>(userdata);
        const std::int64_t now = Clock::now().time_since_epoch().count();
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_stream);
        if (!buffer)
            return;
        const spa_data& data = buffer->buffer->datas[0];
        if (data.data && data.chunk) {
            const auto* samples = static_cast<const float*>(SPA_PTROFF(data.data, data.chunk->offset, void));
            const std::uint32_t count = data.chunk->size / sizeof(float);
            self->m_quantum.store(int(count / 2), std::memory_order_relaxed);
            bool sound = false;
            for (std::uint32_t i = 0; i + 1 < count; i += 2) {
                const bool loud = std::fabs(samples[i]) > 1e-3f || std::fabs(samples[i + 1]) > 1e-3f;
                if (loud) {
                    if (self->m_heardSound && self->m_silentRun > 0 && self->m_silentRun <= kLongestDropoutFrames)
                        self->m_dropouts.fetch_add(1, std::memory_order_relaxed);
                    self->m_heardSound = true;
                    self->m_silentRun = 0;
                    sound = true;
                } else {
                    ++self->m_silentRun;
                }
            }
            if (sound) {
                self->m_lastSoundAt.store(now, std::memory_order_release);
                std::int64_t expected = 0;
                self->m_soundAt.compare_exchange_strong(expected, now, std::memory_order_acq_rel);
            }
        }
        pw_stream_queue_buffer(self->m_stream, buffer);
    }

    std::unique_ptr<quorvel::audio::PipeWireContext> m_connection;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
    std::atomic<std::int64_t> m_soundAt{-1};
    std::atomic<std::int64_t> m_lastSoundAt{0};
    std::atomic<std::uint64_t> m_dropouts{0};
    std::atomic<int> m_quantum{0};
    // Data thread only.
    bool m_heardSound = false;
    std::int64_t m_silentRun = 0;
};
