#pragma once

#include "AudioBackend.h"

namespace quorvel::audio {

// The output used when no sound server answers: no device, every stream paced in real time by
// its own clock thread, the sound discarded. Any device uid is accepted.
class NullBackend final : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    std::unique_ptr<AudioOutputStream> openStream(const std::optional<std::string>& deviceUid,
                                                  const AudioStreamFormat& format,
                                                  AudioRenderer& renderer) override;
};

} // namespace quorvel::audio
