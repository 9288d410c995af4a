#pragma once

#include "CueProject.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// One snapshot of the undo or redo history: the whole project and selection as they were, and
// the audio folder at that time. Files set aside for it live in its backup folder.
struct UndoState {
    QUuid id;
    CueProject project;
    std::optional<QUuid> selectedCueID;
    QString audioDirectory;

    static inline const QString storageFolderName = QStringLiteral(".QuorvelPlayerUndo");

    // The package's undo storage: next to the audio folder.
    static QString undoStorageFolder(const QString& audioDirectory);
    // audioDirectory/../.QuorvelPlayerUndo/<id>
    QString backupFolder() const;
};

} // namespace quorvel
