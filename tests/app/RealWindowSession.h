#pragma once

// The real program in a real X display (Xvfb) with its own user folders, driven by real key
// events (xdotool), and the sound server's monitor recorded as it plays. For the tests that
// check the application end to end.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>

// A private X display for one test.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        // A display number of our own: taken numbers leave a lock file.
        for (int number = 70 + int(getpid() % 200); number < 400; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                                     QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            m_server.waitForStarted(5000);
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            QDeadlineTimer deadline(10000);
            while (!QFileInfo::exists(socket) && m_server.state() == QProcess::Running && !deadline.hasExpired())
                QThread::msleep(20);
            if (QFileInfo::exists(socket) && m_server.state() == QProcess::Running) {
                m_name = QStringLiteral(":%1").arg(number);
                return;
            }
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    // ":N", or empty when no display could be started.
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// Records a sink's monitor (float32 stereo, 48 kHz) into a file and reads the newest sound.
class MonitorTap {
public:
    explicit MonitorTap(const QString& sink)
        : m_path(m_folder.filePath(QStringLiteral("monitor.raw")))
    {
        m_process.setStandardOutputFile(m_path);
        m_process.start(QStringLiteral("parec"), {QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
                                                   QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"),
                                                   QStringLiteral("--latency-msec=10"), QStringLiteral("-d"),
                                                   sink + QStringLiteral(".monitor")});
    }
    ~MonitorTap()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRecording() { return m_process.waitForStarted(5000); }

    // The largest absolute sample among the last `seconds` recorded.
    double recentPeak(double seconds) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return 0.0;
        const qint64 bytes = qint64(seconds * 48000) * 2 * qint64(sizeof(float));
        const qint64 size = file.size() / qint64(sizeof(float)) * qint64(sizeof(float));
        file.seek(std::max<qint64>(0, size - bytes));
        const QByteArray data = file.read(std::min(bytes, size));
        std::vector<float> samples(std::size_t(data.size()) / sizeof(float));
        if (!samples.empty())
            std::memcpy(samples.data(), data.constData(), samples.size() * sizeof(float));
        double peak = 0.0;
        for (float sample : samples)
            peak = std::max(peak, double(std::fabs(sample)));
        return peak;
    }

    // Waits until the newest `seconds` hold a peak within `tolerance` of `level` (or silence for 0).
    bool waitForLevel(double level, double tolerance, double seconds, int timeoutMs) const
    {
        QDeadlineTimer deadline(timeoutMs);
        do {
            if (std::fabs(recentPeak(seconds) - level) <= tolerance)
                return true;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return false;
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    QProcess m_process;
};

// Runs xdotool; its standard output, or none when it fails.
inline std::optional<QString> xdotool(const QString& display, const QStringList& arguments, int timeoutMs = 15000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The first visible window whose name matches `pattern`, once one shows; empty when none does.
inline QString visibleWindowNamed(const QString& display, const QString& pattern)
{
    return xdotool(display, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), pattern})
        .value_or(QString())
        .section(QLatin1Char('\n'), 0, 0);
}

// The environment of a program run as a fresh user: its own settings, data and runtime folders
// inside `home`, on `display` (the offscreen platform when empty).
inline QProcessEnvironment freshUserEnvironment(const QString& home, const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "data", "runtime"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    return environment;
}
