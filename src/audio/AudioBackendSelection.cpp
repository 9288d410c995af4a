/*
 * Picks the audio output at start-up. The wish comes from the caller or else the environment;
 * PipeWire is probed before PulseAudio, and the first that answers is returned. Otherwise the null
 * output is used, with a reason in words, so the caller gets a backend in either case.
 */
#include "AudioBackendSelection.h"

#include "NullBackend.h"
#include "PipeWireBackend.h"
#include "PulseAudioBackend.h"

#include <cstdlib>

namespace quorvel::audio {

namespace {

// An unknown name counts as automatic, just like an unset variable.
AudioBackendChoice choiceFromEnvironment()
{
    const char* value = std::getenv(audioBackendVariable);
    if (!value)
        return AudioBackendChoice::automatic;
    return audioBackendChoiceNamed(value).value_or(AudioBackendChoice::automatic);
}

// Starts with its own space so it can be appended directly; an unset or empty variable adds
// nothing.
std::string pulseServerDescription()
{
    const char* server = std::getenv("PULSE_SERVER");
    return server && *server ? std::string(" at ") + server : std::string();
}

} // namespace

// Matching is exact and case-sensitive: "Pulse" gives no value, while an empty name means
// automatic.
std::optional<AudioBackendChoice> audioBackendChoiceNamed(std::string_view name)
{
    if (name.empty() || name == "auto")
        return AudioBackendChoice::automatic;
    if (name == "pipewire")
        return AudioBackendChoice::pipewire;
    if (name == "pulse" || name == "pulseaudio")
        return AudioBackendChoice::pulse;
    if (name == "null")
        return AudioBackendChoice::null;
    return std::nullopt;
}

AudioBackendSelection createSystemBackend(std::chrono::milliseconds timeout, std::optional<AudioBackendChoice> choice)
{
    const AudioBackendChoice wanted = choice.value_or(choiceFromEnvironment());
    AudioBackendSelection selection;
    if (wanted == AudioBackendChoice::automatic || wanted == AudioBackendChoice::pipewire) {
        // Each probe is given the full timeout, not what the previous one left over.
        if (std::unique_ptr<PipeWireBackend> pipewire = PipeWireBackend::createIfServerAnswers(timeout)) {
            // The typed pointer is taken before the move empties `pipewire`. It does not own the
            // backend and is valid only while `selection.backend` holds it.
            selection.pipewire = pipewire.get();
            selection.backend = std::move(pipewire);
            return selection;
        }
    }
    if (wanted == AudioBackendChoice::automatic || wanted == AudioBackendChoice::pulse) {
        if (std::unique_ptr<PulseAudioBackend> pulse = PulseAudioBackend::createIfServerAnswers(timeout)) {
            selection.pulse = pulse.get();
            selection.backend = std::move(pulse);
            return selection;
        }
    }
    // Reached when no permitted server answered, or when null was asked for and neither was
    // probed.
    selection.backend = std::make_unique<NullBackend>();
    selection.usesNullOutput = true;
    switch (wanted) {
    case AudioBackendChoice::automatic:
        selection.reason = "neither a PipeWire nor a PulseAudio server answered" + pulseServerDescription()
            + "; playing to the null output (no sound)";
        break;
    case AudioBackendChoice::pipewire:
        selection.reason = std::string("no PipeWire server answered (") + audioBackendVariable
            + "=pipewire); playing to the null output (no sound)";
        break;
    case AudioBackendChoice::pulse:
        selection.reason = "no PulseAudio server answered" + pulseServerDescription() + " (" + audioBackendVariable
            + "=pulse); playing to the null output (no sound)";
        break;
    case AudioBackendChoice::null:
        // Tells a null output that was asked for from one used as a fallback; `usesNullOutput` is
        // set for both.
        selection.nullOutputChosen = true;
        selection.reason = std::string(audioBackendVariable) + "=null: playing to the null output (no sound)";
        break;
    }
    return selection;
}

} // namespace quorvel::audio
