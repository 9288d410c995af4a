#pragma once

#include "AudioBackend.h"

#include <chrono>
#include <memory>
#include <string>

namespace quorvel::audio {

class PulseAudioBackend;

// The backend the application plays through, and whether it is the silent null output (so the
// operator can be told that no sound will be heard).
struct AudioBackendSelection {
    std::unique_ptr<AudioBackend> backend;
    // The backend as the PulseAudio one, when it is: the device catalog shares its connection.
    PulseAudioBackend* pulse = nullptr;
    bool usesNullOutput = false;
    // Why the null output is in use (empty with a real backend); for the operator or a log.
    std::string reason;
};

// The PulseAudio backend when a server answers within `timeout` (keeping the probe's connection
// for its streams and the device catalog); otherwise the null backend, so that the application
// always starts. Any thread.
AudioBackendSelection createSystemBackend(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

} // namespace quorvel::audio
