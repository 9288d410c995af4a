#pragma once

#include "PlaybackCommand.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel::remote {

// One MIDI Show Control command as it came in a universal real-time SysEx message:
//   F0 7F <device ID> 02 <command format> <command> [cue number] [00 cue list [00 cue path]] F7
struct MidiShowControlMessage {
    int deviceID = 0;      // 0x00–0x6F a device, 0x70–0x7E a group, 0x7F all-call
    int commandFormat = 0; // 0x01 lighting, 0x10 sound, 0x7F all types, ...
    int command = 0;       // 0x01 GO, 0x02 STOP, ...
    QByteArray cueNumber;  // ASCII digits and '.', empty when none was sent

    friend bool operator==(const MidiShowControlMessage&, const MidiShowControlMessage&) = default;
};

namespace MidiShowControl {

constexpr int allCall = 0x7F;
constexpr int highestDeviceID = 0x6F;

enum Command : int {
    go = 0x01,
    stop = 0x02,
    resume = 0x03,
    load = 0x05,
    allOff = 0x08,
    reset = 0x0A,
};

// The message when `bytes` is a whole, well-formed MIDI Show Control message (any command
// format, any command); none for anything else, including a cue number with other characters
// than digits and '.'.
std::optional<MidiShowControlMessage> parse(const QByteArray& bytes);

// Whether a message addressed to `target` is meant for a player with device ID `deviceID`.
bool isAddressedTo(int target, int deviceID);

// The playback command a message asks for (from `source`), whatever its command format:
//   GO with a cue number N -> playCue N;  GO without one -> go
//   STOP -> pause (so that RESUME goes on from there);  RESUME -> resume
//   LOAD with a cue number N -> selectCue N (stands by on it);  ALL_OFF -> panic
//   RESET -> the stop action (stop and stand by on the first cue)
// A cue number names a cue of the playlist from 1 and must be whole ("5", "5.", "5.00"). STOP
// and RESUME act on what plays, whatever cue number they name. None for other commands, a LOAD
// without a cue number, and a cue number that is not a whole number from 1.
std::optional<PlaybackCommand> command(const MidiShowControlMessage& message, PlaybackCommandSource source);

} // namespace MidiShowControl

} // namespace quorvel::remote
