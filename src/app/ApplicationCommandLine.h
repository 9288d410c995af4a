#pragma once

#include "ProjectRequest.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <variant>

namespace quorvel::ApplicationCommandLine {

// Start the window application, opening this package first when one is given, or running the
// requested project file flow once the window shows.
struct StartWindow {
    std::optional<QString> package;
    std::optional<ProjectRequest> request;
};

// What the arguments of `quorvel-player` without a subcommand ask for:
//   quorvel-player [PACKAGE]      the window application (a PACKAGE whose extension is not "qvp"
//                                 is ignored with one line on the error stream)
//   quorvel-player --new-project  the window application, asking where to create a project
//   quorvel-player --open-project the window application, asking for a project to open
//   quorvel-player -h | --help    the usage of the application and every subcommand, exit 0
//   quorvel-player --version      the version, exit 0
// An unknown option, a second package or a package or flow beside a flow prints the usage on the
// error stream: exit 2. Either the window to start or the exit code.
std::variant<StartWindow, int> parse(const QStringList& arguments, QTextStream& out, QTextStream& err);

// Every usage line: the application's, then each subcommand's.
QStringList usageLines();

} // namespace quorvel::ApplicationCommandLine
