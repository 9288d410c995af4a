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

void writeUsage(QTextStream& stream)
{
    const QStringList lines = usageLines();
    stream << "usage: " << lines.constFirst() << '\n';
    for (qsizetype i = 1; i < lines.size(); ++i)
        stream << "       " << lines.at(i) << '\n';
    stream.flush();
}

} // namespace

QStringList usageLines()
{
    QStringList lines{QStringLiteral("quorvel-player [PACKAGE.qvp]"), QStringLiteral("quorvel-player --help | --version")};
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
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!optionsEnded && (argument == QStringLiteral("-h") || argument == QStringLiteral("--help"))) {
            writeUsage(out);
            return 0;
        }
        if (!optionsEnded && argument == QStringLiteral("--version")) {
            out << "quorvel-player " << QCoreApplication::applicationVersion() << '\n';
            out.flush();
            return 0;
        }
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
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
