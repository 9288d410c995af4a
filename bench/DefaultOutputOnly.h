#pragma once

#include "OutputDeviceHardware.h"

// A machine that lists no output devices: the cue player then sends every cue to the backend's
// default output.
class DefaultOutputOnly final : public quorvel::OutputDeviceHardware {
public:
    QList<quorvel::AudioOutputDevice> outputDevices() override { return {}; }
    std::optional<QString> defaultOutputDeviceUID() override { return std::nullopt; }
    std::int32_t setDefaultOutputDevice(const QString&) override { return -1; }
};
