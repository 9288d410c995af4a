#include "VoiceDecoder.h"

#include "SampleRing.h"
#include "StereoConverter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel::audio {

namespace {
// File frames decoded per step: small enough that a seek is picked up promptly, large enough that
// the per-call overhead of the reader and the resampler stays negligible.
constexpr int kChunkFrames = 2048;
// How often a decoder with a full ring looks again for room. The ring holds far more than this
// (a second), so the renderer never waits on it.
constexpr auto kRefillInterval = std::chrono::milliseconds(5);
// Room a decoder leaves free in the ring once its segment is under way: a jump then decodes its
// first frames at once, beside the old sound the renderer has not yet let go, so that it can be
// written over the queued sound (more than the longest span a stream writes over).
constexpr int kJumpHeadroomFrames = 8192;
} // namespace

VoiceDecoder::VoiceDecoder(std::unique_ptr<AudioFileReader> reader, SampleRing& ring, int outputRate)
    : m_reader(std::move(reader)), m_ring(ring), m_outputRate(outputRate)
{
}

VoiceDecoder::~VoiceDecoder()
{
    (void)stop();
}

bool VoiceDecoder::start(std::uint32_t generation, qint64 frame)
{
    if (m_thread.joinable() || !m_reader)
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_quit = false;
        m_request = Request{generation, frame};
        m_hasRequest = true;
    }
    // The thread sets up the conversion itself: a starting cue then waits for one setup on the
    // thread, not for one here and another for the first segment.
    m_thread = std::thread([this] { run(); });
    return true;
}

void VoiceDecoder::seek(std::uint32_t generation, qint64 frame)
{
    {
        std::lock_guard lock(m_mutex);
        m_request = Request{generation, frame};
        m_hasRequest = true;
    }
    m_wake.notify_one();
}

bool VoiceDecoder::waitUntilReady(std::uint32_t generation, std::uint64_t frames, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_progress.wait_for(lock, timeout, [&] {
        return !m_thread.joinable() || (m_generation == generation && (m_segmentFrames >= frames || m_segmentEnded));
    });
}

bool VoiceDecoder::hasFailed() const
{
    std::lock_guard lock(m_mutex);
    return m_failed;
}

std::unique_ptr<AudioFileReader> VoiceDecoder::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    return std::move(m_reader);
}

bool VoiceDecoder::setUpConversion()
{
    const int channels = m_reader->channelCount();
    m_converter = StereoConverter::create(int(std::lround(m_reader->sampleRate())), channels, m_outputRate);
    if (!m_converter)
        return false;
    m_converterIsFresh = true;
    m_planar.assign(size_t(channels), std::vector<float>(size_t(kChunkFrames)));
    m_planarPointers.clear();
    for (std::vector<float>& buffer : m_planar)
        m_planarPointers.push_back(buffer.data());
    return true;
}

void VoiceDecoder::run()
{
    // Without a conversion every segment ends at once, failed (see beginSegment).
    (void)setUpConversion();
    bool decoding = false;
    const int headroom = std::min(kJumpHeadroomFrames, m_ring.capacityFrames() / 4);
    for (;;) {
        const int chunkRoom = m_converter ? m_converter->maxOutputFrames(kChunkFrames) : 0;
        const int room = chunkRoom + (m_ring.framesWrittenInSegment() < std::uint64_t(headroom) ? 0 : headroom);
        Request request;
        bool hasRequest = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, kRefillInterval, [&] {
                return m_quit || m_hasRequest || (decoding && m_ring.freeFrames() >= room);
            });
            if (m_quit)
                return;
            if (m_hasRequest) {
                request = m_request;
                m_hasRequest = false;
                hasRequest = true;
            }
        }
        if (hasRequest)
            decoding = beginSegment(request);
        if (decoding && m_ring.freeFrames() >= room)
            decoding = decodeChunk();
    }
}

bool VoiceDecoder::beginSegment(const Request& request)
{
    bool usable = m_converter != nullptr;
    if (usable && m_reader->position() != request.frame)
        usable = bool(m_reader->seek(request.frame));
    // A conversion just set up has no history to forget.
    if (usable && !std::exchange(m_converterIsFresh, false))
        usable = m_converter->reset();
    m_ring.beginSegment(request.generation);
    {
        std::lock_guard lock(m_mutex);
        m_generation = request.generation;
        m_segmentFrames = 0;
        m_segmentEnded = false;
        m_failed = false;
    }
    if (!usable) {
        m_ring.endSegment();
        publishProgress(true, true);
        return false;
    }
    m_progress.notify_all();
    return true;
}

bool VoiceDecoder::decodeChunk()
{
    auto read = m_reader->read(m_planarPointers.data(), kChunkFrames);
    if (!read) {
        // What was decoded plays; the voice then ends here as if the file ended.
        m_ring.endSegment();
        publishProgress(true, true);
        return false;
    }
    const int frames = int(read.value());
    const int bound = m_converter->maxOutputFrames(frames);
    if (m_interleaved.size() < size_t(bound) * 2)
        m_interleaved.resize(size_t(bound) * 2);
    const int produced = frames > 0 ? m_converter->convert(m_planarPointers.data(), frames, m_interleaved.data())
                                    : m_converter->flush(m_interleaved.data());
    if (produced < 0) {
        m_ring.endSegment();
        publishProgress(true, true);
        return false;
    }
    if (!writeAll(m_interleaved.data(), produced))
        return false;  // a seek or a stop came first; the segment is superseded, not ended
    if (frames == 0) {
        m_ring.endSegment();
        publishProgress(true, false);
        return false;
    }
    publishProgress(false, false);
    return true;
}

bool VoiceDecoder::writeAll(const float* interleaved, int frames)
{
    int done = 0;
    while (done < frames) {
        done += m_ring.write(interleaved + size_t(done) * 2, frames - done);
        if (done < frames) {
            std::unique_lock lock(m_mutex);
            // Room was checked before decoding, so this only waits out an unusually large flush.
            if (m_wake.wait_for(lock, kRefillInterval, [&] { return m_quit || m_hasRequest; }))
                return false;
        }
    }
    return true;
}

void VoiceDecoder::publishProgress(bool ended, bool failed)
{
    {
        std::lock_guard lock(m_mutex);
        m_segmentFrames = m_ring.framesWrittenInSegment();
        m_segmentEnded = ended;
        m_failed = m_failed || failed;
    }
    m_progress.notify_all();
}

} // namespace quorvel::audio
