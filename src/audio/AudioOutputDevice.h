#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>

namespace quorvel {

// One output device as the catalog lists it. `uid` identifies it (the PulseAudio sink name);
// `deviceID` (the sink index) is valid only until the device list changes.
struct AudioOutputDevice {
    std::uint32_t deviceID = 0;
    QString uid;
    QString name;

    friend bool operator==(const AudioOutputDevice&, const AudioOutputDevice&) = default;
};

inline size_t qHash(const AudioOutputDevice& device, size_t seed = 0) noexcept
{
    return qHashMulti(seed, device.deviceID, device.uid, device.name);
}

} // namespace quorvel
