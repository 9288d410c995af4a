#pragma once

#include "OutputDeviceHardware.h"

// A machine without output devices: the player plays to the backend's default output. It counts
// how often the device list was read, so that a test can see a refresh reach the machine.
class NoOutputDevices final : public quorvel::OutputDeviceHardware {
public:
    QList<quorvel::AudioOutputDevice> outputDevices() override
    {
        ++listings;
        return {};
    }
    std::optional<QString> defaultOutputDeviceUID() override { return std::nullopt; }
    std::int32_t setDefaultOutputDevice(const QString&) override { return 0; }

    int listings = 0;
};
