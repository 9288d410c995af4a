#pragma once

#include "AudioOutputStream.h"
#include "AudioRenderer.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvel::audio {

struct AudioStreamFormat {
    int sampleRate = 48000;
    int channels = 2;
    // The block size the stream aims for, in frames (10 ms at 48 kHz by default).
    int periodFrames = 480;
    // The device buffer the stream asks for, in frames (0: two periods). A GO waits about this long
    // behind what is already queued, so it is kept as short as the machine allows.
    int bufferFrames = 0;
};

// A family of output streams: PulseAudio devices, the null output, or offline rendering.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // A stream to the device with this uid, or to the default device when none is given.
    // Returns null when the stream cannot be opened. The renderer must outlive the stream.
    virtual std::unique_ptr<AudioOutputStream> openStream(const std::optional<std::string>& deviceUid,
                                                          const AudioStreamFormat& format,
                                                          AudioRenderer& renderer) = 0;
};

} // namespace quorvel::audio
