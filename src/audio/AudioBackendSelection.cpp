#include "AudioBackendSelection.h"

#include "NullBackend.h"
#include "PulseAudioBackend.h"

#include <cstdlib>

namespace quorvel::audio {

AudioBackendSelection createSystemBackend(std::chrono::milliseconds timeout)
{
    AudioBackendSelection selection;
    if (std::unique_ptr<PulseAudioBackend> pulse = PulseAudioBackend::createIfServerAnswers(timeout)) {
        selection.pulse = pulse.get();
        selection.backend = std::move(pulse);
        return selection;
    }
    selection.backend = std::make_unique<NullBackend>();
    selection.usesNullOutput = true;
    const char* server = std::getenv("PULSE_SERVER");
    selection.reason = std::string("no PulseAudio server answered")
        + (server && *server ? std::string(" at ") + server : std::string())
        + "; playing to the null output (no sound)";
    return selection;
}

} // namespace quorvel::audio
