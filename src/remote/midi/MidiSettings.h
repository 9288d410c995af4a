#pragma once

#include "MidiInputPort.h"
#include "MidiMapping.h"

#include <QList>
#include <QString>

class QSettings;

namespace quorvel::remote {

// MIDI input as this machine has it set up (group "remote/midi" of the user settings; never
// stored in a show).
struct MidiSettings {
    bool enabled = false;
    MidiApi api = MidiApi::alsa;
    QString portName;
    int deviceID = 0; // MIDI Show Control device ID, 0x00–0x6F
    QList<MidiMapping> mappings;

    // What the settings hold; values it cannot read (an unknown API, a device ID out of range, a
    // mapping with a bad field or an unknown command) are left at their defaults or skipped.
    static MidiSettings load(QSettings& settings);
    void save(QSettings& settings) const;

    friend bool operator==(const MidiSettings&, const MidiSettings&) = default;
};

} // namespace quorvel::remote
