#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace quorvel::DemoShowCommandLine {

// The subcommand that writes a demo show to try the application with:
//   demo FOLDER   synthesizes its sounds with ffmpeg and espeak-ng and writes FOLDER/デモ.qvp
//                 (creating FOLDER when needed); prints the package's path.
// Exit 0 when written, 1 with the problem on stderr (the package already exists, a program is
// missing or fails, the package cannot be written; nothing is left behind), 2 on wrong usage.
// Returns no exit code when the arguments name another command.
std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err);

bool isSubcommand(const QStringList& arguments);

// The usage lines of the subcommand (each "quorvel-player ...", without "usage: ").
QStringList usageLines();

} // namespace quorvel::DemoShowCommandLine
