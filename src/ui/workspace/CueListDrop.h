#pragma once

#include <QStringList>
#include <QUuid>

#include <optional>

class QMimeData;

namespace quorvel::ui {

// What a drop on the cue list does. Audio files from outside (local file locations) are
// imported; a cue's id dropped on a row moves that cue before the row, or after it when dropped
// on its lower half; a cue's id dropped below the last row moves it to the end. Anything else is
// refused.
struct CueListDrop {
    enum class Kind { refuse, importFiles, moveCue, moveToEnd };
    // The lower half of a row starts this far down (rows are 52 points high).
    static constexpr double lowerHalfStart = 26;

    Kind kind = Kind::refuse;
    QStringList files;
    QUuid cueID;
    QUuid targetID;
    bool placeAfter = false;

    // `targetID` is the cue of the row under the drop point (none below the last row) and
    // `yInRow` the drop point's distance from that row's top.
    static CueListDrop decide(const QMimeData& data, const std::optional<QUuid>& targetID, double yInRow);

    // The local files a drop carries, in order.
    static QStringList localFiles(const QMimeData& data);
    // The cue id a drop's text carries: its first item, as the id's exact text.
    static std::optional<QUuid> droppedCueID(const QMimeData& data);
};

} // namespace quorvel::ui
