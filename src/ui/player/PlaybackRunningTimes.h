#pragma once

#include "Cue.h"
#include "PlayerReading.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel::ui {

// The three running times of the player header, in seconds, worked out from the displayed cue,
// the current list and what the player reports.
namespace PlaybackRunningTimes {

// How far the displayed cue has played: 0 unless it is the loaded cue.
double elapsedTime(const std::optional<Cue>& displayed, const PlayerReading& player);
// What is left of the displayed cue: of the loaded one from the player, else its whole played
// section.
double remainingTime(const std::optional<Cue>& displayed, const PlayerReading& player);
// What is left of the list from the loaded cue (or, with none, the selected one) to its end; the
// whole list when neither is in it.
double playlistRemainingTime(const QList<Cue>& cues, const std::optional<QUuid>& selectedCueID,
                             const PlayerReading& player);

// "hh:mm:ss" of whole seconds, hours not limited; negative and non-finite times show 00:00:00.
QString valueText(double seconds);

} // namespace PlaybackRunningTimes

} // namespace quorvel::ui
