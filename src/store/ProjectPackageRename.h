#pragma once

#include "StoreError.h"

#include <QString>

// Renaming an open package on the disk: the check of the name the operator typed, and the move
// of the package folder to it.
namespace quorvel::ProjectPackageRename {

struct Target {
    QString name;    // the project's new name
    QString package; // where the package goes, standardized
};

// The package beside `package` for `requestedName` (trimmed, a typed ".qvp" dropped). Fails on
// an empty or invalid name, or a name another item beside it already has (a change of letter
// case alone is no clash).
Expected<Target, StoreError> target(const QString& package, const QString& requestedName);

// Why a move failed, and whether the package is still where it was (otherwise it is at the
// destination and could not go back).
struct MoveFailure {
    StoreError error;
    bool stayedInPlace = true;
};

// Moves the package and makes the new name durable. A change of letter case only goes through
// an intermediate name, which a disk that ignores case needs. When the new name cannot be
// made durable, the package goes back to its old name if it can.
Expected<void, MoveFailure> move(const QString& from, const QString& to);

} // namespace quorvel::ProjectPackageRename
