#include "SystemOutputDeviceHardware.h"

#include "AudioDeviceCatalog.h"
#include "PipeWireBackend.h"
#include "PipeWireDeviceCatalog.h"
#include "PulseAudioBackend.h"
#include "PulseContext.h"

#include <pulse/def.h>

namespace quorvel {

SystemOutputDeviceHardware::SystemOutputDeviceHardware(audio::PulseAudioBackend* pulse,
                                                       audio::PipeWireBackend* pipewire)
    : m_pulse(pulse)
    , m_pipewire(pipewire)
{
}

std::shared_ptr<audio::PulseContext> SystemOutputDeviceHardware::connection() const
{
    return m_pulse ? m_pulse->connection() : nullptr;
}

QList<AudioOutputDevice> SystemOutputDeviceHardware::outputDevices()
{
    if (m_pipewire) {
        audio::PipeWireDeviceCatalog* catalog = m_pipewire->catalog();
        return catalog ? catalog->outputDevices() : QList<AudioOutputDevice>();
    }
    const std::shared_ptr<audio::PulseContext> shared = connection();
    return shared ? AudioDeviceCatalog::outputDevices(shared.get()) : QList<AudioOutputDevice>();
}

std::optional<QString> SystemOutputDeviceHardware::defaultOutputDeviceUID()
{
    if (m_pipewire) {
        audio::PipeWireDeviceCatalog* catalog = m_pipewire->catalog();
        return catalog ? catalog->defaultOutputDeviceUID() : std::nullopt;
    }
    const std::shared_ptr<audio::PulseContext> shared = connection();
    return shared ? AudioDeviceCatalog::defaultOutputDeviceUID(shared.get()) : std::nullopt;
}

std::int32_t SystemOutputDeviceHardware::setDefaultOutputDevice(const QString& uid)
{
    if (m_pipewire) {
        audio::PipeWireDeviceCatalog* catalog = m_pipewire->catalog();
        return catalog ? catalog->setDefaultOutputDevice(uid) : std::int32_t(PA_ERR_CONNECTIONREFUSED);
    }
    const std::shared_ptr<audio::PulseContext> shared = connection();
    return shared ? AudioDeviceCatalog::setDefaultOutputDevice(uid, shared.get()) : std::int32_t(PA_ERR_CONNECTIONREFUSED);
}

} // namespace quorvel
