/*
 * Works out what one raw MIDI message means. Show Control is tried first; anything else is read as
 * a channel message, which learn mode takes as a new trigger or the mappings are searched for. The
 * order of the mappings counts, since the search ends at the first usable match. translate()
 * changes the translator's state only when it learns a trigger.
 */
#include "MidiTranslator.h"

#include "MidiShowControl.h"

namespace quorvel::remote {

namespace {

constexpr int noteOff = 0x80;
constexpr int noteOn = 0x90;
constexpr int controlChange = 0xB0;
constexpr int programChange = 0xC0;
constexpr int controllerPressed = 64;

// A channel message that can be mapped, read from its bytes.
struct ChannelEvent {
    int channel = 1; // 1–16
    MidiMessageType type = MidiMessageType::note;
    int number = 0;
    bool isPress = true;
};

bool isDataByte(const QByteArray& message, qsizetype index)
{
    return index < message.size() && static_cast<unsigned char>(message.at(index)) <= 0x7F;
}

std::optional<ChannelEvent> channelEvent(const QByteArray& message)
{
    if (message.isEmpty())
        return std::nullopt;
    const int status = static_cast<unsigned char>(message.at(0));
    const int kind = status & 0xF0;
    // The low four bits count channels from 0: status 0x92 is a note on for channel 3.
    const int channel = (status & 0x0F) + 1;
    // A program change has one data byte, the other mappable kinds two. The exact size is
    // required, so C0 05 and 90 3C 40 pass, but not a message with bytes missing or added.
    const int size = kind == programChange ? 2 : 3;
    if (message.size() != size || !isDataByte(message, 1) || (size == 3 && !isDataByte(message, 2)))
        return std::nullopt;
    const int number = message.at(1);
    const int value = size == 3 ? message.at(2) : 0;
    switch (kind) {
    case noteOff:
        return ChannelEvent{channel, MidiMessageType::note, number, false};
    case noteOn:
        return ChannelEvent{channel, MidiMessageType::note, number, value > 0};
    case controlChange:
        return ChannelEvent{channel, MidiMessageType::controlChange, number, value >= controllerPressed};
    case programChange:
        return ChannelEvent{channel, MidiMessageType::programChange, number, true};
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

MidiTranslation MidiTranslator::translate(const QByteArray& message, const QString& sender)
{
    MidiTranslation translation;
    // Comes before the learn check, so Show Control commands still fire while a trigger is awaited
    // and are never learned themselves.
    if (const std::optional<MidiShowControlMessage> showControl = MidiShowControl::parse(message)) {
        if (!MidiShowControl::isAddressedTo(showControl->deviceID, m_deviceID))
            return translation;
        translation.command = MidiShowControl::command(*showControl, PlaybackCommandSource::midi);
        if (translation.command) {
            translation.kind = MidiTranslation::Kind::command;
            translation.command->sender = sender;
        }
        return translation;
    }

    const std::optional<ChannelEvent> event = channelEvent(message);
    if (!event)
        return translation;
    if (m_learning) {
        if (!event->isPress)
            return translation;
        const MidiMapping learned{event->channel, event->type, event->number, *m_learning};
        // The mapping already holds its own copy of the command name, so learn mode can end here.
        m_learning.reset();
        // Leaves one mapping per exact trigger. The new one goes to the end of the list, so other
        // mappings that match the same message come before it.
        m_mappings.removeIf([&](const MidiMapping& mapping) { return mapping.sameTrigger(learned); });
        m_mappings.append(learned);
        translation.kind = MidiTranslation::Kind::learned;
        translation.mapping = learned;
        return translation;
    }
    for (const MidiMapping& mapping : m_mappings) {
        if (!mapping.matches(event->channel, event->type, event->number))
            continue;
        // Checked before the command name is looked up, so a release is reported for the first
        // matching mapping even when its command is not known.
        if (!event->isPress) {
            translation.kind = MidiTranslation::Kind::release;
            translation.mapping = mapping;
            return translation;
        }
        translation.command = PlaybackCommands::fromName(mapping.command, PlaybackCommandSource::midi);
        if (!translation.command)
            continue; // a name this version does not know: the next mapping may still fire
        translation.kind = MidiTranslation::Kind::command;
        translation.command->sender = sender;
        translation.mapping = mapping;
        return translation;
    }
    return translation;
}

} // namespace quorvel::remote
