#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The nine playback actions that can be bound to keys, in their fixed order.
enum class KeyboardShortcutActionID {
    togglePlayback,
    stop,
    cueAndStop,
    cueAndPlay,
    nextCueAndPlay,
    nextCueAndStop,
    fadePlay,
    crossfade,
    fadeStop,
};

namespace KeyboardShortcutActions {
// Every action in the order in which actions are listed and scanned.
const QList<KeyboardShortcutActionID>& allCases();
// The raw value (also the id): the case name.
QString rawValue(KeyboardShortcutActionID action);
// The Japanese title shown to the user.
QString title(KeyboardShortcutActionID action);
// The action whose raw value is exactly `rawValue` (case-sensitive), or none.
std::optional<KeyboardShortcutActionID> fromRawValue(const QString& rawValue);
} // namespace KeyboardShortcutActions

} // namespace quorvel
