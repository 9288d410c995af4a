/*
 * Reads a drop's data and turns it into one decision, which the caller carries out. URLs are
 * looked at before text, and the kind stays refuse until something usable is found.
 */
#include "CueListDrop.h"

#include "Uuid.h"

#include <QMimeData>
#include <QUrl>

namespace quorvel::ui {

QStringList CueListDrop::localFiles(const QMimeData& data)
{
    QStringList files;
    if (!data.hasUrls())
        return files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

std::optional<QUuid> CueListDrop::droppedCueID(const QMimeData& data)
{
    if (!data.hasText())
        return std::nullopt;
    // Several dragged items arrive as lines; the first is the one that counts.
    const QString first = data.text().section(QLatin1Char('\n'), 0, 0).trimmed();
    return parseUuidText(first);
}

CueListDrop CueListDrop::decide(const QMimeData& data, const std::optional<QUuid>& targetID, double yInRow)
{
    CueListDrop drop;
    if (data.hasUrls()) {
        drop.files = localFiles(data);
        // A drop holding only web links ends here as refused; its text is not tried as a cue id.
        drop.kind = drop.files.isEmpty() ? Kind::refuse : Kind::importFiles;
        return drop;
    }
    const std::optional<QUuid> id = droppedCueID(data);
    if (!id)
        return drop;
    drop.cueID = *id;
    if (targetID) {
        drop.kind = Kind::moveCue;
        drop.targetID = *targetID;
        // With the half at 26, a drop at 25.9 goes before the target and one at exactly 26 after
        // it.
        drop.placeAfter = yInRow >= lowerHalfStart;
    } else {
        drop.kind = Kind::moveToEnd;
    }
    return drop;
}

} // namespace quorvel::ui
