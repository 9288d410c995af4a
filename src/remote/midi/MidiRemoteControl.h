#pragma once

#include "MidiInputPort.h"
#include "MidiSettings.h"
#include "MidiTranslator.h"

#include <QObject>

#include <memory>

namespace quorvel {
class PlaybackCommandCore;
}

namespace quorvel::remote {

// MIDI input firing the player: messages from the input port are translated by the mappings and
// MIDI Show Control and handed to the command core (source MIDI, sender the port's name). The
// settings can change while it runs. Main thread only; the core must outlive it.
class MidiRemoteControl : public QObject {
    Q_OBJECT

public:
    explicit MidiRemoteControl(PlaybackCommandCore& core, QObject* parent = nullptr);

    // Takes the settings: mappings and device ID at once; an input port (connected when it is
    // there, looked for from then on) while they are enabled and name one, none otherwise. The
    // port stays connected when its API and name are unchanged.
    void apply(const MidiSettings& settings);

    // The input port, or none while MIDI is off.
    MidiInputPort* port() const { return m_port.get(); }
    MidiTranslator& translator() { return m_translator; }

signals:
    // The port's state for the operator, also when the port is dropped (MIDI turned off).
    void statusChanged(const QString& text);
    // Learn mode took a message: `mapping` is in the translator's mappings now.
    void mappingLearned(const quorvel::remote::MidiMapping& mapping);

private:
    void handle(const QByteArray& message);

    PlaybackCommandCore& m_core;
    std::unique_ptr<MidiInputPort> m_port;
    MidiTranslator m_translator;
};

} // namespace quorvel::remote
