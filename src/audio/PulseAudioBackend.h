#pragma once

#include "AudioBackend.h"

#include <chrono>

namespace quorvel::audio {

// Real output devices through a PulseAudio server (PipeWire's pulse server included). Each
// stream holds its own connection to the server; the backend itself holds nothing, so it can be
// kept for the life of the process and survives server restarts.
class PulseAudioBackend final : public AudioBackend {
public:
    static constexpr std::chrono::milliseconds defaultConnectTimeout{1000};

    explicit PulseAudioBackend(std::chrono::milliseconds connectTimeout = defaultConnectTimeout);

    const char* name() const override { return "pulse"; }
    // A stream to the sink named `deviceUid`, or to the server's default sink. Null when no
    // server answers in time, the sink does not exist or the format is not playable.
    std::unique_ptr<AudioOutputStream> openStream(const std::optional<std::string>& deviceUid,
                                                  const AudioStreamFormat& format,
                                                  AudioRenderer& renderer) override;

    // Whether a server answers within `timeout`.
    static bool serverAnswers(std::chrono::milliseconds timeout);

private:
    std::chrono::milliseconds m_connectTimeout;
};

} // namespace quorvel::audio
