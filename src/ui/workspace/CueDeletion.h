#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {
class AudioPlaybackController;
class CueProjectStore;
} // namespace quorvel

namespace quorvel::ui {

// Deleting the selected cue from the cue list: never the cue that is sounding; a cue that is only
// loaded (paused, or stopped in place) is unloaded first.
namespace CueDeletion {

bool canDeleteCue(const std::optional<QUuid>& selectedCueID, const std::optional<QUuid>& currentCueID,
                  bool isPlaying);
// The delete button's help text.
QString helpText(const std::optional<QUuid>& selectedCueID, const std::optional<QUuid>& currentCueID,
                 bool isPlaying);
void deleteSelectedCue(CueProjectStore& store, AudioPlaybackController& player);

} // namespace CueDeletion

} // namespace quorvel::ui
