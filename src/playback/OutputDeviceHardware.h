#pragma once

#include "AudioOutputDevice.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorvel {

// The machine's output devices as the player sees them: the listing, the system default and
// making a device the default. The application uses the device catalog; tests stand in for the
// hardware.
class OutputDeviceHardware {
public:
    virtual ~OutputDeviceHardware() = default;
    // Sorted for display.
    virtual QList<AudioOutputDevice> outputDevices() = 0;
    virtual std::optional<QString> defaultOutputDeviceUID() = 0;
    // 0 on success, otherwise the system's error code.
    virtual std::int32_t setDefaultOutputDevice(const QString& uid) = 0;
};

} // namespace quorvel
