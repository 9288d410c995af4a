#pragma once

#include "OutputDeviceHardware.h"

#include <memory>
#include <mutex>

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
//
// A pick (setDefaultOutputDevice) runs on the selection's worker thread, the listing on the main
// thread. The backends' connections are made again on demand and are not to be shared between
// threads at once, so one thread at a time talks to the server; a listing asked for while a pick
// is talking gives what was read last rather than waiting for the pick.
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
    std::mutex m_serverUse;
    // What the listing read last; the main thread's only.
    QList<AudioOutputDevice> m_lastListed;
    std::optional<QString> m_lastDefault;
};

} // namespace quorvel
