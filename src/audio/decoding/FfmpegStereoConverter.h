/*
 * Declares a stereo resampler that owns its libswresample context: callers get it from create(),
 * size the output with maxOutputFrames(), then call convert() per block and flush() at the end.
 */
#pragma once

#include "StereoConverter.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SwrContext;

namespace quorvel::audio {

// StereoConverter with libswresample.
class FfmpegStereoConverter final : public StereoConverter {
public:
    // Null when libswresample refuses the conversion.
    static std::unique_ptr<StereoConverter> create(int inputRate, int inputChannels, int outputRate);
    ~FfmpegStereoConverter() override;

    int maxOutputFrames(int inputFrames) const override;
    int convert(const float* const* planar, int frames, float* out) override;
    int flush(float* out) override;
    bool reset() override;

private:
    FfmpegStereoConverter(int inputRate, int inputChannels, int outputRate);
    bool configure();

    int m_inputRate;
    int m_inputChannels;
    int m_outputRate;
    SwrContext* m_context = nullptr;
    // One plane pointer per input channel, refilled by each convert() to avoid allocating there.
    std::vector<const std::uint8_t*> m_inputs;
};

} // namespace quorvel::audio
