#pragma once

#include <QString>

namespace quorvel {

// What became of a command.
enum class PlaybackCommandOutcome {
    performed,
    ignoredByGoGuard, // a second GO too soon after the last one
    refused,          // the command cannot be carried out now (no project, no such cue, ...)
};

namespace PlaybackCommands {
// "performed", "ignoredByGoGuard", "refused": as the log writes it.
QString outcomeName(PlaybackCommandOutcome outcome);
} // namespace PlaybackCommands

} // namespace quorvel
