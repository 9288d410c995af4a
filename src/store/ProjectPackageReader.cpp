/*
 * Loads a package into memory in stages, each of which ends the read with its own error. The
 * decoded project is repaired, its names are checked, and only then is the audio folder inspected.
 */
#include "ProjectPackageReader.h"

#include "AudioFileMoves.h"
#include "FileSystem.h"
#include "ProjectPackageChecks.h"
#include "ProjectPackageLayout.h"
#include "ProjectPersistence.h"
#include "UndoState.h"

namespace quorvel::ProjectPackageReader {

Expected<OpenedPackage, StoreError> read(const QString& packagePath)
{
    const QString package = FileSystem::standardized(packagePath);
    auto bytes = FileSystem::readFile(ProjectPackageLayout::projectFile(package));
    if (!bytes)
        return StoreError(bytes.error());
    auto decoded = ProjectPersistence::decode(bytes.value());
    if (!decoded)
        return toStoreError(decoded.error());

    // Repair goes first because it can replace the working copy, and with it the set of names that
    // the checks below look at.
    OpenedPackage opened{ProjectPackageChecks::repair(std::move(decoded).value()), {}};
    if (auto names = ProjectPackageChecks::checkReferencedNames(opened.project); !names)
        return StoreError(names.error());

    const QString audioFolder = ProjectPackageLayout::audioFolder(package);
    // Uses the report, not checkAudioStorage, because each missing name still gets a lookup in the
    // undo storage.
    auto report = ProjectPackageChecks::inspectAudioStorage(opened.project, audioFolder);
    if (!report)
        return StoreError(report.error());
    if (!report->invalid.isEmpty())
        return StoreError(ProjectPackageError::invalidAudioFiles(report->invalid));

    QStringList missing;
    const QString undoStorage = UndoState::undoStorageFolder(audioFolder);
    for (const QString& name : std::as_const(report->missing)) {
        if (auto found = AudioFileMoves::findFileNamed(undoStorage, name))
            opened.restorableAudio.insert(name, *found);
        else
            missing.append(name);
    }
    // Reached after every name was tried, so the error lists all that were found nowhere, still
    // sorted.
    if (!missing.isEmpty())
        return StoreError(ProjectPackageError::missingAudio(missing));
    return opened;
}

} // namespace quorvel::ProjectPackageReader
