#include "PackageCommandLine.h"

#include "ProjectPackageReader.h"
#include "ProjectPersistence.h"

#include <QIODevice>

namespace quorvel::PackageCommandLine {

namespace {

const QString checkCommand = QStringLiteral("check");
const QString dumpCommand = QStringLiteral("dump");

int totalCueCount(const CueProject& project)
{
    int count = 0;
    for (const CuePlaylist& playlist : project.playlists)
        count += int(playlist.cues.size());
    return count;
}

} // namespace

bool isSubcommand(const QStringList& arguments)
{
    return arguments.size() >= 2 && (arguments.at(1) == checkCommand || arguments.at(1) == dumpCommand);
}

std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (!isSubcommand(arguments))
        return std::nullopt;
    if (arguments.size() != 3 || arguments.at(2).isEmpty()) {
        err << "usage: quorvel-player check PACKAGE | quorvel-player dump PACKAGE\n";
        err.flush();
        return 2;
    }

    auto project = ProjectPackageReader::read(arguments.at(2));
    if (!project) {
        err << describe(project.error()) << '\n';
        err.flush();
        return 1;
    }

    if (arguments.at(1) == checkCommand) {
        out << "OK \"" << project->name << "\" playlists=" << project->playlists.size()
            << " cues=" << totalCueCount(project.value()) << '\n';
        out.flush();
        return 0;
    }

    // Saving writes the working copy back into the active playlist first.
    CueProject saved = project.value();
    for (CuePlaylist& playlist : saved.playlists)
        if (saved.activePlaylistID && playlist.id == *saved.activePlaylistID)
            playlist.cues = saved.cues;
    auto bytes = ProjectPersistence::encode(saved);
    if (!bytes) {
        err << bytes.error().description() << '\n';
        err.flush();
        return 1;
    }
    out.flush();
    out.device()->write(bytes.value());
    return 0;
}

} // namespace quorvel::PackageCommandLine
