#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace quorvel::DeviceCommandLine {

// `devices`: one line per output device, `<uid>\t<name>`, with `\t(default)` on the line of the
// sound server's default device. Exits 0, also when there are no devices or no server; extra
// arguments are wrong usage (exit 2). Returns no exit code when the arguments name no such
// subcommand.
std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err);

// Whether the first argument after the program names this subcommand.
bool isSubcommand(const QStringList& arguments);

// The usage lines of the subcommand (each "quorvel-player ...", without "usage: ").
QStringList usageLines();

} // namespace quorvel::DeviceCommandLine
