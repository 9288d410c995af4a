/*
 * Relocates, duplicates and looks up audio files on disk, keeping a waveform cache with its file.
 * The audio file goes first and its error ends the call; only then is the cache tried, with its
 * result dropped. Both cache paths are derived from the audio paths, so a cache takes on the
 * destination's name. The lookup is a separate recursive walk that only reads folders.
 */
#include "AudioFileMoves.h"

#include "FileSystem.h"
#include "ProjectPackageLayout.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel::AudioFileMoves {

Expected<void, FileError> moveWithCache(const QString& name, const QString& sourceFolder,
                                        const QString& destinationFolder)
{
    if (auto created = FileSystem::createDirectories(destinationFolder); !created)
        return created;
    const QString source = FileSystem::joined(sourceFolder, name);
    const QString destination = FileSystem::joined(destinationFolder, name);
    // The old item is cleared so that the move meets a free path. If clearing fails, the source is
    // still in its place.
    if (FileSystem::itemExists(destination)) {
        if (auto removed = FileSystem::removeItem(destination); !removed)
            return removed;
    }
    if (auto moved = FileSystem::moveItem(source, destination); !moved)
        return moved;

    const QString sourceCache = ProjectPackageLayout::waveformCache(source);
    if (FileSystem::itemExists(sourceCache)) {
        const QString destinationCache = ProjectPackageLayout::waveformCache(destination);
        (void)FileSystem::removeItem(destinationCache);
        (void)FileSystem::moveItem(sourceCache, destinationCache);
    }
    return {};
}

Expected<void, FileError> copyWithCache(const QString& sourceFile, const QString& destinationFolder,
                                        const QString& name)
{
    const QString destination = FileSystem::joined(destinationFolder, name);
    if (auto copied = FileSystem::copyFile(sourceFile, destination); !copied)
        return copied;
    const QString sourceCache = ProjectPackageLayout::waveformCache(sourceFile);
    if (FileSystem::isRegularFile(sourceCache)) {
        const QString destinationCache = ProjectPackageLayout::waveformCache(destination);
        (void)FileSystem::removeItem(destinationCache);
        (void)FileSystem::copyFile(sourceCache, destinationCache);
    }
    return {};
}

std::optional<QString> findFileNamed(const QString& folder, const QString& name)
{
    if (!FileSystem::isRealDirectory(folder))
        return std::nullopt;
    // Hidden entries are left out by the default filter.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    // Depth first: a folder is searched when its turn in name order comes. With a folder "a"
    // holding kick.wav beside a kick.wav, the one inside "a" is returned.
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.fileName() == name && FileSystem::isRegularFile(path))
            return path;
        // A folder whose own name matches is no hit, but it is searched like the others.
        if (FileSystem::isRealDirectory(path)) {
            if (auto found = findFileNamed(path, name))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace quorvel::AudioFileMoves
