#pragma once

#include <QString>

// Names of the items inside a project package and beside it.
namespace quorvel::ProjectPackageLayout {

inline const QString packageExtension = QStringLiteral("qvp");
inline const QString projectFileName = QStringLiteral("Project.json");
inline const QString audioFolderName = QStringLiteral("Audio");
inline const QString waveformCacheSuffix = QStringLiteral(".waveform.json");

QString projectFile(const QString& package);
QString audioFolder(const QString& package);
// The waveform cache beside an audio file: "<file>.waveform.json".
QString waveformCache(const QString& audioFile);

// The location with ".qvp" appended unless its extension already is qvp (in any case).
QString withPackageExtension(const QString& location);

// Hidden siblings used while writing and renaming, each with a fresh UUID.
QString temporaryPackageName();
QString backupPackageName();
QString renamePackageName();

} // namespace quorvel::ProjectPackageLayout
