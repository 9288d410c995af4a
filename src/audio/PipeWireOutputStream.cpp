/*
 * Plays an AudioRenderer's sound through a PipeWire stream. open() only checks the format and
 * picks a quantum; start() creates and connects the stream, then waits under the loop's lock until
 * it is linked or has failed. From then on the data thread calls process() for each cycle, while
 * state changes arrive on the loop's thread. The threads share atomics: the quantum asked for and
 * granted, the dropout count, the failure flag and a request to forget the last cycle's time.
 * stop() destroys the stream, and a later start() builds a new one.
 */
#include "PipeWireOutputStream.h"

#include "PipeWireContext.h"

#include <pipewire/keys.h>
#include <pipewire/properties.h>
#include <pipewire/stream.h>
#include <pipewire/thread-loop.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <string>

namespace quorvel::audio {

namespace {

constexpr std::chrono::milliseconds serverTimeout{2000};
constexpr const char* streamName = "Quorvel Player";

// The same clock as pw_time::now, which lets process() subtract one from the other.
std::int64_t monotonicNanoseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// node.latency is a fraction of a second, such as "128/48000".
std::string latencyProperty(int quantumFrames, int sampleRate)
{
    return std::to_string(quantumFrames) + "/" + std::to_string(sampleRate);
}

// The power of two nearest below `frames`, within what a quantum can be.
int quantumFor(double frames)
{
    // Clamping comes before the conversion, so a huge or infinite value ends at 8192 instead of
    // overflowing. A power of two stays as it is, while 480 becomes 256.
    const auto clamped = std::uint32_t(std::clamp(frames, 32.0, double(PipeWireOutputStream::maximumQuantumFrames)));
    return int(std::bit_floor(clamped));
}

} // namespace

// The renderer is held by reference and has to outlive the stream, or at least its last stop().
PipeWireOutputStream::PipeWireOutputStream(std::shared_ptr<PipeWireContext> connection,
                                           std::optional<std::string> deviceUid, int sampleRate, int channels,
                                           int quantumFrames, AudioRenderer& renderer)
    : m_connection(std::move(connection))
    , m_deviceUid(std::move(deviceUid))
    , m_sampleRate(sampleRate)
    , m_channels(channels)
    , m_renderer(renderer)
    , m_requestedQuantum(quantumFrames)
{
}

std::unique_ptr<PipeWireOutputStream> PipeWireOutputStream::open(std::shared_ptr<PipeWireContext> connection,
                                                                 const std::optional<std::string>& deviceUid,
                                                                 const AudioStreamFormat& format,
                                                                 AudioRenderer& renderer)
{
    // The channel limit also bounds the position array of the format that start() fills in.
    if (!connection || format.sampleRate <= 0 || format.sampleRate > 384000 || format.channels <= 0
        || format.channels > int(SPA_AUDIO_MAX_CHANNELS))
        return nullptr;
    // The same time at any rate: 128 frames at 48 kHz is about 2.7 ms.
    const int quantum = quantumFor(double(defaultQuantumFrames) * format.sampleRate / 48000.0);
    // No server call happens here, so a missing device or a refused stream shows up in start().
    return std::unique_ptr<PipeWireOutputStream>(
        new PipeWireOutputStream(std::move(connection), deviceUid, format.sampleRate, format.channels, quantum,
                                 renderer));
}

PipeWireOutputStream::~PipeWireOutputStream()
{
    stop();
}

bool PipeWireOutputStream::start()
{
    PipeWireContext::LockGuard lock(*m_connection);
    // A second start of a healthy stream changes nothing. One that has failed is released below
    // and built anew.
    if (m_stream && !m_failed.load(std::memory_order_acquire))
        return true;
    releaseStreamLocked();
    if (!m_connection->isConnectedLocked()) {
        m_failed.store(true, std::memory_order_release);
        return false;
    }

    pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                  PW_KEY_MEDIA_ROLE, "Music", PW_KEY_APP_NAME, streamName, nullptr);
    pw_properties_set(properties, PW_KEY_NODE_LATENCY,
                      latencyProperty(m_requestedQuantum.load(std::memory_order_relaxed), m_sampleRate).c_str());
    // Without this property the session manager chooses the sink, normally the default one.
    if (m_deviceUid)
        pw_properties_set(properties, PW_KEY_TARGET_OBJECT, m_deviceUid->c_str());
    // The stream takes ownership of the properties, even when creation fails, so they are not
    // freed here.
    m_stream = pw_stream_new(m_connection->core(), streamName, properties);
    if (!m_stream)
        return false;
    static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = [](void* userdata, pw_stream_state oldState, pw_stream_state state, const char* error) {
            onStateChanged(userdata, int(oldState), int(state), error);
        };
        e.process = &PipeWireOutputStream::onProcess;
        return e;
    }();
    pw_stream_add_listener(m_stream, &m_streamListener, &events, this);

    // The built format lies inside this buffer, which has to stay alive until pw_stream_connect()
    // has read it.
    std::uint8_t podBuffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof(podBuffer));
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = std::uint32_t(m_sampleRate);
    info.channels = std::uint32_t(m_channels);
    if (m_channels == 1) {
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    } else if (m_channels == 2) {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    } else {
        // Above two channels no speaker layout is claimed; the channels are passed on by number.
        info.flags = SPA_AUDIO_FLAG_UNPOSITIONED;
    }
    const spa_pod* parameters[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};

    m_cycleGapReset.store(true, std::memory_order_relaxed);
    m_grantedQuantum.store(0, std::memory_order_relaxed);
    // Cleared before connecting, so that an error reported from then on is not overwritten.
    m_failed.store(false, std::memory_order_release);
    // MAP_BUFFERS gives process() a pointer it can write to. RT_PROCESS calls it on the data
    // thread; without it the callback would run on the loop and compete with control calls.
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                       | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, parameters, 1) < 0) {
        releaseStreamLocked();
        return false;
    }
    // Linked (paused) is enough: the graph starts it as soon as the sink runs.
    pw_stream* stream = m_stream;
    m_connection->waitLocked(
        [stream, this] {
            // Error and a lost connection end the wait early instead of using up the timeout. The
            // outcome is read from the state again below, so the wait's own result is not needed.
            const pw_stream_state state = pw_stream_get_state(stream, nullptr);
            return state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING
                || state == PW_STREAM_STATE_ERROR || !m_connection->isConnectedLocked();
        },
        serverTimeout);
    const pw_stream_state state = pw_stream_get_state(m_stream, nullptr);
    if (state != PW_STREAM_STATE_PAUSED && state != PW_STREAM_STATE_STREAMING) {
        releaseStreamLocked();
        return false;
    }
    return true;
}

void PipeWireOutputStream::stop()
{
    // pw_stream_destroy with the loop's lock held waits for a process call in progress on the data
    // thread; after it the renderer is never called again.
    PipeWireContext::LockGuard lock(*m_connection);
    releaseStreamLocked();
}

void PipeWireOutputStream::releaseStreamLocked()
{
    if (!m_stream)
        return;
    // With the listener removed first, state changes caused by the destruction do not reach
    // onStateChanged(), and a deliberate stop is not marked as a failure.
    spa_hook_remove(&m_streamListener);
    pw_stream_destroy(m_stream);
    m_stream = nullptr;
}

int PipeWireOutputStream::periodFrames() const
{
    const int granted = grantedQuantumFrames();
    return granted > 0 ? granted : requestedQuantumFrames();
}

double PipeWireOutputStream::latencySeconds() const
{
    return double(periodFrames()) / m_sampleRate;
}

double PipeWireOutputStream::bufferSeconds() const
{
    // Follows the quantum asked for, not the one granted, so it can differ from twice
    // latencySeconds().
    return 2.0 * requestedQuantumFrames() / m_sampleRate;
}

bool PipeWireOutputStream::setBufferSeconds(double seconds)
{
    // Written this way round to refuse NaN too, as any comparison with it is false.
    if (!(seconds > 0.0))
        return false;
    // Half the time goes to each of the two quanta, rounded down: 0.02 s at 48000 Hz gives 480
    // frames, hence 256, and bufferSeconds() then reports about 0.0107.
    const int quantum = quantumFor(seconds * m_sampleRate / 2.0);
    PipeWireContext::LockGuard lock(*m_connection);
    m_requestedQuantum.store(quantum, std::memory_order_relaxed);
    if (!m_stream)
        return true;  // taken up when the stream next starts
    const std::string latency = latencyProperty(quantum, m_sampleRate);
    const spa_dict_item item = SPA_DICT_ITEM_INIT(PW_KEY_NODE_LATENCY, latency.c_str());
    const spa_dict dictionary = SPA_DICT_INIT(&item, 1);
    return pw_stream_update_properties(m_stream, &dictionary) >= 0;
}

void PipeWireOutputStream::process() noexcept
{
    pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream);
    if (!buffer) {
        // No free buffer means nothing can be rendered in this cycle, so it counts as a dropout.
        m_underflows.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    spa_data& data = buffer->buffer->datas[0];
    const std::uint32_t stride = std::uint32_t(sizeof(float)) * std::uint32_t(m_channels);
    if (!data.data || !data.chunk) {
        // The buffer goes back even though it cannot be filled; otherwise the stream would have
        // one fewer to use.
        pw_stream_queue_buffer(m_stream, buffer);
        return;
    }
    // The buffer's capacity is the upper limit, and a request of 0 gives no hint and leaves it at
    // that. In stereo the stride is 8 bytes, so 8192 bytes hold 1024 frames; a request for 128
    // renders 128 and sets a chunk size of 1024 bytes.
    std::uint32_t frames = data.maxsize / stride;
    if (buffer->requested > 0)
        frames = std::min(frames, std::uint32_t(buffer->requested));
    if (frames > 0)
        m_renderer.render(static_cast<float*>(data.data), int(frames), m_channels);
    data.chunk->offset = 0;
    data.chunk->stride = std::int32_t(stride);
    data.chunk->size = frames * stride;
    pw_stream_queue_buffer(m_stream, buffer);

    // A cycle that comes more than two quanta after the last left the device without sound, and so
    // did a block handed over more than a quantum after its cycle began: the graph had moved on.
    const std::int64_t now = monotonicNanoseconds();
    // Other threads set the flag instead of touching the time, which stays the data thread's own.
    // The exchange uses up the request once, and 0 means there is no earlier cycle to measure
    // from.
    if (m_cycleGapReset.exchange(false, std::memory_order_relaxed))
        m_lastCycleNanoseconds = 0;
    if (frames > 0) {
        // For 128 frames at 48000 Hz this is 2666666 ns, so a gap above 5333332 ns counts as a
        // dropout.
        const std::int64_t quantumNanoseconds = std::int64_t(frames) * 1000000000 / m_sampleRate;
        pw_time time{};
        const bool late = pw_stream_get_time_n(m_stream, &time, sizeof(time)) == 0 && time.now > 0
            && now - time.now > quantumNanoseconds;
        // Both signs are joined in one condition, so a cycle that is late and also follows a long
        // gap adds one dropout, not two.
        if (late || (m_lastCycleNanoseconds != 0 && now - m_lastCycleNanoseconds > 2 * quantumNanoseconds))
            m_underflows.fetch_add(1, std::memory_order_relaxed);
    }
    m_lastCycleNanoseconds = now;
    // A cycle without frames stores 0, and periodFrames() then falls back to the quantum asked
    // for.
    m_grantedQuantum.store(int(frames), std::memory_order_relaxed);
}

void PipeWireOutputStream::onProcess(void* userdata)
{
    static_cast<PipeWireOutputStream*>(userdata)->process();
}

// Runs with state changes of the stream and wakes the wait in start(). An unconnected stream
// counts as failed, since a deliberate stop has already removed this listener.
void PipeWireOutputStream::onStateChanged(void* userdata, int, int state, const char*)
{
    auto* self = static_cast<PipeWireOutputStream*>(userdata);
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
        self->m_failed.store(true, std::memory_order_release);
    self->m_cycleGapReset.store(true, std::memory_order_relaxed);
    self->m_connection->wake();
}

} // namespace quorvel::audio
