/*
 * Reads a MIDI Show Control message into its fields and turns those into a playback command. The
 * steps are separate: command() does not look at the device ID, so a caller has to ask
 * isAddressedTo() between parse() and command(). Nothing is kept between calls.
 */
#include "MidiShowControl.h"

namespace quorvel::remote {

namespace {

constexpr unsigned char sysExStart = 0xF0;
constexpr unsigned char sysExEnd = 0xF7;
constexpr unsigned char universalRealTime = 0x7F;
constexpr unsigned char showControlSubID = 0x02;

// A cue number as a playlist position: digits, then optionally '.' and zeros only. Nine digits
// at most, so that it fits an int.
std::optional<int> wholeCueNumber(const QByteArray& text)
{
    const qsizetype dot = text.indexOf('.');
    const QByteArray whole = dot < 0 ? text : text.left(dot);
    const QByteArray fraction = dot < 0 ? QByteArray() : text.mid(dot + 1);
    if (whole.isEmpty() || whole.size() > 9)
        return std::nullopt;
    // A second dot is refused here as well: "5.00" gives 5, while "5.5" and "5.0.0" give none.
    for (char c : fraction) {
        if (c != '0')
            return std::nullopt;
    }
    bool ok = false;
    const int number = whole.toInt(&ok);
    if (!ok || number < 1)
        return std::nullopt;
    return number;
}

PlaybackCommand withCue(PlaybackCommand::Kind kind, int cueNumber, PlaybackCommandSource source)
{
    PlaybackCommand command = PlaybackCommand::of(kind, source);
    command.cueNumber = cueNumber;
    return command;
}

} // namespace

std::optional<MidiShowControlMessage> MidiShowControl::parse(const QByteArray& bytes)
{
    // Seven bytes are the shortest message: F0 7F, device ID, 02, format, command, F7. The size is
    // tested first because the fixed positions read here and below depend on it.
    if (bytes.size() < 7 || static_cast<unsigned char>(bytes.front()) != sysExStart
        || static_cast<unsigned char>(bytes.back()) != sysExEnd
        || static_cast<unsigned char>(bytes.at(1)) != universalRealTime
        || static_cast<unsigned char>(bytes.at(3)) != showControlSubID)
        return std::nullopt;
    // Drops F0 7F in front and F7 at the end. A seven-byte message leaves four bytes, device ID to
    // command, and so no cue data.
    const QByteArray body = bytes.mid(2, bytes.size() - 3);
    for (char c : body) {
        if (static_cast<unsigned char>(c) > 0x7F) // a status byte inside the message
            return std::nullopt;
    }
    MidiShowControlMessage message;
    // The loop above has limited these bytes to 0x7F, so they stay positive even where char is
    // signed.
    message.deviceID = body.at(0);
    message.commandFormat = body.at(2);
    message.command = body.at(3);
    // The cue number runs to the first 00 (which starts the cue list) or to the end.
    const QByteArray data = body.mid(4);
    const qsizetype separator = data.indexOf('\0');
    message.cueNumber = separator < 0 ? data : data.left(separator);
    for (char c : message.cueNumber) {
        if (c != '.' && (c < '0' || c > '9'))
            return std::nullopt;
    }
    return message;
}

bool MidiShowControl::isAddressedTo(int target, int deviceID)
{
    // With our device ID in 0x00–0x6F, a group ID (0x70–0x7E) equals neither side, so group
    // messages are not taken.
    return target == allCall || target == deviceID;
}

std::optional<PlaybackCommand> MidiShowControl::command(const MidiShowControlMessage& message,
                                                        PlaybackCommandSource source)
{
    using Kind = PlaybackCommand::Kind;
    const bool hasCue = !message.cueNumber.isEmpty();
    const std::optional<int> cue = hasCue ? wholeCueNumber(message.cueNumber) : std::nullopt;
    // An unusable cue number voids the message whatever its command: STOP with cue 5.5 gives none,
    // although STOP with cue 5 pauses without using the number.
    if (hasCue && !cue)
        return std::nullopt;

    switch (message.command) {
    case go:
        return cue ? withCue(Kind::playCue, *cue, source) : PlaybackCommand::of(Kind::go, source);
    case stop:
        return PlaybackCommand::of(Kind::pause, source);
    case resume:
        return PlaybackCommand::of(Kind::resume, source);
    case load:
        if (!cue)
            return std::nullopt;
        return withCue(Kind::selectCue, *cue, source);
    case allOff:
        return PlaybackCommand::of(Kind::panic, source);
    case reset:
        return PlaybackCommand::fromAction(KeyboardShortcutActionID::stop, source);
    default:
        break;
    }
    return std::nullopt;
}

} // namespace quorvel::remote
