#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace quorvel::PackageCommandLine {

// The subcommands that check a show package without a window or an audio device:
//   check PACKAGE   exit 0 with `OK "<name>" playlists=<n> cues=<n>`, or 1 with the problem
//   dump PACKAGE    exit 0 with the document as saving would write it, or 1 with the problem
//   import PACKAGE FILE...   imports the files as new cues and saves; exit 0 when at least one
//                   file was imported, 1 when none was or the package does not open
// Wrong usage exits with 2. Returns no exit code when the arguments name no subcommand.
std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err);

// Whether the first argument after the program names a subcommand.
bool isSubcommand(const QStringList& arguments);

// The usage lines of the subcommand (each "quorvel-player ...", without "usage: ").
QStringList usageLines();

} // namespace quorvel::PackageCommandLine
