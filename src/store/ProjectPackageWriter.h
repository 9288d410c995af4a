#pragma once

#include "CueProject.h"
#include "StoreError.h"

#include <QString>

#include <optional>

namespace quorvel::ProjectPackageWriter {

// Writes a whole package at `destination`: prepares it in a hidden sibling folder (its
// "Project.json" and the referenced audio copied from `sourceAudioFolder`, if given) and then
// installs it. An existing item at the destination is replaced only once the new package is
// complete; on any failure it stays in place and no temporary folder remains.
StoreResult writePackage(const CueProject& project, const std::optional<QString>& sourceAudioFolder,
                         const QString& destination);

// Saves the open package's document: its audio folder (made if missing) and the files in it
// are on the disk before the "Project.json" that names them, which is replaced atomically, and
// its entry is on the disk before the save counts as done.
StoreResult saveProject(const CueProject& project, const QString& projectFile, const QString& audioFolder);

// Puts a prepared package folder at `destination`, swapping an existing item out through a
// hidden backup sibling that is put back if the move fails.
StoreResult installPreparedPackage(const QString& prepared, const QString& destination);

} // namespace quorvel::ProjectPackageWriter
