#pragma once

#include "AudioBackend.h"

#include <chrono>
#include <memory>
#include <string>

namespace quorvel::audio {

// The backend the application plays through, and whether it is the silent null output (so the
// operator can be told that no sound will be heard).
struct AudioBackendSelection {
    std::unique_ptr<AudioBackend> backend;
    bool usesNullOutput = false;
    // Why the null output is in use (empty with a real backend); for the operator or a log.
    std::string reason;
};

// The PulseAudio backend when a server answers within `timeout`; otherwise the null backend,
// so that the application always starts.
AudioBackendSelection createSystemBackend(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

} // namespace quorvel::audio
