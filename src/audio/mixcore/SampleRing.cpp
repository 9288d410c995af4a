/*
 * Moves stereo frames from a producer to a consumer through a circular buffer, using indices that
 * keep growing and are reduced modulo the capacity only to find a slot. The producer opens a
 * segment, writes frames and closes it; each step becomes visible through a release store that the
 * consumer loads with acquire. On the other side, peek and fill both get their limits from
 * readableRange, and consume or rewind then moves the read index, which in turn decides how much
 * the producer may write.
 */
#include "SampleRing.h"

#include "GenerationStamp.h"

#include <algorithm>
#include <cstring>

namespace quorvel::audio {

// The clamp leaves at least one writable frame: capacity 8 with retain 100 keeps 7.
SampleRing::SampleRing(int capacityFrames, int retainFrames)
    : m_capacity(std::max(capacityFrames, 1))
    , m_retain(std::clamp(retainFrames, 0, m_capacity - 1))
    , m_samples(std::size_t(m_capacity) * channels, 0.0f)
{
}

void SampleRing::beginSegment(std::uint32_t generation)
{
    m_producerGeneration = generation;
    m_producerStart = m_writeIndex.load(std::memory_order_relaxed);
    // Published before any frame of the segment, so a consumer that sees one of its frames also
    // sees where the segment starts.
    m_segmentStart.store(GenerationStamp::pack(generation, m_producerStart), std::memory_order_release);
}

int SampleRing::freeFrames() const
{
    // The acquire pairs with the release in consume, so a slot is reused only after its frames
    // were read.
    const std::uint64_t used =
        m_writeIndex.load(std::memory_order_relaxed) - m_readIndex.load(std::memory_order_acquire);
    const std::uint64_t usable = std::uint64_t(m_capacity - m_retain);
    // After a rewind, used can exceed usable, and the min stops the unsigned subtraction from
    // wrapping. With capacity 8 and retain 2, 5 unread frames leave 1 free; rewinding 2 makes 7
    // unread and leaves 0.
    return int(usable - std::min<std::uint64_t>(used, usable));
}

int SampleRing::write(const float* interleaved, int frames)
{
    const int count = std::min(frames, freeFrames());
    const std::uint64_t writeIndex = m_writeIndex.load(std::memory_order_relaxed);
    int done = 0;
    while (done < count) {
        // A write that crosses the end of the storage is split: with capacity 8, 5 frames from
        // index 6 go 2 to offset 6 and 3 to offset 0.
        const int offset = int((writeIndex + std::uint64_t(done)) % std::uint64_t(m_capacity));
        const int run = std::min(count - done, m_capacity - offset);
        std::memcpy(m_samples.data() + std::size_t(offset) * channels, interleaved + std::size_t(done) * channels,
                    std::size_t(run) * channels * sizeof(float));
        done += run;
    }
    m_writeIndex.store(writeIndex + std::uint64_t(count), std::memory_order_release);
    return count;
}

void SampleRing::endSegment()
{
    m_segmentEnd.store(GenerationStamp::pack(m_producerGeneration, m_writeIndex.load(std::memory_order_relaxed)),
                       std::memory_order_release);
}

std::uint64_t SampleRing::framesWrittenInSegment() const
{
    return m_writeIndex.load(std::memory_order_relaxed) - m_producerStart;
}

bool SampleRing::readableRange(std::uint32_t generation, std::uint64_t& first, std::uint64_t& limit,
                               bool& ended) noexcept
{
    const std::uint64_t start = m_segmentStart.load(std::memory_order_acquire);
    if (GenerationStamp::generation(start) != generation)
        return false;
    std::uint64_t readIndex = m_readIndex.load(std::memory_order_relaxed);
    if (readIndex < GenerationStamp::index(start)) {
        // Frames before the segment belong to an older position: drop them.
        readIndex = GenerationStamp::index(start);
        m_readIndex.store(readIndex, std::memory_order_release);
    }
    limit = m_writeIndex.load(std::memory_order_acquire);
    // The producer may have opened a newer segment meanwhile; never read into it.
    const std::uint64_t latest = m_segmentStart.load(std::memory_order_acquire);
    if (GenerationStamp::generation(latest) != generation)
        limit = std::min(limit, GenerationStamp::index(latest));
    const std::uint64_t end = m_segmentEnd.load(std::memory_order_acquire);
    // The limit was loaded before the end stamp, so an end beyond it means frames arrived in
    // between; the end is then reported by a later call.
    ended = GenerationStamp::generation(end) == generation && GenerationStamp::generation(latest) == generation
        && GenerationStamp::index(end) <= limit;
    if (ended)
        limit = GenerationStamp::index(end);
    first = readIndex;
    if (limit < first)
        limit = first;
    return true;
}

SampleRing::Region SampleRing::peek(std::uint32_t generation) noexcept
{
    Region region;
    std::uint64_t first = 0;
    std::uint64_t limit = 0;
    bool ended = false;
    if (!readableRange(generation, first, limit, ended)) {
        region.waiting = true;
        return region;
    }
    const int offset = int(first % std::uint64_t(m_capacity));
    region.frames = int(std::min<std::uint64_t>(limit - first, std::uint64_t(m_capacity - offset)));
    region.data = m_samples.data() + std::size_t(offset) * channels;
    // Reported only once nothing is left to read, whereas fill sets endReached while the last
    // frames are still unread.
    region.ended = region.frames == 0 && ended;
    return region;
}

void SampleRing::consume(int frames) noexcept
{
    // Nothing is checked here: a count above the peeked region would move the read index past
    // frames not yet written.
    m_readIndex.store(m_readIndex.load(std::memory_order_relaxed) + std::uint64_t(frames), std::memory_order_release);
}

bool SampleRing::rewind(std::uint32_t generation, int frames) noexcept
{
    if (frames <= 0)
        return frames == 0;
    if (frames > m_retain)
        return false;
    const std::uint64_t start = m_segmentStart.load(std::memory_order_acquire);
    // With a segment starting at 100 and the read index at 103, going back 3 is allowed but 4 is
    // refused.
    const std::uint64_t readIndex = m_readIndex.load(std::memory_order_relaxed);
    // Only within the segment being read: a newer one means the producer has moved on.
    if (GenerationStamp::generation(start) != generation || readIndex < GenerationStamp::index(start) + std::uint64_t(frames))
        return false;
    m_readIndex.store(readIndex - std::uint64_t(frames), std::memory_order_release);
    return true;
}

SampleRing::Fill SampleRing::fill(std::uint32_t generation) noexcept
{
    Fill result;
    std::uint64_t first = 0;
    std::uint64_t limit = 0;
    bool ended = false;
    if (!readableRange(generation, first, limit, ended)) {
        result.waiting = true;
        return result;
    }
    result.frames = limit - first;
    result.endReached = ended;
    return result;
}

} // namespace quorvel::audio
