#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace quorvel::audio {

// The lock-free ring of stereo frames between one voice's decoder (the producer) and the thread
// that renders the voice (the consumer). Frame indices only grow. The content is cut into
// segments, one per seek generation: the producer opens a segment when it starts decoding from a
// new position and closes it at the end of the file. The consumer reads only the segment of the
// generation it expects, never past its end, and drops whatever an older segment left unread, so
// stale sound is never played after a seek.
//
// Threads: producer calls from one thread, consumer calls from one (possibly different) thread.
// Consumer calls never allocate, lock or wait.
class SampleRing {
public:
    static constexpr int channels = 2;

    // `retainFrames` of the frames read last are kept from the producer, so that the consumer can
    // go back over them (rewind).
    explicit SampleRing(int capacityFrames, int retainFrames = 0);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    int capacityFrames() const { return m_capacity; }

    // Producer side.
    void beginSegment(std::uint32_t generation);
    // Frames that can be written now without overwriting unread ones.
    int freeFrames() const;
    // Writes up to `frames` interleaved stereo frames; returns how many were written.
    int write(const float* interleaved, int frames);
    // Marks the end of the file for the open segment: nothing more comes for this generation.
    void endSegment();
    // Frames written since the open segment began.
    std::uint64_t framesWrittenInSegment() const;

    // Consumer side.
    struct Region {
        const float* data = nullptr;  // `frames` interleaved stereo frames, contiguous
        int frames = 0;
        bool ended = false;    // no frames and the segment has ended: the file is over
        bool waiting = false;  // the producer has not begun this generation's segment yet
    };
    // The next readable contiguous run of the generation's segment. Drops unread frames of older
    // segments first.
    Region peek(std::uint32_t generation) noexcept;
    // Marks `frames` frames of the last peeked region as read.
    void consume(int frames) noexcept;
    // Marks the last `frames` frames read as unread again; false (nothing changes) when they are
    // not all kept or not all of the generation's segment.
    bool rewind(std::uint32_t generation, int frames) noexcept;
    // Frames of the generation's segment ready to read (all runs together), and whether its end
    // is among them; drops unread frames of older segments.
    struct Fill {
        std::uint64_t frames = 0;
        bool endReached = false;
        bool waiting = false;
    };
    Fill fill(std::uint32_t generation) noexcept;

private:
    // The index range [first, limit) the consumer may read for `generation`.
    bool readableRange(std::uint32_t generation, std::uint64_t& first, std::uint64_t& limit, bool& ended) noexcept;

    const int m_capacity;
    const int m_retain;
    std::vector<float> m_samples;

    alignas(64) std::atomic<std::uint64_t> m_writeIndex{0};
    std::atomic<std::uint64_t> m_segmentStart{0};  // GenerationStamp of the open segment
    std::atomic<std::uint64_t> m_segmentEnd{0};    // GenerationStamp of the last closed segment
    alignas(64) std::atomic<std::uint64_t> m_readIndex{0};
    // Producer-only copies.
    alignas(64) std::uint64_t m_producerStart = 0;
    std::uint32_t m_producerGeneration = 0;
};

} // namespace quorvel::audio
