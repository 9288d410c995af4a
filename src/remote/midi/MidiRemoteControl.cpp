/*
 * Keeps one input port in step with the settings and passes its messages through the translator.
 * Commands go on to the core and learned mappings go out as a signal; releases and unrelated
 * messages end here.
 */
#include "MidiRemoteControl.h"

#include "PlaybackCommandCore.h"

namespace quorvel::remote {

MidiRemoteControl::MidiRemoteControl(PlaybackCommandCore& core, QObject* parent)
    : QObject(parent)
    , m_core(core)
{
}

void MidiRemoteControl::apply(const MidiSettings& settings)
{
    // Set before the early return, so they take effect even when the port is kept. This replaces
    // the whole list: a learned mapping that is not in the settings is lost here.
    m_translator.setMappings(settings.mappings);
    m_translator.setDeviceID(settings.deviceID);
    const bool wanted = settings.enabled && !settings.portName.isEmpty();
    if (m_port && wanted && m_port->api() == settings.api && m_port->portName() == settings.portName)
        return;
    const bool hadPort = m_port != nullptr;
    m_port.reset();
    if (!wanted) {
        if (hadPort)
            emit statusChanged(tr("MIDI 入力は使っていません"));
        return;
    }
    m_port = std::make_unique<MidiInputPort>(settings.api, settings.portName);
    // Both signals are connected before start(), so nothing sent while starting is missed. The
    // status from construction predates the connection and is emitted by hand.
    connect(m_port.get(), &MidiInputPort::messageReceived, this, &MidiRemoteControl::handle);
    connect(m_port.get(), &MidiInputPort::statusChanged, this,
            [this](MidiInputPort::Status, const QString& text) { emit statusChanged(text); });
    emit statusChanged(m_port->statusText());
    m_port->start();
}

void MidiRemoteControl::handle(const QByteArray& message)
{
    const QString sender = m_port ? m_port->portName() : QString();
    const MidiTranslation translation = m_translator.translate(message, sender);
    switch (translation.kind) {
    case MidiTranslation::Kind::command:
        m_core.submit(*translation.command);
        break;
    case MidiTranslation::Kind::learned:
        emit mappingLearned(*translation.mapping);
        break;
    case MidiTranslation::Kind::nothing:
    case MidiTranslation::Kind::release:
        break;
    }
}

} // namespace quorvel::remote
