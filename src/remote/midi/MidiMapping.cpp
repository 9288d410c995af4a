/*
 * Translates message kinds to and from their stored names, and decides whether a mapping answers a
 * message, shares a trigger with another or may be kept. Validity rests on the player's own
 * command table: a name must resolve there to a command that needs no argument.
 */
#include "MidiMapping.h"

#include "PlaybackCommand.h"

namespace quorvel::remote {

QString MidiMessageTypes::name(MidiMessageType type)
{
    switch (type) {
    case MidiMessageType::note:
        return QStringLiteral("note");
    case MidiMessageType::controlChange:
        return QStringLiteral("cc");
    case MidiMessageType::programChange:
        return QStringLiteral("program");
    }
    return {};
}

std::optional<MidiMessageType> MidiMessageTypes::fromName(const QString& name)
{
    // Searching through name() keeps both directions in agreement. A new message kind has to join
    // this list too, or its stored name would not read back.
    for (MidiMessageType type : {MidiMessageType::note, MidiMessageType::controlChange, MidiMessageType::programChange}) {
        if (MidiMessageTypes::name(type) == name)
            return type;
    }
    return std::nullopt;
}

bool MidiMapping::matches(int messageChannel, MidiMessageType messageType, int messageNumber) const
{
    return (!channel || *channel == messageChannel) && type == messageType && number == messageNumber;
}

bool MidiMapping::sameTrigger(const MidiMapping& other) const
{
    // The channels are compared as optionals, so "any channel" and channel 1 are different
    // triggers, although matches() accepts a channel 1 message for both.
    return channel == other.channel && type == other.type && number == other.number;
}

bool MidiMapping::isValid() const
{
    return (!channel || (*channel >= 1 && *channel <= 16)) && number >= 0 && number <= 127
        && isMappableCommand(command);
}

bool MidiMapping::isMappableCommand(const QString& name)
{
    using Kind = PlaybackCommand::Kind;
    const std::optional<PlaybackCommand> command = PlaybackCommands::fromName(name, PlaybackCommandSource::midi);
    if (!command)
        return false;
    // A trigger carries no cue number or level, so commands that need one cannot be mapped.
    switch (command->kind) {
    case Kind::selectCue:
    case Kind::playCue:
    case Kind::setMasterLevel:
    case Kind::changeMasterLevel:
        return false;
    default:
        break;
    }
    return true;
}

} // namespace quorvel::remote
