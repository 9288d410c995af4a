#pragma once

// What every benchmark needs around its measurements: stopping with a reason, running the tools
// that make fixtures and baselines, and summing up a series of measurements.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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

// The value below which `percent` % of the values lie (the nearest rank; 100 gives the largest);
// 0 for no values.
inline double percentile(std::vector<double> values, double percent)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t rank = std::size_t(std::max(percent, 0.0) / 100.0 * double(values.size()));
    return values[std::min(values.size() - 1, rank)];
}

// The middle value (the mean of the two middle ones for an even count); 0 for no values.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median wall time of `runs` runs of `work`, in milliseconds.
inline double medianMilliseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

} // namespace bench
