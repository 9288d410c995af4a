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
};

} // namespace quorvel::audio
