#pragma once

#include "OutputDeviceHardware.h"

namespace quorvel {

// The real output devices, through the device catalog.
class SystemOutputDeviceHardware final : public OutputDeviceHardware {
public:
    QList<AudioOutputDevice> outputDevices() override;
    std::optional<QString> defaultOutputDeviceUID() override;
    std::int32_t setDefaultOutputDevice(const QString& uid) override;
};

} // namespace quorvel
