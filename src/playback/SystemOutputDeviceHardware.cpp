#include "SystemOutputDeviceHardware.h"

#include "AudioDeviceCatalog.h"

namespace quorvel {

QList<AudioOutputDevice> SystemOutputDeviceHardware::outputDevices()
{
    return AudioDeviceCatalog::outputDevices();
}

std::optional<QString> SystemOutputDeviceHardware::defaultOutputDeviceUID()
{
    return AudioDeviceCatalog::defaultOutputDeviceUID();
}

std::int32_t SystemOutputDeviceHardware::setDefaultOutputDevice(const QString& uid)
{
    return AudioDeviceCatalog::setDefaultOutputDevice(uid);
}

} // namespace quorvel
