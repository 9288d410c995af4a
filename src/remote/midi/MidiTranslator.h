#pragma once

#include "MidiMapping.h"
#include "PlaybackCommand.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel::remote {

// What one incoming MIDI message means to the player.
struct MidiTranslation {
    enum class Kind {
        nothing, // not for us: no mapping, another device ID, a clock tick, a malformed message
        command, // fire `command`
        release, // the end of a mapped press (note off, note on with velocity 0, a controller below 64)
        learned, // learn mode took the message as the trigger of `mapping`
    };

    Kind kind = Kind::nothing;
    std::optional<PlaybackCommand> command;
    std::optional<MidiMapping> mapping;
};

// Turns raw MIDI messages into playback commands by the machine's mappings and MIDI Show
// Control. Velocity is ignored: a note on presses, a note off or a note on with velocity 0
// releases. A control change is a button: a value of 64 or more presses, below 64 releases, so
// that a pedal or a button that sends 127 then 0 fires once per press (a controller held high
// fires again with each message it sends at 64 or more). A program change always presses.
// The first mapping that matches a press fires; releases fire nothing. SysEx messages are read
// as MIDI Show Control for our device ID or the all-call. Plain logic, no threads.
class MidiTranslator {
public:
    void setMappings(QList<MidiMapping> mappings) { m_mappings = std::move(mappings); }
    const QList<MidiMapping>& mappings() const { return m_mappings; }
    // 0x00–0x6F; messages to other devices are ignored.
    void setDeviceID(int deviceID) { m_deviceID = deviceID; }
    int deviceID() const { return m_deviceID; }

    // Learn mode: the next press (note on, control change of 64 or more, program change) becomes
    // the trigger of `commandName` on its own channel, replacing a mapping with the same trigger,
    // and learn mode ends. Releases and other messages pass by while it waits.
    void startLearning(const QString& commandName) { m_learning = commandName; }
    void cancelLearning() { m_learning.reset(); }
    bool isLearning() const { return m_learning.has_value(); }

    // `sender` goes into the command (the port's name).
    MidiTranslation translate(const QByteArray& message, const QString& sender);

private:
    QList<MidiMapping> m_mappings;
    int m_deviceID = 0;
    std::optional<QString> m_learning;
};

} // namespace quorvel::remote
