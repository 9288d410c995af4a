#pragma once

#include "OutputDeviceHardware.h"

#include <memory>

namespace quorvel {

namespace audio {
class PulseAudioBackend;
class PulseContext;
}

// The real output devices, through the device catalog over the playback backend's server
// connection. Without a PulseAudio backend (no server answered at start, so everything plays to
// the null output) nothing is listed or set, and nothing waits for a server.
class SystemOutputDeviceHardware final : public OutputDeviceHardware {
public:
    explicit SystemOutputDeviceHardware(audio::PulseAudioBackend* backend);
    QList<AudioOutputDevice> outputDevices() override;
    std::optional<QString> defaultOutputDeviceUID() override;
    std::int32_t setDefaultOutputDevice(const QString& uid) override;

private:
    std::shared_ptr<audio::PulseContext> connection() const;

    audio::PulseAudioBackend* m_backend;
};

} // namespace quorvel
