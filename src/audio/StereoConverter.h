#pragma once

#include <memory>

namespace quorvel::audio {

// Turns a file's planar float frames at its own rate into interleaved stereo at the output rate.
// Mono is copied to both sides at full level; stereo passes unchanged; more channels are folded
// to two with FFmpeg's standard downmix (front centre and surrounds at −3 dB into their side, LFE
// left out, not normalised: float keeps the headroom). Equal rates are not resampled at all, so
// such files reach the output bit for bit. The conversion lives in the decoding module (see
// AudioFileReader). Used by one decoder thread at a time.
class StereoConverter {
public:
    // Null when the conversion cannot be set up (or the decoding module cannot be loaded).
    static std::unique_ptr<StereoConverter> create(int inputRate, int inputChannels, int outputRate);
    virtual ~StereoConverter() = default;
    StereoConverter(const StereoConverter&) = delete;
    StereoConverter& operator=(const StereoConverter&) = delete;

    // The most frames that converting `inputFrames` frames (or flushing, with 0) can produce.
    virtual int maxOutputFrames(int inputFrames) const = 0;
    // Converts `frames` frames of `planar` (one buffer per input channel) into `out`, which holds
    // at least maxOutputFrames(frames) stereo frames; returns the frames produced, or -1 on error.
    virtual int convert(const float* const* planar, int frames, float* out) = 0;
    // At the end of the file: the frames the resampler still holds.
    virtual int flush(float* out) = 0;
    // Forgets the resampler's history, for a new start position.
    virtual bool reset() = 0;

protected:
    StereoConverter() = default;
};

} // namespace quorvel::audio
