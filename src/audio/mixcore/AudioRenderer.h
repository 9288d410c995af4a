#pragma once

namespace quorvel::audio {

// What an output stream calls on its real-time thread to get the next block of sound.
// Implementations never wait: no locks, no allocation, no I/O, no logging.
class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    // Fills `frames` frames of interleaved float samples (`channels` per frame, -1...1 nominal).
    virtual void render(float* interleaved, int frames, int channels) noexcept = 0;
    // Streams pulled by their caller (offline rendering) call this on the pulling thread before
    // each render() so that the renderer's sources can first make `frames` frames ready; it may
    // wait. Real-time streams never call it.
    virtual void waitForSources(int frames) { (void)frames; }

    // For streams that can still change sound they have handed over (a server that rewinds).
    // Whether changes wait to be applied; cheap, on the render thread.
    virtual bool hasQueuedChanges() const noexcept { return false; }
    // Render thread: applies the waiting changes. When they change what is heard (a start, a stop,
    // a pause, a jump, a volume), renders them over `queued` (the `frames` frames handed over
    // last, which the stream then hands over again in their place) as if they had arrived at its
    // first frame, and returns true; otherwise leaves `queued` alone and returns false, and the
    // changes are heard from the next render() on.
    virtual bool renderChangesOver(float* queued, int frames, int channels) noexcept
    {
        (void)queued;
        (void)frames;
        (void)channels;
        return false;
    }
};

} // namespace quorvel::audio
