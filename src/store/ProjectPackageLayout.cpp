/*
 * Composes the paths of the items inside a package and the names of its short-lived siblings. The
 * fixed parts come from the constants in the header.
 */
#include "ProjectPackageLayout.h"

#include "FileSystem.h"
#include "Uuid.h"

#include <QFileInfo>

namespace quorvel::ProjectPackageLayout {

QString projectFile(const QString& package)
{
    return FileSystem::joined(package, projectFileName);
}

QString audioFolder(const QString& package)
{
    return FileSystem::joined(package, audioFolderName);
}

QString waveformCache(const QString& audioFile)
{
    return audioFile + waveformCacheSuffix;
}

QString withPackageExtension(const QString& location)
{
    const QString standard = FileSystem::standardized(location);
    const QString name = QFileInfo(standard).fileName();
    // A dot at the very start does not count as an extension: "Show.QVP" is kept and "Show.v2"
    // becomes "Show.v2.qvp", while a bare ".qvp" becomes ".qvp.qvp".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
    if (extension.toLower() == packageExtension)
        return standard;
    return standard + QLatin1Char('.') + packageExtension;
}

QString temporaryPackageName()
{
    return QStringLiteral(".QuorvelPlayer-") + uuidText(makeRandomUuid()) + QStringLiteral(".tmp");
}

QString backupPackageName()
{
    return QStringLiteral(".QuorvelPlayer-backup-") + uuidText(makeRandomUuid());
}

QString renamePackageName()
{
    // The leading dot hides the item on Unix-like systems.
    return QStringLiteral(".QuorvelPlayerRename-") + uuidText(makeRandomUuid()) + QStringLiteral(".qvp");
}

} // namespace quorvel::ProjectPackageLayout
