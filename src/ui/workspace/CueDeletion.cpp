/*
 * Derives the delete button's state and help text purely from the ids and the playing flag passed
 * in.
 */
#include "CueDeletion.h"

namespace quorvel::ui::CueDeletion {

bool canDeleteCue(const std::optional<QUuid>& selectedCueID, const std::optional<QUuid>& currentCueID,
                  bool isPlaying)
{
    if (!selectedCueID)
        return false;
    // A current cue that isn't playing can be deleted too, so the ids are compared only below.
    if (!isPlaying)
        return true;
    return selectedCueID != currentCueID;
}

QString helpText(const std::optional<QUuid>& selectedCueID, const std::optional<QUuid>& currentCueID,
                 bool isPlaying)
{
    return isPlaying && selectedCueID == currentCueID ? QStringLiteral("再生中の音源は停止してから削除してください")
                                                      : QStringLiteral("選択中の音源を削除");
}

} // namespace quorvel::ui::CueDeletion
