#include "ProjectPackageWriter.h"

#include "FileSystem.h"
#include "ProjectPackageChecks.h"
#include "ProjectPackageLayout.h"
#include "ProjectPersistence.h"

namespace quorvel::ProjectPackageWriter {

namespace {

// The document of a package whose audio folder exists: the files in that folder (imported or
// brought back by undo since the last save) are on the disk before the document that names them,
// and the document's own entry before the write counts as done.
StoreResult writeDocument(const CueProject& project, const QString& projectFile, const QString& audioFolder)
{
    auto bytes = ProjectPersistence::encode(project);
    if (!bytes)
        return StoreError(bytes.error());
    if (auto synced = FileSystem::syncDirectory(audioFolder); !synced)
        return StoreError(synced.error());
    if (auto written = FileSystem::writeFileAtomically(projectFile, bytes.value()); !written)
        return StoreError(written.error());
    if (auto synced = FileSystem::syncDirectory(FileSystem::parentPath(projectFile)); !synced)
        return StoreError(synced.error());
    return {};
}

StoreResult prepare(const CueProject& project, const std::optional<QString>& sourceAudioFolder,
                    const QString& prepared)
{
    const QString audio = ProjectPackageLayout::audioFolder(prepared);
    if (auto created = FileSystem::createDirectories(audio); !created)
        return StoreError(created.error());
    if (sourceAudioFolder) {
        if (auto storage = ProjectPackageChecks::checkAudioStorage(project, *sourceAudioFolder, false); !storage)
            return StoreError(storage.error());
        for (const QString& name : ProjectPackageChecks::referencedFileNames(project)) {
            const QString copy = FileSystem::joined(audio, name);
            if (auto copied = FileSystem::copyFile(FileSystem::joined(*sourceAudioFolder, name), copy); !copied)
                return StoreError(copied.error());
            if (auto synced = FileSystem::syncFile(copy); !synced)
                return StoreError(synced.error());
        }
    }
    // The package is complete on the disk before it takes the place of anything.
    return writeDocument(project, ProjectPackageLayout::projectFile(prepared), audio);
}

} // namespace

StoreResult writePackage(const CueProject& project, const std::optional<QString>& sourceAudioFolder,
                         const QString& destination)
{
    if (auto names = ProjectPackageChecks::checkReferencedNames(project); !names)
        return StoreError(names.error());

    const QString target = FileSystem::standardized(destination);
    const QString parent = FileSystem::parentPath(target);
    if (auto created = FileSystem::createDirectoriesDurably(parent); !created)
        return StoreError(created.error());

    const QString prepared = FileSystem::joined(parent, ProjectPackageLayout::temporaryPackageName());
    StoreResult result = prepare(project, sourceAudioFolder, prepared);
    if (result)
        result = installPreparedPackage(prepared, target);
    if (!result)
        (void)FileSystem::removeItem(prepared);
    return result;
}

StoreResult saveProject(const CueProject& project, const QString& projectFile, const QString& audioFolder)
{
    if (auto created = FileSystem::createDirectoriesDurably(audioFolder); !created)
        return StoreError(created.error());
    return writeDocument(project, projectFile, audioFolder);
}

StoreResult installPreparedPackage(const QString& prepared, const QString& destination)
{
    const QString parent = FileSystem::parentPath(destination);
    std::optional<QString> backup;
    if (FileSystem::itemExists(destination)) {
        backup = FileSystem::joined(parent, ProjectPackageLayout::backupPackageName());
        if (auto swapped = FileSystem::moveItem(destination, *backup); !swapped)
            return StoreError(swapped.error());
    }
    auto putBackPrevious = [&] {
        if (backup)
            (void)FileSystem::moveItem(*backup, destination);
    };
    if (auto moved = FileSystem::moveItem(prepared, destination); !moved) {
        putBackPrevious();
        return StoreError(moved.error());
    }
    // Only once the new entries are on the disk may the previous package go, and may the write be
    // reported as done. Otherwise everything goes back as it was, so that the failure changes nothing.
    if (auto synced = FileSystem::syncDirectory(parent); !synced) {
        if (FileSystem::moveItem(destination, prepared))
            putBackPrevious();
        return StoreError(synced.error());
    }
    if (backup)
        (void)FileSystem::removeItem(*backup);
    return {};
}

} // namespace quorvel::ProjectPackageWriter
