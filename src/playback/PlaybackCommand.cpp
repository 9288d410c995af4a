/*
 * Turns commands into names and names back into commands, and writes the texts the log shows. One
 * table serves both directions for every kind but `action`, whose names come from
 * KeyboardShortcutActions. Arguments are not part of a name: describe adds them, and fromName
 * leaves them at their defaults.
 */
#include "PlaybackCommand.h"

#include "PlaybackCommandOutcome.h"

#include <array>
#include <utility>

namespace quorvel {

namespace {

using Kind = PlaybackCommand::Kind;

// Mappings store these strings, so a changed one is no longer found by fromName. A new kind needs
// a row here and a larger array size; without the row its name is empty. The text for `crossfade`
// differs from its enumerator.
constexpr std::array<std::pair<Kind, const char*>, 14> kindNames{{
    {Kind::go, "go"},
    {Kind::pause, "pause"},
    {Kind::resume, "resume"},
    {Kind::panic, "panic"},
    {Kind::selectNext, "selectNext"},
    {Kind::selectPrevious, "selectPrevious"},
    {Kind::selectCue, "selectCue"},
    {Kind::playCue, "playCue"},
    {Kind::playSelected, "playSelected"},
    {Kind::fadeIn, "fadeIn"},
    {Kind::fadeOut, "fadeOut"},
    {Kind::crossfade, "crossfadeTo"},
    {Kind::setMasterLevel, "setMasterLevel"},
    {Kind::changeMasterLevel, "changeMasterLevel"},
}};

} // namespace

PlaybackCommand PlaybackCommand::fromAction(KeyboardShortcutActionID action, PlaybackCommandSource source)
{
    PlaybackCommand command;
    command.kind = Kind::action;
    command.action = action;
    command.source = source;
    return command;
}

// `cueNumber` stays 0 and `value` empty, so a caller whose kind needs them fills them in
// afterwards.
PlaybackCommand PlaybackCommand::of(Kind kind, PlaybackCommandSource source)
{
    PlaybackCommand command;
    command.kind = kind;
    command.source = source;
    return command;
}

QString PlaybackCommands::name(const PlaybackCommand& command)
{
    if (command.kind == Kind::action)
        return KeyboardShortcutActions::rawValue(command.action);
    for (const auto& [kind, name] : kindNames) {
        if (kind == command.kind)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<PlaybackCommand> PlaybackCommands::fromName(const QString& name, PlaybackCommandSource source)
{
    // Actions are tried first: a name known both here and in the table gives the action.
    if (const std::optional<KeyboardShortcutActionID> action = KeyboardShortcutActions::fromRawValue(name))
        return PlaybackCommand::fromAction(*action, source);
    for (const auto& [kind, kindName] : kindNames) {
        if (name == QLatin1String(kindName))
            return PlaybackCommand::of(kind, source);
    }
    return std::nullopt;
}

QString PlaybackCommands::describe(const PlaybackCommand& command)
{
    QString text = name(command);
    if (command.kind == Kind::selectCue || command.kind == Kind::playCue)
        text += QLatin1Char(' ') + QString::number(command.cueNumber);
    // QString::number keeps up to six significant digits and drops trailing zeros, so a fade of
    // 2.50 reads "fadeIn 2.5".
    if (command.value)
        text += QLatin1Char(' ') + QString::number(*command.value);
    return text;
}

QString PlaybackCommands::outcomeName(PlaybackCommandOutcome outcome)
{
    // Without a default branch, a compiler that checks enum switches can point out an outcome
    // added later but not named here.
    switch (outcome) {
    case PlaybackCommandOutcome::performed:
        return QStringLiteral("performed");
    case PlaybackCommandOutcome::ignoredByGoGuard:
        return QStringLiteral("ignoredByGoGuard");
    case PlaybackCommandOutcome::refused:
        return QStringLiteral("refused");
    }
    return {};
}

QString PlaybackCommands::sourceName(PlaybackCommandSource source)
{
    switch (source) {
    case PlaybackCommandSource::keyboard:
        return QStringLiteral("key");
    case PlaybackCommandSource::menu:
        return QStringLiteral("menu");
    case PlaybackCommandSource::transportButton:
        return QStringLiteral("button");
    case PlaybackCommandSource::pipe:
        return QStringLiteral("pipe");
    case PlaybackCommandSource::osc:
        return QStringLiteral("OSC");
    case PlaybackCommandSource::midi:
        return QStringLiteral("MIDI");
    }
    return {};
}

} // namespace quorvel
