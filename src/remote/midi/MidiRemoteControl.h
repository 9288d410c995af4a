#pragma once

#include "MidiInputPort.h"
#include "MidiSettings.h"
#include "MidiTranslator.h"

#include <QObject>

namespace quorvel {
class PlaybackCommandCore;
}

namespace quorvel::remote {

// MIDI input firing the player: messages from the input port are translated by the mappings and
// MIDI Show Control and handed to the command core (source MIDI, sender the port's name). Main
// thread only; the core must outlive it.
class MidiRemoteControl : public QObject {
    Q_OBJECT

public:
    MidiRemoteControl(PlaybackCommandCore& core, const MidiSettings& settings, QObject* parent = nullptr);

    // Connects to the port when it is there and keeps looking for it.
    void start() { m_port.start(); }

    MidiInputPort& port() { return m_port; }
    MidiTranslator& translator() { return m_translator; }

signals:
    // Learn mode took a message: `mapping` is in the translator's mappings now.
    void mappingLearned(const quorvel::remote::MidiMapping& mapping);

private:
    void handle(const QByteArray& message);

    PlaybackCommandCore& m_core;
    MidiInputPort m_port;
    MidiTranslator m_translator;
};

} // namespace quorvel::remote
