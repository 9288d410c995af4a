#pragma once

// Small helpers for tests that put project packages on disk by hand.

#include "Cue.h"
#include "CueProject.h"
#include "ProjectPersistence.h"
#include "StoreError.h"
#include "Uuid.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quorvel::fixtures {

// A cue of `fileName` with an untrimmed 10 s file, named after the file.
inline Cue cue(const QString& fileName, double duration = 10.0)
{
    return Cue(makeRandomUuid(), fileName, fileName, duration, QString(), Cue::defaultColorHex, 1.0, false,
               Cue::defaultOutputChannels, 0);
}

// A project whose one playlist holds one cue per file name.
inline CueProject projectWithFiles(const QString& name, const QStringList& fileNames)
{
    QList<Cue> cues;
    for (const QString& fileName : fileNames)
        cues.append(cue(fileName));
    return CueProject::makeNew(name, cues);
}

// Stand-in bytes of an audio file: the checks and copies here look at files, not at sound.
inline QByteArray audioBytes(const QString& fileName)
{
    return QByteArray("audio:") + fileName.toUtf8();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes "<package>/Project.json" and "<package>/Audio" holding `audioFiles`.
inline bool writePackage(const QString& package, const CueProject& project, const QStringList& audioFiles)
{
    auto bytes = ProjectPersistence::encode(project);
    if (!bytes || !QDir().mkpath(package + QStringLiteral("/Audio")))
        return false;
    for (const QString& fileName : audioFiles)
        if (!writeBytes(package + QStringLiteral("/Audio/") + fileName, audioBytes(fileName)))
            return false;
    return writeBytes(package + QStringLiteral("/Project.json"), bytes.value());
}

// Every file referenced by the project is written.
inline bool writePackage(const QString& package, const CueProject& project)
{
    QStringList files;
    for (const CuePlaylist& playlist : project.playlists)
        for (const Cue& c : playlist.cues)
            if (!files.contains(c.fileName))
                files.append(c.fileName);
    return writePackage(package, project, files);
}

inline std::optional<CueProject> readProjectFile(const QString& package)
{
    auto decoded = ProjectPersistence::decode(readBytes(package + QStringLiteral("/Project.json")));
    if (!decoded)
        return std::nullopt;
    return std::move(decoded).value();
}

// Names in a folder, hidden ones included, sorted.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The kind of a store error, as tests name it.
inline QString errorKind(const StoreError& error)
{
    switch (error.index()) {
    case 0: return QStringLiteral("package");
    case 1: return QStringLiteral("persistence");
    case 2: return QStringLiteral("json");
    case 3: return QStringLiteral("decoding");
    case 4: return QStringLiteral("encoding");
    case 5: return QStringLiteral("file");
    }
    return QStringLiteral("unknown");
}

// "ok", or the kind and description of the error.
template <typename E>
QString outcome(const Expected<void, E>& result)
{
    if (result)
        return QStringLiteral("ok");
    if constexpr (std::is_same_v<E, StoreError>)
        return errorKind(result.error()) + QStringLiteral(": ") + describe(result.error());
    else
        return QStringLiteral("package: ") + result.error().description();
}

inline QString packageOutcome(const ProjectPackageError& error)
{
    return QStringLiteral("package: ") + error.description();
}

} // namespace quorvel::fixtures
