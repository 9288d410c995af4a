#pragma once

#include "CueProject.h"
#include "StoreError.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvel::ProjectPackageChecks {

// A plain file name: not empty, not "." or "..", and no path (no "/").
bool isSafeAudioFileName(const QString& name);

// The fileName of every cue in the working copy and in every playlist.
QSet<QString> referencedFileNames(const CueProject& project);

// The referenced names that are not safe, sorted ascending.
QStringList unsafeReferencedNames(const CueProject& project);

// Fails with invalidAudioReferences when a referenced name is unsafe.
Expected<void, ProjectPackageError> checkReferencedNames(const CueProject& project);

// How each referenced name stands in an audio folder.
struct AudioStorageReport {
    QStringList missing; // sorted ascending
    QStringList invalid; // sorted ascending
};

// Looks at every referenced name in `audioFolder`; fails only when the folder itself is not a
// real directory (invalidAudioContainer).
Expected<AudioStorageReport, ProjectPackageError> inspectAudioStorage(const CueProject& project,
                                                                     const QString& audioFolder);

// The storage check: the folder is a real directory (not a symbolic link) and every referenced
// name is a regular file directly inside it. Invalid names win over missing ones; missing names
// are accepted only when `allowMissing` is set.
Expected<void, ProjectPackageError> checkAudioStorage(const CueProject& project, const QString& audioFolder,
                                                      bool allowMissing);

// Out-of-range values of a project read from a file, brought into range.
CueProject repair(CueProject project);

} // namespace quorvel::ProjectPackageChecks
