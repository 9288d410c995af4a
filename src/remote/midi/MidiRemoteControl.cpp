#include "MidiRemoteControl.h"

#include "PlaybackCommandCore.h"

namespace quorvel::remote {

MidiRemoteControl::MidiRemoteControl(PlaybackCommandCore& core, const MidiSettings& settings, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_port(settings.api, settings.portName)
{
    m_translator.setMappings(settings.mappings);
    m_translator.setDeviceID(settings.deviceID);
    connect(&m_port, &MidiInputPort::messageReceived, this, &MidiRemoteControl::handle);
}

void MidiRemoteControl::handle(const QByteArray& message)
{
    const MidiTranslation translation = m_translator.translate(message, m_port.portName());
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
