#pragma once

#include "AudioOutputDevice.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorvel::audio {
class PulseContext;
}

// The output devices of the PulseAudio server: its sinks (never sources, so monitors and inputs
// are not listed). Each call asks over the connection it is given (the playback backend's), or
// over a short one of its own when given none, with bounded waits, and holds no state; with no
// server the list is empty and nothing can be set. Main thread.
namespace quorvel::AudioDeviceCatalog {

// The sinks, named displayName(description, active port), sorted by sortedByName().
QList<AudioOutputDevice> outputDevices(audio::PulseContext* connection = nullptr);

// The uid of the server's default sink; none without a server or a default.
std::optional<QString> defaultOutputDeviceUID(audio::PulseContext* connection = nullptr);

// Makes the sink named `uid` the server's default. 0 on success, otherwise a PulseAudio error
// code (PA_ERR_NOENTITY for an unknown uid, a connection error when no server answers).
std::int32_t setDefaultOutputDevice(const QString& uid, audio::PulseContext* connection = nullptr);

// The description, with " — " and the active port's description when the sink has one.
QString displayName(const QString& description, const std::optional<QString>& activePortDescription);

// Ascending by name as people expect in file lists: locale-aware, case-insensitive, numbers by
// value (Device 9 before Device 10); devices with equal names keep their order.
QList<AudioOutputDevice> sortedByName(QList<AudioOutputDevice> devices);

} // namespace quorvel::AudioDeviceCatalog
