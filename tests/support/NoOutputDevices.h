#pragma once

#include "OutputDeviceHardware.h"

// A machine without output devices: the player plays to the backend's default output.
class NoOutputDevices final : public quorvel::OutputDeviceHardware {
public:
    QList<quorvel::AudioOutputDevice> outputDevices() override { return {}; }
    std::optional<QString> defaultOutputDeviceUID() override { return std::nullopt; }
    std::int32_t setDefaultOutputDevice(const QString&) override { return 0; }
};
