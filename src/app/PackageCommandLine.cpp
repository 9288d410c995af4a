/*
 * Checks, dumps or extends a show package from the command line. check and dump only read it
 * through ProjectPackageReader, while import opens it in a CueProjectStore, adds the files and
 * saves. Failures are described on err with exit code 1, and wrong usage gives 2.
 */
#include "PackageCommandLine.h"

#include "CueProjectStore.h"
#include "ProjectPackageReader.h"
#include "ProjectPersistence.h"

#include <QIODevice>
#include <QTemporaryDir>

namespace quorvel::PackageCommandLine {

namespace {

const QString checkCommand = QStringLiteral("check");
const QString dumpCommand = QStringLiteral("dump");
const QString importCommand = QStringLiteral("import");

int usage(QTextStream& err)
{
    err << "usage: " << usageLines().join(QStringLiteral(" | ")) << '\n';
    err.flush();
    return 2;
}

// Opens the package in a store, imports the files in order and saves.
int importFiles(const QString& package, const QStringList& files, QTextStream& err)
{
    // A private support folder: a store clears stale undo storage in its support folder when it
    // starts, and the application's own must be left alone.
    QTemporaryDir supportFolder;
    if (!supportFolder.isValid()) {
        err << supportFolder.errorString() << '\n';
        err.flush();
        return 1;
    }
    // Declared after the temporary folder, so the store is destroyed before its folder is removed.
    CueProjectStore store(supportFolder.path());
    if (auto opened = store.openProject(package); !opened) {
        err << describe(opened.error()) << '\n';
        err.flush();
        return 1;
    }
    // Success is judged by the number of cues. If it grows from 5 to 7 for three files, the two
    // new cues are saved and the exit code is 0, with any error the store recorded still printed.
    // If it does not grow, nothing is saved and the code is 1.
    const qsizetype cuesBefore = store.project().cues.size();
    store.importAudioFiles(files);
    const bool imported = store.project().cues.size() > cuesBefore;
    if (store.lastErrorTitle())
        err << *store.lastErrorTitle() << '\n' << store.lastError().value_or(QString()) << '\n';
    if (imported) {
        if (auto saved = store.save(); !saved) {
            err << describe(saved.error()) << '\n';
            err.flush();
            return 1;
        }
    }
    err.flush();
    return imported ? 0 : 1;
}

// Counts through the playlists and leaves out project.cues, the working copy of the active
// playlist, which would be counted twice.
int totalCueCount(const CueProject& project)
{
    int count = 0;
    for (const CuePlaylist& playlist : project.playlists)
        count += int(playlist.cues.size());
    return count;
}

} // namespace

QStringList usageLines()
{
    return {QStringLiteral("quorvel-player check PACKAGE"), QStringLiteral("quorvel-player dump PACKAGE"),
            QStringLiteral("quorvel-player import PACKAGE FILE...")};
}

bool isSubcommand(const QStringList& arguments)
{
    return arguments.size() >= 2
        && (arguments.at(1) == checkCommand || arguments.at(1) == dumpCommand || arguments.at(1) == importCommand);
}

std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (!isSubcommand(arguments))
        return std::nullopt;
    if (arguments.at(1) == importCommand) {
        // Four arguments are the least: program, subcommand, package and one file.
        if (arguments.size() < 4 || arguments.at(2).isEmpty())
            return usage(err);
        return importFiles(arguments.at(2), arguments.mid(3), err);
    }
    // check and dump take the package and nothing more; an empty path counts as wrong usage.
    if (arguments.size() != 3 || arguments.at(2).isEmpty())
        return usage(err);

    auto opened = ProjectPackageReader::read(arguments.at(2));
    if (!opened) {
        err << describe(opened.error()) << '\n';
        err.flush();
        return 1;
    }
    const CueProject& project = opened->project;

    if (arguments.at(1) == checkCommand) {
        out << "OK \"" << project.name << "\" playlists=" << project.playlists.size()
            << " cues=" << totalCueCount(project) << '\n';
        if (!opened->restorableAudio.isEmpty())
            out << "restorable: " << opened->restorableAudio.keys().join(QStringLiteral(", ")) << '\n';
        out.flush();
        return 0;
    }

    // Saving writes the working copy back into the active playlist first.
    CueProject saved = project;
    // Without an active playlist, or with an id that matches none, the playlists are encoded as
    // they were read.
    for (CuePlaylist& playlist : saved.playlists)
        if (saved.activePlaylistID && playlist.id == *saved.activePlaylistID)
            playlist.cues = saved.cues;
    auto bytes = ProjectPersistence::encode(saved);
    if (!bytes) {
        err << bytes.error().description() << '\n';
        err.flush();
        return 1;
    }
    // The encoded bytes go straight to the device, past the stream's text conversion. Flushing
    // first keeps earlier text ahead of them. The stream must have a device, so one that writes to
    // a string will not do here.
    out.flush();
    out.device()->write(bytes.value());
    return 0;
}

} // namespace quorvel::PackageCommandLine
