/*
 * Reads the arguments once, from left to right, and yields either the window to start or an exit
 * code. The first argument that settles the matter ends the reading, so later ones are not looked
 * at. Usage text is gathered from the subcommands' own lists, and goes to the output stream for
 * help and to the error stream with exit code 2 for a mistake.
 */
#include "ApplicationCommandLine.h"

#include "DemoShowCommandLine.h"
#include "DeviceCommandLine.h"
#include "PackageCommandLine.h"
#include "PlayCommandLine.h"
#include "ProjectFileActions.h"
#include "RenderCommandLine.h"

#include <QCoreApplication>

namespace quorvel::ApplicationCommandLine {

namespace {

// The later lines are indented by seven spaces, the width of "usage: ", so that all commands line
// up. The list must not be empty, which usageLines() ensures with its own three lines.
void writeUsage(QTextStream& stream)
{
    const QStringList lines = usageLines();
    stream << "usage: " << lines.constFirst() << '\n';
    for (qsizetype i = 1; i < lines.size(); ++i)
        stream << "       " << lines.at(i) << '\n';
    stream.flush();
}

// What the window application's own arguments do; help shows it after the usage.
void writeWindowOptions(QTextStream& stream)
{
    stream << "\n"
              "The window application (one runs per user; a later start hands its request to it):\n"
              "  PACKAGE.qvp     open this show\n"
              "  --new-project   ask where to create a new show (\"新規プロジェクト\")\n"
              "  --open-project  ask for a show to open (\"プロジェクトを開く\")\n";
    stream.flush();
}

// An empty result means the argument is no flow, and parse() goes on to treat it as an option or a
// package.
std::optional<ProjectRequest> projectRequestNamed(const QString& argument)
{
    if (argument == QStringLiteral("--new-project"))
        return ProjectRequest::newProject;
    if (argument == QStringLiteral("--open-project"))
        return ProjectRequest::openProject;
    return std::nullopt;
}

} // namespace

QStringList usageLines()
{
    QStringList lines{QStringLiteral("quorvel-player [PACKAGE.qvp]"),
                      QStringLiteral("quorvel-player --new-project | --open-project"),
                      QStringLiteral("quorvel-player --help | --version")};
    lines += PackageCommandLine::usageLines();
    lines += DeviceCommandLine::usageLines();
    lines += RenderCommandLine::usageLines();
    lines += PlayCommandLine::usageLines();
    lines += DemoShowCommandLine::usageLines();
    return lines;
}

std::variant<StartWindow, int> parse(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    StartWindow start;
    bool packageGiven = false;
    bool optionsEnded = false;
    // Starts at 1 because the first argument is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Order matters: "--help --bogus" prints the help and gives 0, while "--bogus --help" has
        // already ended with 2.
        if (!optionsEnded && (argument == QStringLiteral("-h") || argument == QStringLiteral("--help"))) {
            writeUsage(out);
            writeWindowOptions(out);
            return 0;
        }
        if (!optionsEnded && argument == QStringLiteral("--version")) {
            out << "quorvel-player " << QCoreApplication::applicationVersion() << '\n';
            out.flush();
            return 0;
        }
        // From here on a leading dash has no special meaning, so "-- -x.qvp" opens the package
        // -x.qvp, and a second "--" is taken as a package name.
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        // A flow goes alone: it asks the operator for the package itself.
        const bool isPackage = optionsEnded || !argument.startsWith(QLatin1Char('-'));
        const std::optional<ProjectRequest> request = optionsEnded ? std::nullopt : projectRequestNamed(argument);
        // Catches both orders: "a.qvp --new-project" by the first half and "--new-project a.qvp"
        // by the second. Two flows are refused by the first half too.
        if ((request && (packageGiven || start.request)) || (isPackage && start.request)) {
            err << "quorvel-player: --new-project and --open-project go alone, without a package\n";
            writeUsage(err);
            return 2;
        }
        if (request) {
            start.request = request;
            continue;
        }
        if ((!optionsEnded && argument.startsWith(QLatin1Char('-'))) || packageGiven) {
            if (packageGiven)
                err << "quorvel-player: only one package can be opened at start\n";
            else
                err << "quorvel-player: unknown option " << argument << '\n';
            writeUsage(err);
            return 2;
        }
        // Set before the extension is checked, so an ignored file still takes the single place:
        // "notes.txt show.qvp" ends with exit code 2.
        packageGiven = true;
        if (ui::ProjectFileActions::isProjectPackagePath(argument))
            start.package = argument;
        else {
            err << "quorvel-player: not a show package (.qvp), ignored: " << argument << '\n';
            err.flush();
        }
    }
    return start;
}

} // namespace quorvel::ApplicationCommandLine
