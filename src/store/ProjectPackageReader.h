#pragma once

#include "CueProject.h"
#include "StoreError.h"

#include <QMap>
#include <QString>

namespace quorvel::ProjectPackageReader {

struct OpenedPackage {
    CueProject project;
    // Referenced files missing from "Audio" but still held in the package's undo storage, as a
    // session that ended before saving leaves them: file name -> where it was found.
    QMap<QString, QString> restorableAudio;
};

// Reads a package as opening does, changing nothing on disk: reads and decodes "Project.json",
// repairs the project, checks the referenced names and the "Audio" folder. A referenced file
// missing from "Audio" counts as present when the undo storage still holds it.
Expected<OpenedPackage, StoreError> read(const QString& packagePath);

} // namespace quorvel::ProjectPackageReader
