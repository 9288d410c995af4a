#include "ProjectPackageWriter.h"

#include "FileSystem.h"
#include "ProjectPackageChecks.h"
#include "ProjectPackageLayout.h"
#include "ProjectPersistence.h"

namespace quorvel::ProjectPackageWriter {

namespace {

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
            auto copied = FileSystem::copyFile(FileSystem::joined(*sourceAudioFolder, name), FileSystem::joined(audio, name));
            if (!copied)
                return StoreError(copied.error());
        }
    }
    auto bytes = ProjectPersistence::encode(project);
    if (!bytes)
        return StoreError(bytes.error());
    if (auto written = FileSystem::writeFileAtomically(ProjectPackageLayout::projectFile(prepared), bytes.value());
        !written)
        return StoreError(written.error());
    return {};
}

} // namespace

StoreResult writePackage(const CueProject& project, const std::optional<QString>& sourceAudioFolder,
                         const QString& destination)
{
    if (auto names = ProjectPackageChecks::checkReferencedNames(project); !names)
        return StoreError(names.error());

    const QString target = FileSystem::standardized(destination);
    const QString parent = FileSystem::parentPath(target);
    if (auto created = FileSystem::createDirectories(parent); !created)
        return StoreError(created.error());

    const QString prepared = FileSystem::joined(parent, ProjectPackageLayout::temporaryPackageName());
    StoreResult result = prepare(project, sourceAudioFolder, prepared);
    if (result)
        result = installPreparedPackage(prepared, target);
    if (!result)
        (void)FileSystem::removeItem(prepared);
    return result;
}

StoreResult installPreparedPackage(const QString& prepared, const QString& destination)
{
    if (!FileSystem::itemExists(destination)) {
        if (auto moved = FileSystem::moveItem(prepared, destination); !moved)
            return StoreError(moved.error());
        return {};
    }
    const QString backup = FileSystem::joined(FileSystem::parentPath(destination), ProjectPackageLayout::backupPackageName());
    if (auto swapped = FileSystem::moveItem(destination, backup); !swapped)
        return StoreError(swapped.error());
    if (auto moved = FileSystem::moveItem(prepared, destination); !moved) {
        (void)FileSystem::moveItem(backup, destination);
        return StoreError(moved.error());
    }
    (void)FileSystem::removeItem(backup);
    return {};
}

} // namespace quorvel::ProjectPackageWriter
