#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel::ui {

// Whether the cue list may delete the selected cue: never the cue that is sounding (the playback
// session deletes, and unloads a cue that is only loaded).
namespace CueDeletion {

bool canDeleteCue(const std::optional<QUuid>& selectedCueID, const std::optional<QUuid>& currentCueID,
                  bool isPlaying);
// The delete button's help text.
QString helpText(const std::optional<QUuid>& selectedCueID, const std::optional<QUuid>& currentCueID,
                 bool isPlaying);

} // namespace CueDeletion

} // namespace quorvel::ui
