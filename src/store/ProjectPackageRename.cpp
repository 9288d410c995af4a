/*
 * Renames a package folder in two steps: `target` turns the requested text into a name and a
 * destination path, and `move` carries out the rename and syncs the parent directory. `target`
 * only looks at the disk, so a refused name leaves the package as it was.
 */
#include "ProjectPackageRename.h"

#include "FileSystem.h"
#include "ProjectPackageLayout.h"

namespace quorvel::ProjectPackageRename {

namespace {

Expected<void, FileError> moveFolder(const QString& from, const QString& to)
{
    // A change of case alone, such as "show" to "Show", goes through an intermediate name, because
    // on a case-insensitive file system the destination already exists as the source itself.
    if (from.compare(to, Qt::CaseInsensitive) != 0)
        return FileSystem::moveItem(from, to);
    const QString intermediate =
        FileSystem::joined(FileSystem::parentPath(from), ProjectPackageLayout::renamePackageName());
    if (auto moved = FileSystem::moveItem(from, intermediate); !moved)
        return moved;
    if (auto moved = FileSystem::moveItem(intermediate, to); !moved) {
        (void)FileSystem::moveItem(intermediate, from);
        return moved;
    }
    return {};
}

} // namespace

Expected<Target, StoreError> target(const QString& package, const QString& requestedName)
{
    QString name = requestedName.trimmed();
    // " Show .QVP " is trimmed, loses four characters and is trimmed again to "Show". A bare
    // ".qvp" leaves nothing and is reported as an empty name.
    if (name.endsWith(QStringLiteral(".qvp"), Qt::CaseInsensitive)) {
        name.chop(4);
        name = name.trimmed();
    }
    if (name.isEmpty())
        return StoreError(ProjectPackageError::emptyProjectName());
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char(':')))
        return StoreError(ProjectPackageError::invalidProjectName());

    const QString current = FileSystem::standardized(package);
    const QString destination = FileSystem::standardized(
        FileSystem::joined(FileSystem::parentPath(current), name + QStringLiteral(".qvp")));
    // The existence test is skipped for a change of case alone, where a case-insensitive disk
    // would report the package itself as the obstacle.
    const bool differsIgnoringCase = current.compare(destination, Qt::CaseInsensitive) != 0;
    if (differsIgnoringCase && FileSystem::itemExists(destination))
        return StoreError(ProjectPackageError::projectNameAlreadyExists(name));
    return Target{name, destination};
}

Expected<void, MoveFailure> move(const QString& from, const QString& to)
{
    if (auto moved = moveFolder(from, to); !moved)
        return MoveFailure{StoreError(moved.error()), true};
    // The new name counts only once it is on the disk; otherwise the old one comes back.
    if (auto synced = FileSystem::syncDirectory(FileSystem::parentPath(to)); !synced) {
        // Goes back through moveFolder so that a change of case alone takes the intermediate step
        // in this direction too. The error returned is that of the sync.
        const bool movedBack = bool(moveFolder(to, from));
        return MoveFailure{StoreError(synced.error()), movedBack};
    }
    return {};
}

} // namespace quorvel::ProjectPackageRename
