// Undo and redo of CueProjectStore: whole-project snapshots, and the audio files that move
// between "Audio" and the package's undo storage so that every step can be reversed.

#include "CueProjectStore.h"
#include "ProjectPackageChecks.h"
#include "Uuid.h"

namespace quorvel {

void CueProjectStore::registerUndo(const std::optional<QString>& coalescingKey)
{
    // Does nothing without an open project, or while transition puts a state in place. A change
    // that joins the newest step needs no snapshot either: that step already holds the project as
    // it was before the run began.
    if (!m_isProjectOpen || m_isPerformingUndo || m_undo.joinsNewestStep(coalescingKey))
        return;
    // Runs before the snapshot is taken, so that whatever it writes into m_project is part of the
    // step.
    synchronizeDocument();
    m_undo.record(UndoState{makeRandomUuid(), m_project, m_selectedCueID, m_audioDirectory}, coalescingKey);
    publishUndoAvailability();
}

void CueProjectStore::publishUndoAvailability()
{
    assignCanUndo(m_undo.canUndo());
    assignCanRedo(m_undo.canRedo());
}

void CueProjectStore::clearUndoHistory()
{
    m_undo.clear();
    publishUndoAvailability();
}

void CueProjectStore::stageAudioForUndo(const QString& fileName)
{
    // Staging goes into the step of the deletion itself, the newest one.
    const std::optional<QString> backupFolder = m_undo.newestBackupFolder();
    // Without a recorded step there is no folder to set the file aside in, and it stays where it
    // is.
    if (!backupFolder)
        return;
    if (!undoAudioStorage().setAside(fileName, *backupFolder))
        setLastError(QStringLiteral("元に戻す準備ができません"), QStringLiteral("音源ファイルの保存先を確認してください。"));
}

void CueProjectStore::bringBackAudioSetAside(const QString& fileName)
{
    if (!undoAudioStorage().bringBack(fileName))
        setLastError(QStringLiteral("音源を追加できません"), QStringLiteral("音源ファイルの保存先を確認してください。"));
}

// Serves undo and redo alike: it puts the target in place and returns the state it replaced, which
// the caller stores as the step in the opposite direction.
Expected<UndoState, StoreError> CueProjectStore::transition(const UndoState& target)
{
    synchronizeActivePlaylist();
    const UndoState reverse{makeRandomUuid(), m_project, m_selectedCueID, m_audioDirectory};
    // The files move before the project changes. If the exchange fails, the function returns
    // before the target is assigned, so the project does not start to name files that could not be
    // brought back.
    if (auto moved = undoAudioStorage().exchange(ProjectPackageChecks::referencedFileNames(reverse.project),
                                                 ProjectPackageChecks::referencedFileNames(target.project),
                                                 target.backupFolder(), reverse.backupFolder());
        !moved)
        return moved.error();

    // Keeps registerUndo from recording the assignments below as new steps.
    m_isPerformingUndo = true;
    assignProject(target.project);
    assignSelectedCueID(target.selectedCueID);
    writeSelectionIntoDocument();
    m_isPerformingUndo = false;
    recomputeUnsavedState();
    return reverse;
}

StoreResult CueProjectStore::undoLastChange()
{
    const std::optional<UndoState> target = m_undo.nextUndo();
    // Having nothing to undo counts as success, not as an error.
    if (!m_isProjectOpen || !target)
        return {};
    auto reverse = transition(*target);
    if (!reverse)
        return reverse.error();
    // The history moves on only after the transition has succeeded; on an error the return above
    // skips this.
    m_undo.completeUndo(std::move(reverse).value());
    publishUndoAvailability();
    incrementLoadRevision();
    return {};
}

StoreResult CueProjectStore::redoLastChange()
{
    const std::optional<UndoState> target = m_undo.nextRedo();
    if (!m_isProjectOpen || !target)
        return {};
    // The mirror of undoLastChange: the state replaced here becomes the step that undoes the redo.
    auto reverse = transition(*target);
    if (!reverse)
        return reverse.error();
    m_undo.completeRedo(std::move(reverse).value());
    publishUndoAvailability();
    incrementLoadRevision();
    return {};
}

} // namespace quorvel
