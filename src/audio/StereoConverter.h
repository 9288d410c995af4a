#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SwrContext;

namespace quorvel::audio {

// Turns a file's planar float frames at its own rate into interleaved stereo at the output rate,
// with libswresample. Mono is copied to both sides at full level; stereo passes unchanged; more
// channels are folded to two with FFmpeg's standard downmix (front centre and surrounds at −3 dB
// into their side, LFE left out, not normalised: float keeps the headroom). Equal rates are not
// resampled at all, so such files reach the output bit for bit.
// Used by one decoder thread at a time.
class StereoConverter {
public:
    // Null when libswresample refuses the conversion.
    static std::unique_ptr<StereoConverter> create(int inputRate, int inputChannels, int outputRate);
    ~StereoConverter();
    StereoConverter(const StereoConverter&) = delete;
    StereoConverter& operator=(const StereoConverter&) = delete;

    // The most frames that converting `inputFrames` frames (or flushing, with 0) can produce.
    int maxOutputFrames(int inputFrames) const;
    // Converts `frames` frames of `planar` (one buffer per input channel) into `out`, which holds
    // at least maxOutputFrames(frames) stereo frames; returns the frames produced, or -1 on error.
    int convert(const float* const* planar, int frames, float* out);
    // At the end of the file: the frames the resampler still holds.
    int flush(float* out);
    // Forgets the resampler's history, for a new start position.
    bool reset();

private:
    StereoConverter(int inputRate, int inputChannels, int outputRate);
    bool configure();

    int m_inputRate;
    int m_inputChannels;
    int m_outputRate;
    SwrContext* m_context = nullptr;
    std::vector<const std::uint8_t*> m_inputs;
};

} // namespace quorvel::audio
