#pragma once

#include "CueProject.h"
#include "StoreError.h"

#include <QString>

namespace quorvel::ProjectPackageReader {

// Reads a package as opening does, changing nothing on disk: reads and decodes "Project.json",
// repairs the project, checks the referenced names and the "Audio" folder.
Expected<CueProject, StoreError> read(const QString& packagePath);

} // namespace quorvel::ProjectPackageReader
