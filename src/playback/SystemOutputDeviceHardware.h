#pragma once

#include "OutputDeviceHardware.h"

#include <memory>

namespace quorvel {

namespace audio {
class PipeWireBackend;
class PulseAudioBackend;
class PulseContext;
}

// The real output devices of the server the playback backend plays to: through the PipeWire
// backend's catalog, or through the device catalog over the PulseAudio backend's connection.
// Without either (no server answered at start, so everything plays to the null output) nothing
// is listed or set, and nothing waits for a server.
class SystemOutputDeviceHardware final : public OutputDeviceHardware {
public:
    explicit SystemOutputDeviceHardware(audio::PulseAudioBackend* pulse, audio::PipeWireBackend* pipewire = nullptr);
    QList<AudioOutputDevice> outputDevices() override;
    std::optional<QString> defaultOutputDeviceUID() override;
    std::int32_t setDefaultOutputDevice(const QString& uid) override;

private:
    std::shared_ptr<audio::PulseContext> connection() const;

    audio::PulseAudioBackend* m_pulse;
    audio::PipeWireBackend* m_pipewire;
};

} // namespace quorvel
