#pragma once

#include "AudioBackend.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::audio {

class PipeWireBackend;
class PulseAudioBackend;

// The backend the application plays through, and whether it is the silent null output (so the
// operator can be told that no sound will be heard).
struct AudioBackendSelection {
    std::unique_ptr<AudioBackend> backend;
    // The backend as the PipeWire one, when it is: the device catalog is its own.
    PipeWireBackend* pipewire = nullptr;
    // The backend as the PulseAudio one, when it is: the device catalog shares its connection.
    PulseAudioBackend* pulse = nullptr;
    bool usesNullOutput = false;
    // The null output was asked for (rather than no server answering).
    bool nullOutputChosen = false;
    // Why the null output is in use (empty with a real backend); for the operator or a log.
    std::string reason;
};

// Which backend to look for at start: the first server that answers (PipeWire, then PulseAudio),
// or only the one named.
enum class AudioBackendChoice { automatic, pipewire, pulse, null };

// The environment variable that forces a backend: "pipewire", "pulse", "null" or "auto".
inline constexpr const char* audioBackendVariable = "QUORVEL_AUDIO_BACKEND";

// The choice a value of audioBackendVariable names; none for an unknown name.
std::optional<AudioBackendChoice> audioBackendChoiceNamed(std::string_view name);

// The PipeWire backend when a PipeWire server answers within `timeout`; otherwise the PulseAudio
// backend when a PulseAudio server (PipeWire's pulse server included) answers, keeping the probe's
// connection for its streams and the device catalog; otherwise the null backend, so that the
// application always starts. `choice` (by default from audioBackendVariable) can limit the
// search to one backend; when that one does not answer, the null backend is used. Any thread.
AudioBackendSelection createSystemBackend(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000),
                                          std::optional<AudioBackendChoice> choice = std::nullopt);

} // namespace quorvel::audio
