// Undo and redo of CueProjectStore: whole-project snapshots, and the audio files that move
// between "Audio" and the package's undo storage so that every step can be reversed.

#include "AudioFileMoves.h"
#include "CueProjectStore.h"
#include "FileSystem.h"
#include "ProjectPackageChecks.h"
#include "ProjectPackageLayout.h"
#include "Uuid.h"

#include <QSet>

namespace quorvel {

void CueProjectStore::registerUndo(const std::optional<QString>& coalescingKey)
{
    if (!m_isProjectOpen || m_isPerformingUndo || m_undo.joinsNewestStep(coalescingKey))
        return;
    synchronizeActivePlaylist();
    if (m_project.selectedCueID != m_selectedCueID) {
        m_project.selectedCueID = m_selectedCueID;
        emit projectChanged();
    }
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

void CueProjectStore::removeStaleUndoStorage()
{
    (void)FileSystem::removeItem(UndoState::undoStorageFolder(m_audioDirectory));
}

void CueProjectStore::stageAudioForUndo(const QString& fileName)
{
    // Staging goes into the step of the deletion itself, the newest one.
    const std::optional<QString> backupFolder = m_undo.newestBackupFolder();
    if (!backupFolder || !FileSystem::itemExists(FileSystem::joined(m_audioDirectory, fileName)))
        return;
    if (!AudioFileMoves::moveWithCache(fileName, m_audioDirectory, *backupFolder))
        setLastError(QStringLiteral("元に戻す準備ができません"), QStringLiteral("音源ファイルの保存先を確認してください。"));
}

Expected<UndoState, StoreError> CueProjectStore::transition(const UndoState& target)
{
    synchronizeActivePlaylist();
    const CueProject currentProject = m_project;
    const std::optional<QUuid> currentSelection = m_selectedCueID;
    const UndoState reverse{makeRandomUuid(), currentProject, currentSelection, m_audioDirectory};

    const QSet<QString> current = ProjectPackageChecks::referencedFileNames(currentProject);
    const QSet<QString> wanted = ProjectPackageChecks::referencedFileNames(target.project);
    QStringList restored;
    QStringList setAside;

    auto rollBack = [&](StoreError error) -> Expected<UndoState, StoreError> {
        m_isPerformingUndo = true;
        assignProject(currentProject);
        assignSelectedCueID(currentSelection);
        m_isPerformingUndo = false;
        for (auto it = setAside.crbegin(); it != setAside.crend(); ++it)
            (void)AudioFileMoves::moveWithCache(*it, reverse.backupFolder(), m_audioDirectory);
        for (auto it = restored.crbegin(); it != restored.crend(); ++it)
            (void)AudioFileMoves::moveWithCache(*it, m_audioDirectory, target.backupFolder());
        (void)FileSystem::removeItem(reverse.backupFolder());
        return error;
    };

    // Sorted so that a step moves its files in a repeatable order.
    QStringList toRestore(wanted.cbegin(), wanted.cend());
    std::sort(toRestore.begin(), toRestore.end());
    for (const QString& name : std::as_const(toRestore)) {
        if (current.contains(name) || FileSystem::itemExists(FileSystem::joined(m_audioDirectory, name)))
            continue;
        if (!FileSystem::itemExists(FileSystem::joined(target.backupFolder(), name)))
            return rollBack(ProjectPackageError::missingAudio({name}));
        if (auto moved = AudioFileMoves::moveWithCache(name, target.backupFolder(), m_audioDirectory); !moved)
            return rollBack(moved.error());
        restored.append(name);
    }

    QStringList toSetAside(current.cbegin(), current.cend());
    std::sort(toSetAside.begin(), toSetAside.end());
    for (const QString& name : std::as_const(toSetAside)) {
        if (wanted.contains(name))
            continue;
        if (!FileSystem::itemExists(FileSystem::joined(m_audioDirectory, name)))
            return rollBack(ProjectPackageError::missingAudio({name}));
        if (auto moved = AudioFileMoves::moveWithCache(name, m_audioDirectory, reverse.backupFolder()); !moved)
            return rollBack(moved.error());
        setAside.append(name);
    }

    m_isPerformingUndo = true;
    assignProject(target.project);
    assignSelectedCueID(target.selectedCueID);
    if (m_project.selectedCueID != m_selectedCueID) {
        m_project.selectedCueID = m_selectedCueID;
        emit projectChanged();
    }
    m_isPerformingUndo = false;
    recomputeUnsavedState();
    return reverse;
}

StoreResult CueProjectStore::undoLastChange()
{
    const std::optional<UndoState> target = m_undo.nextUndo();
    if (!m_isProjectOpen || !target)
        return {};
    auto reverse = transition(*target);
    if (!reverse)
        return reverse.error();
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
    auto reverse = transition(*target);
    if (!reverse)
        return reverse.error();
    m_undo.completeRedo(std::move(reverse).value());
    publishUndoAvailability();
    incrementLoadRevision();
    return {};
}

StoreResult CueProjectStore::restoreSavedAudioStorage()
{
    if (!m_savedProjectSnapshot)
        return {};
    const QString undoStorage = UndoState::undoStorageFolder(m_audioDirectory);
    const QSet<QString> saved = ProjectPackageChecks::referencedFileNames(*m_savedProjectSnapshot);
    QStringList names(saved.cbegin(), saved.cend());
    std::sort(names.begin(), names.end());
    for (const QString& name : std::as_const(names)) {
        if (FileSystem::itemExists(FileSystem::joined(m_audioDirectory, name)))
            continue;
        const std::optional<QString> found = AudioFileMoves::findFileNamed(undoStorage, name);
        if (!found)
            return StoreError(ProjectPackageError::missingAudio({name}));
        if (auto copied = AudioFileMoves::copyWithCache(*found, m_audioDirectory, name); !copied)
            return StoreError(copied.error());
    }

    synchronizeActivePlaylist();
    for (const QString& name : ProjectPackageChecks::referencedFileNames(m_project)) {
        if (saved.contains(name) || !ProjectPackageChecks::isSafeAudioFileName(name))
            continue;
        const QString file = FileSystem::joined(m_audioDirectory, name);
        (void)FileSystem::removeItem(file);
        (void)FileSystem::removeItem(ProjectPackageLayout::waveformCache(file));
    }
    return {};
}

StoreResult CueProjectStore::restoreAudioFromUndoStorage(const QMap<QString, QString>& restorable,
                                                         const QString& audioFolder)
{
    QStringList copied;
    for (auto it = restorable.cbegin(); it != restorable.cend(); ++it) {
        if (auto result = AudioFileMoves::copyWithCache(it.value(), audioFolder, it.key()); !result) {
            for (const QString& name : std::as_const(copied)) {
                const QString file = FileSystem::joined(audioFolder, name);
                (void)FileSystem::removeItem(file);
                (void)FileSystem::removeItem(ProjectPackageLayout::waveformCache(file));
            }
            return StoreError(result.error());
        }
        copied.append(it.key());
    }
    return {};
}

} // namespace quorvel
