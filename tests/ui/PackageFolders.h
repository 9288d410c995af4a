#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// A folder with project packages (names in several cases), ordinary folders, plain files and a link
// to a package, as the package panels meet them on disk.
inline bool makePackageFolders(const QString& root)
{
    const QDir dir(root);
    bool made = dir.mkpath(QStringLiteral("Show.qvp/Audio")) && dir.mkpath(QStringLiteral("LOUD.QVP"))
        && dir.mkpath(QStringLiteral("Mixed.Qvp")) && dir.mkpath(QStringLiteral("Folder/Inner.qvp"));
    for (const QString& name : {QStringLiteral("Show.qvp/Project.json"), QStringLiteral("notes.txt"),
                                QStringLiteral("fake.qvp"), QStringLiteral("b.wav"), QStringLiteral("a.flac")}) {
        QFile file(dir.filePath(name));
        made = made && file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }
    return made && QFile::link(dir.filePath(QStringLiteral("Show.qvp")), dir.filePath(QStringLiteral("LinkToShow")));
}
