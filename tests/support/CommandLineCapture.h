#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QTextStream>

#include <optional>

// What a subcommand wrote and returned when run in-process.
struct CapturedCommand {
    std::optional<int> exitCode;
    QByteArray out;
    QString err;
};

// Runs `run(out, err)` (a subcommand's run function bound to its arguments) against in-memory
// standard output and standard error.
template <typename Run>
CapturedCommand captureCommand(Run run)
{
    QBuffer outBuffer;
    QBuffer errBuffer;
    (void)outBuffer.open(QIODevice::WriteOnly);
    (void)errBuffer.open(QIODevice::WriteOnly);
    QTextStream out(&outBuffer);
    QTextStream err(&errBuffer);
    CapturedCommand result;
    result.exitCode = run(out, err);
    out.flush();
    err.flush();
    result.out = outBuffer.data();
    result.err = QString::fromUtf8(errBuffer.data());
    return result;
}
