#pragma once

#include <QString>

#include <optional>

namespace quorvel::remote {

// The kinds of channel message a mapping can listen to.
enum class MidiMessageType {
    note,
    controlChange,
    programChange,
};

namespace MidiMessageTypes {
// "note", "cc", "program": as the machine's settings store them.
QString name(MidiMessageType type);
std::optional<MidiMessageType> fromName(const QString& name);
} // namespace MidiMessageTypes

// One MIDI trigger and the playback command it fires: a note, a controller or a program on one
// channel (1–16) or on any.
struct MidiMapping {
    std::optional<int> channel; // 1–16; none listens on every channel
    MidiMessageType type = MidiMessageType::note;
    int number = 0;  // note, controller or program number, 0–127
    QString command; // the command's name (PlaybackCommands::name)

    // Whether the message (channel 1–16, type, number) is this mapping's trigger.
    bool matches(int messageChannel, MidiMessageType messageType, int messageNumber) const;
    // Same trigger, whatever command it fires.
    bool sameTrigger(const MidiMapping& other) const;
    // Channel in range, number 0–127, a mappable command.
    bool isValid() const;
    // A command the player knows by that name and that needs no argument (no cue number, no level).
    static bool isMappableCommand(const QString& name);

    friend bool operator==(const MidiMapping&, const MidiMapping&) = default;
};

} // namespace quorvel::remote
