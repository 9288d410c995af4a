/*
 * Hands out clock-paced streams that discard their sound, whatever the device uid.
 */
#include "NullBackend.h"

#include "NullOutputStream.h"

namespace quorvel::audio {

std::unique_ptr<AudioOutputStream> NullBackend::openStream(const std::optional<std::string>&,
                                                           const AudioStreamFormat& format,
                                                           AudioRenderer& renderer)
{
    // The stream divides by the rate and sizes its buffer from the other two, so all three must be
    // positive.
    if (format.sampleRate <= 0 || format.channels <= 0 || format.periodFrames <= 0)
        return nullptr;
    return std::make_unique<NullOutputStream>(format, renderer);
}

} // namespace quorvel::audio
