#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// What happens at the end of a cue: stop, play the same cue again, or go on through the playlist.
// The raw values are the strings stored in the project's repeatMode.
enum class RepeatMode { off, one, all };

QString repeatModeRawValue(RepeatMode mode);
std::optional<RepeatMode> repeatModeFromRawValue(const QString& rawValue);
QList<RepeatMode> allRepeatModes();

} // namespace quorvel
