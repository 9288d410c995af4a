#pragma once

#include <cstdint>

namespace quorvel::audio {

// One open output: it calls its renderer for every block it needs, on its own thread, from
// start() until stop() returns. Control calls come from one non-real-time thread.
class AudioOutputStream {
public:
    virtual ~AudioOutputStream() = default;

    virtual bool start() = 0;
    // After stop() returns, the renderer is not called again.
    virtual void stop() = 0;

    virtual int sampleRate() const = 0;
    virtual int channelCount() const = 0;
    // The usual number of frames per render call.
    virtual int periodFrames() const = 0;
    // The latency the device reports for this stream, in seconds (0 when it has none).
    virtual double latencySeconds() const = 0;
    // The device buffer the stream asks for now, in seconds (0 when it has none).
    virtual double bufferSeconds() const { return 0.0; }
    // Asks for a device buffer of this length from now on, without a gap in the sound; false when
    // the stream has no such buffer or the device refuses.
    virtual bool setBufferSeconds(double seconds)
    {
        (void)seconds;
        return false;
    }
    // The control thread queued changes for the renderer: a stream that can bring them forward
    // (see AudioRenderer::renderChangesOver) wakes its thread to do so. Never waits.
    virtual void changesQueued() noexcept {}
    // Blocks the device needed but did not get in time.
    virtual std::uint64_t underflowCount() const = 0;
    // The device went away and the stream cannot continue.
    virtual bool hasFailed() const = 0;
    // The stream was opened for a named device and now plays on another one (the server moved it
    // there when that device went away).
    virtual bool isDisplaced() const { return false; }
    // The stream renders only when its owner pulls frames from it (offline rendering), so nobody
    // should wait for it to consume anything.
    virtual bool isPulledByCaller() const { return false; }
};

} // namespace quorvel::audio
