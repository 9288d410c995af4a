#pragma once

#include "KeyboardShortcutActionID.h"

#include <QString>

#include <optional>

namespace quorvel {

// Where a playback command came from. The window's flash, the remote command log and the GO
// guard tell the sources apart.
enum class PlaybackCommandSource {
    keyboard,
    menu,
    transportButton,
    pipe,
    osc,
    midi,
};

// One command for the player, whichever way it arrived. Keys, menus and the transport give one
// of the nine actions; show controllers also ask for the rest.
struct PlaybackCommand {
    enum class Kind {
        action,            // one of the nine playback actions, `action`
        go,                // start what comes next; never pauses a playing cue, never stops one without starting the next
        pause,             // pause what plays; nothing when nothing plays
        resume,            // resume what is paused; nothing otherwise
        panic,             // stop everything at once, without a fade
        selectNext,        // move the selection to the next cue without playing
        selectPrevious,    // move the selection to the previous cue without playing
        selectCue,         // select cue `cueNumber` (from 1) of the playlist
        playCue,           // select cue `cueNumber` (from 1) and start it
        playSelected,      // start (or resume) the selected cue
        fadeIn,            // fade play the selected cue over `value` seconds, or the project's fade in
        fadeOut,           // fade stop over `value` seconds, or the project's fade out
        crossfade,         // crossfade to the next cue over `value` seconds, or the project's crossfade
        setMasterLevel,    // set the master level to `value` dB
        changeMasterLevel, // move the master level by `value` dB
    };

    Kind kind = Kind::action;
    KeyboardShortcutActionID action = KeyboardShortcutActionID::togglePlayback;
    int cueNumber = 0;
    std::optional<double> value;
    PlaybackCommandSource source = PlaybackCommandSource::keyboard;
    // Who sent it, for the log: "udp 127.0.0.1:50123", a MIDI port's name; empty for local sources.
    QString sender;

    static PlaybackCommand fromAction(KeyboardShortcutActionID action, PlaybackCommandSource source);
    static PlaybackCommand of(Kind kind, PlaybackCommandSource source);

    friend bool operator==(const PlaybackCommand&, const PlaybackCommand&) = default;
};

namespace PlaybackCommands {
// A stable name for a command without its arguments (its action's raw value for `Kind::action`,
// else the kind: "go", "panic", ...), as mappings store it in the machine's settings.
QString name(const PlaybackCommand& command);
// The argument-free command with that name (from `source`), or none for a name it does not know.
std::optional<PlaybackCommand> fromName(const QString& name, PlaybackCommandSource source);
// The name with the command's arguments, as the remote command log shows it: "playCue 3",
// "fadeIn 2.5", "setMasterLevel -6", "go".
QString describe(const PlaybackCommand& command);
// The name of a source as the log shows it.
QString sourceName(PlaybackCommandSource source);
} // namespace PlaybackCommands

} // namespace quorvel
