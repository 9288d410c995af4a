/*
 * Converts planar float audio to interleaved stereo float at another rate through a libswresample
 * context. create() returns a converter only once configure() has initialised that context, so the
 * conversion methods use it unchecked. The resampler may hold samples back between convert()
 * calls; flush() drains them when the input ends, and reset() drops them by building a new
 * context.
 */
#include "FfmpegStereoConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace quorvel::audio {

FfmpegStereoConverter::FfmpegStereoConverter(int inputRate, int inputChannels, int outputRate)
    : m_inputRate(inputRate), m_inputChannels(inputChannels), m_outputRate(outputRate),
      m_inputs(static_cast<size_t>(inputChannels))
{
}

FfmpegStereoConverter::~FfmpegStereoConverter()
{
    swr_free(&m_context);
}

std::unique_ptr<StereoConverter> FfmpegStereoConverter::create(int inputRate, int inputChannels, int outputRate)
{
    if (inputRate <= 0 || inputChannels <= 0 || outputRate <= 0)
        return nullptr;
    std::unique_ptr<FfmpegStereoConverter> converter(new FfmpegStereoConverter(inputRate, inputChannels, outputRate));
    if (!converter->configure())
        return nullptr;
    return converter;
}

bool FfmpegStereoConverter::configure()
{
    // Also discards samples buffered by an earlier setup; on the first call the pointer is null
    // and this does nothing.
    swr_free(&m_context);
    AVChannelLayout input{};
    av_channel_layout_default(&input, m_inputChannels);
    AVChannelLayout output = AV_CHANNEL_LAYOUT_STEREO;
    int result = swr_alloc_set_opts2(&m_context, &output, AV_SAMPLE_FMT_FLT, m_outputRate, &input, AV_SAMPLE_FMT_FLTP,
                                     m_inputRate, 0, nullptr);
    av_channel_layout_uninit(&input);
    if (result < 0 || !m_context)
        return false;
    if (m_inputChannels <= 2) {
        // FFmpeg's own matrix would put mono at −3 dB on each side; a mono cue is heard and
        // metered at its own level on both.
        const double mono[2] = {1.0, 1.0};
        // One row of input gains per output side: left takes only input 0, right only input 1.
        const double stereo[4] = {1.0, 0.0, 0.0, 1.0};
        // libswresample accepts a custom matrix only before swr_init(), so this order matters.
        if (swr_set_matrix(m_context, m_inputChannels == 1 ? mono : stereo, m_inputChannels) < 0)
            return false;
    }
    return swr_init(m_context) >= 0;
}

int FfmpegStereoConverter::maxOutputFrames(int inputFrames) const
{
    // An upper bound that counts samples still buffered inside the context as well as the new
    // input.
    return swr_get_out_samples(m_context, inputFrames);
}

int FfmpegStereoConverter::convert(const float* const* planar, int frames, float* out)
{
    for (int c = 0; c < m_inputChannels; ++c)
        m_inputs[size_t(c)] = reinterpret_cast<const uint8_t*>(planar[c]);
    uint8_t* outputs[1] = {reinterpret_cast<uint8_t*>(out)};
    // The caller's buffer must hold the full bound: 500 stereo frames need 1000 floats.
    return swr_convert(m_context, outputs, maxOutputFrames(frames), m_inputs.data(), frames);
}

int FfmpegStereoConverter::flush(float* out)
{
    uint8_t* outputs[1] = {reinterpret_cast<uint8_t*>(out)};
    // Null input marks the end of the stream, which releases the buffered tail.
    return swr_convert(m_context, outputs, maxOutputFrames(0), nullptr, 0);
}

bool FfmpegStereoConverter::reset()
{
    return configure();
}

} // namespace quorvel::audio
