#pragma once

#include "AudioBackend.h"
#include "AudioOutputStream.h"
#include "AudioRenderer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::audio {

class OfflineBackend;

// An output that renders only when its owner pulls frames, as fast as the machine allows, and
// keeps what it rendered. Before each block it lets the renderer's sources fill, so what it
// renders does not depend on thread timing. Pulled from one thread, which is its render thread.
class OfflineOutputStream final : public AudioOutputStream {
public:
    OfflineOutputStream(OfflineBackend& backend, std::optional<std::string> deviceUid, const AudioStreamFormat& format,
                        AudioRenderer& renderer);
    ~OfflineOutputStream() override;

    bool start() override;
    void stop() override;
    int sampleRate() const override { return m_format.sampleRate; }
    int channelCount() const override { return m_format.channels; }
    int periodFrames() const override { return m_format.periodFrames; }
    double latencySeconds() const override { return 0.0; }
    std::uint64_t underflowCount() const override { return 0; }
    bool hasFailed() const override { return m_failed; }
    bool isPulledByCaller() const override { return true; }

    const std::optional<std::string>& deviceUid() const { return m_deviceUid; }

    // Renders `frames` frames in blocks of at most one period and appends them to the kept
    // frames. False (nothing rendered) unless the stream is started and has not failed.
    bool renderFrames(std::int64_t frames);
    // Interleaved samples of every frame rendered since the last take.
    const std::vector<float>& renderedSamples() const { return m_rendered; }
    std::vector<float> takeRenderedSamples();
    std::int64_t renderedFrameCount() const { return m_renderedFrames; }

    // Acts as if the device went away: the stream stops rendering and reports the failure.
    void markFailed() { m_failed = true; }

private:
    OfflineBackend& m_backend;
    std::optional<std::string> m_deviceUid;
    AudioStreamFormat m_format;
    AudioRenderer& m_renderer;
    std::vector<float> m_block;
    std::vector<float> m_rendered;
    std::int64_t m_renderedFrames = 0;
    bool m_started = false;
    bool m_failed = false;
};

} // namespace quorvel::audio
