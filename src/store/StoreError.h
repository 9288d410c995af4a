#pragma once

#include "ProjectPackageError.h"
#include "ProjectPersistence.h"

#include <QString>

#include <variant>

namespace quorvel {

// A failed file system operation: what was attempted, on which path, and the system's reason.
struct FileError {
    QString path;
    QString message;
    QString description() const;
    friend bool operator==(const FileError&, const FileError&) = default;
};

// Everything a store operation can fail with. Errors from lower layers travel unchanged.
using StoreError =
    std::variant<ProjectPackageError, ProjectPersistenceError, JsonParseError, DecodingError, EncodingError, FileError>;

QString describe(const StoreError& error);

// Widens a decoding error of the project file into a store error.
StoreError toStoreError(const ProjectDecodeError& error);

using StoreResult = Expected<void, StoreError>;

} // namespace quorvel
