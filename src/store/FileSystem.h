#pragma once

#include "StoreError.h"

#include <QByteArray>
#include <QString>

// The store's file operations: small, synchronous and reporting every failure as a FileError.
// Paths are absolute local paths.
namespace quorvel::FileSystem {

// Something is at the path (a symbolic link counts, even a dangling one).
bool itemExists(const QString& path);
// A real directory that is not a symbolic link.
bool isRealDirectory(const QString& path);
// A regular file that is not a symbolic link.
bool isRegularFile(const QString& path);

Expected<void, FileError> createDirectories(const QString& path);
// The same, and every folder it creates is made durable in the folder that holds it.
Expected<void, FileError> createDirectoriesDurably(const QString& path);
// Moves (renames) an item; fails when something already exists at the destination.
Expected<void, FileError> moveItem(const QString& from, const QString& to);
// Removes a file or a whole folder; a missing item is not an error.
Expected<void, FileError> removeItem(const QString& path);
// Copies a regular file; fails when something already exists at the destination.
Expected<void, FileError> copyFile(const QString& from, const QString& to);
Expected<QByteArray, FileError> readFile(const QString& path);
// Writes through a temporary file in the same folder that replaces the target only when
// complete, so the previous content survives any failure.
Expected<void, FileError> writeFileAtomically(const QString& path, const QByteArray& bytes);

// Waits until the folder's entries (items created, renamed or removed in it) are on the disk, so
// that they survive a power cut. A file system that cannot sync a folder at all is not an error:
// nothing more can be done there.
Expected<void, FileError> syncDirectory(const QString& path);
// Waits until a file's content is on the disk.
Expected<void, FileError> syncFile(const QString& path);

// Both paths lead to the same existing item (symbolic links followed).
bool isSameItem(const QString& first, const QString& second);

// An absolute path with "." and ".." removed and no trailing separator.
QString standardized(const QString& path);
// The last path component without its extension ("Show.qvp" gives "Show").
QString baseName(const QString& path);
QString parentPath(const QString& path);
QString joined(const QString& folder, const QString& name);

} // namespace quorvel::FileSystem
