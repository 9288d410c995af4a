#include "SystemOutputDeviceHardware.h"

#include "AudioDeviceCatalog.h"
#include "PulseAudioBackend.h"
#include "PulseContext.h"

#include <pulse/def.h>

namespace quorvel {

SystemOutputDeviceHardware::SystemOutputDeviceHardware(audio::PulseAudioBackend* backend)
    : m_backend(backend)
{
}

std::shared_ptr<audio::PulseContext> SystemOutputDeviceHardware::connection() const
{
    return m_backend ? m_backend->connection() : nullptr;
}

QList<AudioOutputDevice> SystemOutputDeviceHardware::outputDevices()
{
    const std::shared_ptr<audio::PulseContext> shared = connection();
    return shared ? AudioDeviceCatalog::outputDevices(shared.get()) : QList<AudioOutputDevice>();
}

std::optional<QString> SystemOutputDeviceHardware::defaultOutputDeviceUID()
{
    const std::shared_ptr<audio::PulseContext> shared = connection();
    return shared ? AudioDeviceCatalog::defaultOutputDeviceUID(shared.get()) : std::nullopt;
}

std::int32_t SystemOutputDeviceHardware::setDefaultOutputDevice(const QString& uid)
{
    const std::shared_ptr<audio::PulseContext> shared = connection();
    return shared ? AudioDeviceCatalog::setDefaultOutputDevice(uid, shared.get()) : std::int32_t(PA_ERR_CONNECTIONREFUSED);
}

} // namespace quorvel
