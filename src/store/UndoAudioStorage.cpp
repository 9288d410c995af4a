/*
 * Moves and copies audio files between a package's audio folder and the undo storage beside it.
 * Going between two states moves files, so the caller must name the exact backup folders. Bringing
 * back a single file or the saved project instead looks files up by name under the storage folder
 * and copies them, which leaves the stored file to its step. The path of the audio folder is the
 * only state, so each result depends on what the disk holds at the time of the call.
 */
#include "UndoAudioStorage.h"

#include "AudioFileMoves.h"
#include "FileSystem.h"
#include "ProjectPackageChecks.h"
#include "ProjectPackageLayout.h"
#include "UndoState.h"

#include <QStringList>

#include <algorithm>

namespace quorvel {

namespace {

QStringList sortedNames(const QSet<QString>& names)
{
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

UndoAudioStorage::UndoAudioStorage(QString audioDirectory)
    : m_audioDirectory(std::move(audioDirectory))
{
}

QString UndoAudioStorage::folder() const
{
    return UndoState::undoStorageFolder(m_audioDirectory);
}

void UndoAudioStorage::removeAll() const
{
    (void)FileSystem::removeItem(folder());
}

Expected<void, FileError> UndoAudioStorage::setAside(const QString& fileName, const QString& backupFolder) const
{
    if (!FileSystem::itemExists(FileSystem::joined(m_audioDirectory, fileName)))
        return {};
    return AudioFileMoves::moveWithCache(fileName, m_audioDirectory, backupFolder);
}

Expected<void, FileError> UndoAudioStorage::bringBack(const QString& fileName) const
{
    // The name is checked before it is joined into a path that gets written, and a file already in
    // place is not overwritten. Both cases count as success, as does a file that undo storage does
    // not hold.
    if (!ProjectPackageChecks::isSafeAudioFileName(fileName)
        || FileSystem::itemExists(FileSystem::joined(m_audioDirectory, fileName)))
        return {};
    const std::optional<QString> found = AudioFileMoves::findFileNamed(folder(), fileName);
    if (!found)
        return {};
    return AudioFileMoves::copyWithCache(*found, m_audioDirectory, fileName);
}

StoreResult UndoAudioStorage::exchange(const QSet<QString>& current, const QSet<QString>& wanted,
                                                      const QString& wantedBackup,
                                                      const QString& reverseBackup) const
{
    // A name is listed only after its move succeeded, so a rollback touches just what this call
    // moved and not files that were already in place.
    QStringList restored;
    QStringList setAside;
    // Reverses the two loops in the opposite order, newest move first. The reverse folder can go
    // only after the moves back, because until then it holds the files set aside.
    auto rollBack = [&](StoreError error) -> StoreResult {
        for (auto it = setAside.crbegin(); it != setAside.crend(); ++it)
            (void)AudioFileMoves::moveWithCache(*it, reverseBackup, m_audioDirectory);
        for (auto it = restored.crbegin(); it != restored.crend(); ++it)
            (void)AudioFileMoves::moveWithCache(*it, m_audioDirectory, wantedBackup);
        (void)FileSystem::removeItem(reverseBackup);
        return error;
    };

    // Sorted so that a step moves its files in a repeatable order.
    for (const QString& name : sortedNames(wanted)) {
        // With current {a, b} and wanted {b, c}, this loop skips b and brings c in, and the next
        // loop skips b and sets a aside.
        if (current.contains(name) || FileSystem::itemExists(FileSystem::joined(m_audioDirectory, name)))
            continue;
        if (!FileSystem::itemExists(FileSystem::joined(wantedBackup, name)))
            return rollBack(ProjectPackageError::missingAudio({name}));
        if (auto moved = AudioFileMoves::moveWithCache(name, wantedBackup, m_audioDirectory); !moved)
            return rollBack(moved.error());
        restored.append(name);
    }
    for (const QString& name : sortedNames(current)) {
        if (wanted.contains(name))
            continue;
        // Checked before the move so that an absent file is reported as missing audio rather than
        // as a file system error.
        if (!FileSystem::itemExists(FileSystem::joined(m_audioDirectory, name)))
            return rollBack(ProjectPackageError::missingAudio({name}));
        if (auto moved = AudioFileMoves::moveWithCache(name, m_audioDirectory, reverseBackup); !moved)
            return rollBack(moved.error());
        setAside.append(name);
    }
    return {};
}

StoreResult UndoAudioStorage::restoreSaved(const CueProject& saved, const CueProject& current) const
{
    const QSet<QString> savedNames = ProjectPackageChecks::referencedFileNames(saved);
    for (const QString& name : sortedNames(savedNames)) {
        if (FileSystem::itemExists(FileSystem::joined(m_audioDirectory, name)))
            continue;
        const std::optional<QString> found = AudioFileMoves::findFileNamed(folder(), name);
        if (!found)
            return StoreError(ProjectPackageError::missingAudio({name}));
        if (auto copied = AudioFileMoves::copyWithCache(*found, m_audioDirectory, name); !copied)
            return StoreError(copied.error());
    }
    // Reached only once each saved file was found in place or copied back, so a failure above
    // deletes nothing. Names shared with the saved project stay, and an unsafe name is not used to
    // build a path for deletion.
    for (const QString& name : ProjectPackageChecks::referencedFileNames(current)) {
        if (!savedNames.contains(name) && ProjectPackageChecks::isSafeAudioFileName(name))
            remove(name);
    }
    return {};
}

StoreResult UndoAudioStorage::restore(const QMap<QString, QString>& restorable) const
{
    QStringList copied;
    for (auto it = restorable.cbegin(); it != restorable.cend(); ++it) {
        if (auto result = AudioFileMoves::copyWithCache(it.value(), m_audioDirectory, it.key()); !result) {
            for (const QString& name : std::as_const(copied))
                remove(name);
            return StoreError(result.error());
        }
        // Added after the copy succeeded: if the third file fails, the first two are removed.
        copied.append(it.key());
    }
    return {};
}

void UndoAudioStorage::remove(const QString& fileName) const
{
    // The cache path derives from the audio file's path. Both removals are best effort, and
    // callers get no word of a failure.
    const QString file = FileSystem::joined(m_audioDirectory, fileName);
    (void)FileSystem::removeItem(file);
    (void)FileSystem::removeItem(ProjectPackageLayout::waveformCache(file));
}

} // namespace quorvel
