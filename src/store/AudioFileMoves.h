#pragma once

#include "StoreError.h"

#include <QString>

#include <optional>

// Moving and finding audio files together with their waveform caches, between a package's
// "Audio" folder and its undo storage.
namespace quorvel::AudioFileMoves {

// Moves folder/name (and its cache, if any) from one folder to another, replacing what is at
// the destination. Failures of the cache steps are ignored; the audio file's are reported.
Expected<void, FileError> moveWithCache(const QString& name, const QString& sourceFolder,
                                        const QString& destinationFolder);

// Copies a file into folder/name, and its cache alongside when there is one (a failure of the
// cache copy is ignored).
Expected<void, FileError> copyWithCache(const QString& sourceFile, const QString& destinationFolder,
                                        const QString& name);

// The first regular file (not a symbolic link) named `name` in `folder` or below, skipping
// hidden items and not following links; folders are searched in name order.
std::optional<QString> findFileNamed(const QString& folder, const QString& name);

} // namespace quorvel::AudioFileMoves
