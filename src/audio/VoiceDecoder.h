#pragma once

#include "AudioFileReader.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvel::audio {

class SampleRing;
class StereoConverter;

// The thread that keeps one voice's ring filled: reads the file from a position, converts it to
// stereo at the output rate and writes it into the ring, one segment per seek generation, ending
// the segment at the end of the file (or where the file cannot be read any further). It sleeps
// while the ring is full. Controlled from one thread (the main thread).
class VoiceDecoder {
public:
    VoiceDecoder(std::unique_ptr<AudioFileReader> reader, SampleRing& ring, int outputRate);
    // Stops the thread.
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    // Starts the thread decoding generation `generation` from file frame `frame`. False when it
    // runs already or has no reader. When the conversion to the output cannot be set up, the
    // segment ends at once and hasFailed() turns true.
    bool start(std::uint32_t generation, qint64 frame);
    // Decodes from `frame` as generation `generation`, dropping the current one.
    void seek(std::uint32_t generation, qint64 frame);
    // Waits until the generation's segment holds `frames` frames, reached the end of the file, or
    // failed; false when the time ran out first.
    bool waitUntilReady(std::uint32_t generation, std::uint64_t frames, std::chrono::milliseconds timeout);
    // Reading or converting failed; the segment was ended where it failed.
    bool hasFailed() const;
    // Stops the thread and gives the reader back (positioned anywhere).
    std::unique_ptr<AudioFileReader> stop();

private:
    struct Request {
        std::uint32_t generation = 0;
        qint64 frame = 0;
    };

    void run();
    bool setUpConversion();
    bool beginSegment(const Request& request);
    // Decodes one chunk into the ring; false when the segment is over (end or failure).
    bool decodeChunk();
    bool writeAll(const float* interleaved, int frames);
    void publishProgress(bool ended, bool failed);

    std::unique_ptr<AudioFileReader> m_reader;
    SampleRing& m_ring;
    const int m_outputRate;
    std::unique_ptr<StereoConverter> m_converter;  // null when the conversion cannot be set up
    bool m_converterIsFresh = false;
    std::vector<std::vector<float>> m_planar;
    std::vector<float*> m_planarPointers;
    std::vector<float> m_interleaved;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;      // to the decoder: a request or a stop
    std::condition_variable m_progress;  // to the waiting controller
    bool m_quit = false;
    bool m_hasRequest = false;
    Request m_request;
    // Progress of the current segment, under the mutex.
    std::uint32_t m_generation = 0;
    std::uint64_t m_segmentFrames = 0;
    bool m_segmentEnded = false;
    bool m_failed = false;

    std::thread m_thread;
};

} // namespace quorvel::audio
