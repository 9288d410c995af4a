#pragma once

// What every benchmark needs around its measurements: stopping with a reason, and running the
// tools that make fixtures and baselines.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace bench {

[[noreturn]] inline void fail(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, qPrintable(message));
    std::exit(1);
}

// Runs a command (program first) to its end; its standard output, or a stop when it fails.
inline QByteArray run(const QStringList& arguments)
{
    QProcess process;
    process.start(arguments.front(), arguments.mid(1));
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAllStandardError()));
    return process.readAllStandardOutput();
}

} // namespace bench
