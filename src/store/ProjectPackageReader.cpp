#include "ProjectPackageReader.h"

#include "FileSystem.h"
#include "ProjectPackageChecks.h"
#include "ProjectPackageLayout.h"
#include "ProjectPersistence.h"

namespace quorvel::ProjectPackageReader {

Expected<CueProject, StoreError> read(const QString& packagePath)
{
    const QString package = FileSystem::standardized(packagePath);
    auto bytes = FileSystem::readFile(ProjectPackageLayout::projectFile(package));
    if (!bytes)
        return StoreError(bytes.error());
    auto decoded = ProjectPersistence::decode(bytes.value());
    if (!decoded)
        return toStoreError(decoded.error());
    CueProject project = ProjectPackageChecks::repair(std::move(decoded).value());
    if (auto names = ProjectPackageChecks::checkReferencedNames(project); !names)
        return StoreError(names.error());
    if (auto storage = ProjectPackageChecks::checkAudioStorage(project, ProjectPackageLayout::audioFolder(package), false);
        !storage)
        return StoreError(storage.error());
    return project;
}

} // namespace quorvel::ProjectPackageReader
