/*
 * Computes storage paths from the audio folder and id on each call, so a changed audio folder
 * redirects them.
 */
#include "UndoState.h"

#include "FileSystem.h"
#include "Uuid.h"

namespace quorvel {

QString UndoState::undoStorageFolder(const QString& audioDirectory)
{
    return FileSystem::joined(FileSystem::parentPath(audioDirectory), storageFolderName);
}

QString UndoState::backupFolder() const
{
    return FileSystem::joined(undoStorageFolder(audioDirectory), uuidText(id));
}

} // namespace quorvel
