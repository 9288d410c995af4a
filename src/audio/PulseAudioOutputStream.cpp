#include "PulseAudioOutputStream.h"

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorvel::audio {

namespace {

constexpr std::chrono::milliseconds serverTimeout{2000};
constexpr const char* streamName = "Quorvel Player";

// Render threads run ahead of ordinary work when the system lets us (root or an rtprio
// limit); otherwise they stay as they are, which is fine on an idle machine.
void raiseToRealtime(pa_threaded_mainloop*, void*)
{
    sched_param parameters{};
    parameters.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 9);
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}

struct SinkLookup {
    const char* name = nullptr;
    bool found = false;
};

// PipeWire's pulse server answers a lookup of "<sink>.monitor" with the sink itself: only a sink
// of exactly that name counts.
void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* lookup = static_cast<SinkLookup*>(userdata);
    if (eol == 0 && info && info->name && std::strcmp(info->name, lookup->name) == 0)
        lookup->found = true;
}

// PipeWire's pulse server keeps no sink queue to rewind: what a client writes behind its write index
// is not heard in place of the old sound. Its streams get plain writes.
void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* rewinds = static_cast<bool*>(userdata);
    *rewinds = !(info && info->server_name && std::strstr(info->server_name, "PipeWire"));
}

} // namespace

PulseAudioOutputStream::PulseAudioOutputStream(std::shared_ptr<PulseContext> connection,
                                               std::optional<std::string> deviceUid, const pa_sample_spec& sampleFormat,
                                               int periodFrames, int bufferFrames, AudioRenderer& renderer)
    : m_connection(std::move(connection))
    , m_deviceUid(std::move(deviceUid))
    , m_sampleFormat(sampleFormat)
    , m_periodFrames(periodFrames)
    , m_bufferFrames(std::max(bufferFrames > 0 ? bufferFrames : 2 * periodFrames, periodFrames))
    , m_frameBytes(pa_frame_size(&sampleFormat))
    , m_renderer(renderer)
    , m_history(std::size_t(std::lround(historySeconds * sampleFormat.rate)) * sampleFormat.channels, 0.0f)
    , m_historyFrames(int(std::lround(historySeconds * sampleFormat.rate)))
    , m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

std::unique_ptr<PulseAudioOutputStream> PulseAudioOutputStream::open(std::shared_ptr<PulseContext> connection,
                                                                     const std::optional<std::string>& deviceUid,
                                                                     const AudioStreamFormat& format,
                                                                     AudioRenderer& renderer)
{
    if (!connection || format.sampleRate <= 0 || format.channels <= 0 || format.channels > int(PA_CHANNELS_MAX)
        || format.periodFrames <= 0)
        return nullptr;
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32LE;
    sampleFormat.rate = std::uint32_t(format.sampleRate);
    sampleFormat.channels = std::uint8_t(format.channels);
    if (!pa_sample_spec_valid(&sampleFormat))
        return nullptr;

    {
        PulseContext::LockGuard lock(*connection);
        if (deviceUid) {
            SinkLookup lookup{deviceUid->c_str()};
            pa_operation* operation = pa_context_get_sink_info_by_name(connection->context(), deviceUid->c_str(),
                                                                       onSinkInfo, &lookup);
            if (!connection->finishLocked(operation, serverTimeout) || !lookup.found)
                return nullptr;
        }
        pa_threaded_mainloop_once_unlocked(connection->mainloop(), raiseToRealtime, nullptr);
    }
    bool serverRewinds = false;
    {
        PulseContext::LockGuard lock(*connection);
        pa_operation* operation = pa_context_get_server_info(connection->context(), onServerInfo, &serverRewinds);
        if (!connection->finishLocked(operation, serverTimeout))
            serverRewinds = false;
    }
    // Where a start cannot be written over the queued sound it waits behind the whole buffer: such a
    // stream starts with a short one (it still grows after a dropout).
    const int plainWriteFrames = int(std::lround(plainWriteBufferSeconds * sampleFormat.rate));
    const int bufferFrames = serverRewinds ? format.bufferFrames : std::min(format.bufferFrames, plainWriteFrames);
    std::unique_ptr<PulseAudioOutputStream> stream(new PulseAudioOutputStream(
        std::move(connection), deviceUid, sampleFormat, format.periodFrames, bufferFrames, renderer));
    stream->m_reach = serverRewinds ? RewindReach::sink : RewindReach::none;
    return stream;
}

PulseAudioOutputStream::~PulseAudioOutputStream()
{
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

pa_buffer_attr PulseAudioOutputStream::requestedBufferAttributes() const
{
    const auto bytes = [this](int frames) {
        const pa_usec_t micros = pa_usec_t(frames) * PA_USEC_PER_SEC / m_sampleFormat.rate;
        return std::uint32_t(pa_usec_to_bytes(micros, &m_sampleFormat));
    };
    const std::uint32_t periodBytes = bytes(m_periodFrames);
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::max(bytes(m_bufferFrames), periodBytes);
    attributes.prebuf = attributes.tlength;
    // Requests of a quarter of the buffer, each answered with one write: the server's main thread,
    // which moves client data and runs at normal priority on a desktop, then has a few hundred
    // messages a second from this stream to handle, not one per period. A start does not wait
    // for the next request (see bringChangesForward).
    attributes.minreq = std::max(attributes.tlength / 4, periodBytes);
    attributes.fragsize = std::uint32_t(-1);
    return attributes;
}

bool PulseAudioOutputStream::start()
{
    PulseContext::LockGuard lock(*m_connection);
    if (m_stream && !m_failed.load(std::memory_order_acquire))
        return true;
    releaseStreamLocked();
    if (!m_connection->isReadyLocked()) {
        m_failed.store(true, std::memory_order_release);
        return false;
    }

    pa_channel_map map;
    if (!pa_channel_map_init_extend(&map, m_sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT))
        return false;
    m_stream = pa_stream_new(m_connection->context(), streamName, &m_sampleFormat, &map);
    if (!m_stream)
        return false;
    pa_stream_set_state_callback(m_stream, onState, this);
    pa_stream_set_write_callback(m_stream, onWrite, this);
    pa_stream_set_underflow_callback(m_stream, onUnderflow, this);
    pa_stream_set_moved_callback(m_stream, onMoved, this);
    m_displaced.store(false, std::memory_order_release);

    const pa_buffer_attr attributes = requestedBufferAttributes();
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE
                                         | PA_STREAM_INTERPOLATE_TIMING);
    m_failed.store(false, std::memory_order_release);
    if (pa_stream_connect_playback(m_stream, m_deviceUid ? m_deviceUid->c_str() : nullptr, &attributes, flags,
                                   nullptr, nullptr)
        < 0) {
        releaseStreamLocked();
        return false;
    }
    pa_stream* stream = m_stream;
    m_connection->waitLocked(
        [stream] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        serverTimeout);
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        releaseStreamLocked();
        return false;
    }
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream))
        m_granted = *granted;
    m_historyFilled = 0;
    m_historyEnd = 0;
    m_framesWritten = 0;
    if (m_wakeFd >= 0) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_connection->mainloop());
        m_wakeEvent = api->io_new(api, m_wakeFd, PA_IO_EVENT_INPUT, onWake, this);
    }
    return true;
}

void PulseAudioOutputStream::stop()
{
    // Taking the lock waits at most for a render call in progress; after it, with the
    // callbacks cleared, the renderer is never called again.
    PulseContext::LockGuard lock(*m_connection);
    releaseStreamLocked();
}

void PulseAudioOutputStream::releaseStreamLocked()
{
    if (m_wakeEvent) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_connection->mainloop());
        api->io_free(m_wakeEvent);
        m_wakeEvent = nullptr;
    }
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_granted = pa_buffer_attr{};
}

double PulseAudioOutputStream::latencySeconds() const
{
    PulseContext::LockGuard lock(*m_connection);
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(m_stream, &latency, &negative) == 0 && !negative)
            return double(latency) / PA_USEC_PER_SEC;
    }
    if (m_granted.tlength != 0)
        return double(pa_bytes_to_usec(m_granted.tlength, &m_sampleFormat)) / PA_USEC_PER_SEC;
    return 0.0;
}

double PulseAudioOutputStream::bufferSeconds() const
{
    PulseContext::LockGuard lock(*m_connection);
    return double(m_bufferFrames) / m_sampleFormat.rate;
}

bool PulseAudioOutputStream::setBufferSeconds(double seconds)
{
    PulseContext::LockGuard lock(*m_connection);
    const int frames = int(std::lround(seconds * m_sampleFormat.rate));
    if (frames <= 0)
        return false;
    m_bufferFrames = std::max(frames, m_periodFrames);
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return true;  // taken up when the stream next starts
    const pa_buffer_attr attributes = requestedBufferAttributes();
    // Not waited for: the server answers on the loop thread, which records what it granted.
    pa_operation* operation = pa_stream_set_buffer_attr(m_stream, &attributes, onBufferChanged, this);
    if (!operation)
        return false;
    pa_operation_unref(operation);
    return true;
}

void PulseAudioOutputStream::onBufferChanged(pa_stream* stream, int success, void* userdata)
{
    auto* self = static_cast<PulseAudioOutputStream*>(userdata);
    if (success)
        if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream))
            self->m_granted = *granted;
    if (pa_operation* operation = pa_stream_update_timing_info(stream, nullptr, nullptr))
        pa_operation_unref(operation);
}

pa_buffer_attr PulseAudioOutputStream::grantedBufferAttributes() const
{
    PulseContext::LockGuard lock(*m_connection);
    return m_granted;
}

std::string PulseAudioOutputStream::currentDeviceName() const
{
    PulseContext::LockGuard lock(*m_connection);
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return {};
    const char* name = pa_stream_get_device_name(m_stream);
    return name ? std::string(name) : std::string();
}

void PulseAudioOutputStream::changesQueued() noexcept
{
    if (m_wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
}

void PulseAudioOutputStream::onWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* userdata)
{
    std::uint64_t count = 0;
    (void)!::read(fd, &count, sizeof count);
    auto* self = static_cast<PulseAudioOutputStream*>(userdata);
    if (self->m_stream && pa_stream_get_state(self->m_stream) == PA_STREAM_READY)
        self->bringChangesForward();
}

int PulseAudioOutputStream::rewritableFrames() const
{
    if (m_reach == RewindReach::none)
        return 0;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream, &latency, &negative) < 0 || negative)
        return 0;
    const auto guard = pa_usec_t(rewindGuardSeconds * PA_USEC_PER_SEC);
    if (latency <= guard)
        return 0;
    std::int64_t frames = std::int64_t((latency - guard) * m_sampleFormat.rate / PA_USEC_PER_SEC);
    return int(std::clamp<std::int64_t>(frames, 0, m_historyFilled));
}

void PulseAudioOutputStream::bringChangesForward()
{
    if (!m_renderer.hasQueuedChanges())
        return;
    int frames = rewritableFrames();
    if (frames <= 0) {
        // The changes go out with the next block, behind the queued sound. The latency is unknown
        // after an underflow or a new buffer size until the server reports again, which it does
        // only every second or so when nobody asks: ask now, for the next change.
        if (pa_operation* operation = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
            pa_operation_unref(operation);
        return;
    }
    std::size_t size = std::size_t(frames) * m_frameBytes;
    void* data = nullptr;
    if (pa_stream_begin_write(m_stream, &data, &size) < 0 || !data)
        return;
    frames = std::min(frames, int(size / m_frameBytes));  // the server's block may be shorter
    if (frames <= 0) {
        pa_stream_cancel_write(m_stream);
        return;
    }
    const std::size_t channels = m_sampleFormat.channels;
    auto* span = static_cast<float*>(data);
    // The span is the newest `frames` frames of the history, which may wrap around its end.
    const int start = (m_historyEnd - frames + m_historyFrames) % m_historyFrames;
    const int firstPart = std::min(frames, m_historyFrames - start);
    std::copy_n(m_history.data() + std::size_t(start) * channels, std::size_t(firstPart) * channels, span);
    std::copy_n(m_history.data(), std::size_t(frames - firstPart) * channels, span + std::size_t(firstPart) * channels);
    if (!m_renderer.renderChangesOver(span, frames, int(channels))) {
        pa_stream_cancel_write(m_stream);
        return;
    }
    std::copy_n(span, std::size_t(firstPart) * channels, m_history.data() + std::size_t(start) * channels);
    std::copy_n(span + std::size_t(firstPart) * channels, std::size_t(frames - firstPart) * channels, m_history.data());
    const std::size_t bytes = std::size_t(frames) * m_frameBytes;
    if (pa_stream_write(m_stream, data, bytes, nullptr, -std::int64_t(bytes), PA_SEEK_RELATIVE) < 0)
        return;
    m_lastRewindFrames.store(frames, std::memory_order_relaxed);
    m_lastRewindStart.store(m_framesWritten - std::uint64_t(frames), std::memory_order_relaxed);
    m_rewinds.fetch_add(1, std::memory_order_relaxed);
}

void PulseAudioOutputStream::remember(const float* samples, int frames)
{
    const std::size_t channels = m_sampleFormat.channels;
    m_framesWritten += std::uint64_t(frames);
    if (frames >= m_historyFrames) {
        samples += std::size_t(frames - m_historyFrames) * channels;
        frames = m_historyFrames;
    }
    const int firstPart = std::min(frames, m_historyFrames - m_historyEnd);
    std::copy_n(samples, std::size_t(firstPart) * channels, m_history.data() + std::size_t(m_historyEnd) * channels);
    std::copy_n(samples + std::size_t(firstPart) * channels, std::size_t(frames - firstPart) * channels, m_history.data());
    m_historyEnd = (m_historyEnd + frames) % m_historyFrames;
    m_historyFilled = std::min(m_historyFilled + frames, m_historyFrames);
}

void PulseAudioOutputStream::fill(std::size_t bytes)
{
    const int channels = int(m_sampleFormat.channels);
    while (bytes >= m_frameBytes) {
        // A change that arrives meanwhile would otherwise go in behind the queue.
        bringChangesForward();
        std::size_t size = bytes;
        void* data = nullptr;
        if (pa_stream_begin_write(m_stream, &data, &size) < 0 || !data)
            return;
        if (m_renderer.hasQueuedChanges()) {
            // Arrived since: brought forward first, not rendered plainly into this block.
            pa_stream_cancel_write(m_stream);
            bringChangesForward();
            size = bytes;
            data = nullptr;
            if (pa_stream_begin_write(m_stream, &data, &size) < 0 || !data)
                return;
        }
        const int frames = int(std::min(size, bytes) / m_frameBytes);
        if (frames == 0) {
            pa_stream_cancel_write(m_stream);
            return;
        }
        // Rendered a period at a time; a change that arrives in between ends this write early
        // so that it is brought forward before the next block.
        auto* samples = static_cast<float*>(data);
        int rendered = 0;
        while (rendered < frames && (rendered == 0 || !m_renderer.hasQueuedChanges())) {
            const int block = std::min(m_periodFrames, frames - rendered);
            m_renderer.render(samples + std::size_t(rendered) * std::size_t(channels), block, channels);
            rendered += block;
        }
        remember(samples, rendered);
        const std::size_t written = std::size_t(rendered) * m_frameBytes;
        if (pa_stream_write(m_stream, data, written, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= written;
    }
}

void PulseAudioOutputStream::onWrite(pa_stream*, std::size_t bytes, void* userdata)
{
    static_cast<PulseAudioOutputStream*>(userdata)->fill(bytes);
}

void PulseAudioOutputStream::onUnderflow(pa_stream* stream, void* userdata)
{
    static_cast<PulseAudioOutputStream*>(userdata)->m_underflows.fetch_add(1, std::memory_order_relaxed);
    // The latency a change is written back by comes from the timing the server reports.
    if (pa_operation* operation = pa_stream_update_timing_info(stream, nullptr, nullptr))
        pa_operation_unref(operation);
}

void PulseAudioOutputStream::onMoved(pa_stream* stream, void* userdata)
{
    auto* self = static_cast<PulseAudioOutputStream*>(userdata);
    if (!self->m_deviceUid)
        return;  // the default sink is wherever the server puts it
    const char* name = pa_stream_get_device_name(stream);
    self->m_displaced.store(!name || std::strcmp(name, self->m_deviceUid->c_str()) != 0, std::memory_order_release);
}

void PulseAudioOutputStream::onState(pa_stream* stream, void* userdata)
{
    auto* self = static_cast<PulseAudioOutputStream*>(userdata);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->m_failed.store(true, std::memory_order_release);
    self->m_connection->wake();
}

} // namespace quorvel::audio
