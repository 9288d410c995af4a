#pragma once

#include "PulseAudioBackend.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <optional>

// Helpers for tests that play through the sound server that scripts/sound-server starts
// (PULSE_SERVER in the environment).
namespace PulseTestServer {

// Why the server cannot be used, or none when it answers.
inline std::optional<QString> unavailableReason()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return QStringLiteral("PULSE_SERVER is not set; start scripts/sound-server first");
    if (!quorvel::audio::PulseAudioBackend::serverAnswers(std::chrono::milliseconds(1000)))
        return QStringLiteral("the sound server at %1 does not answer").arg(qEnvironmentVariable("PULSE_SERVER"));
    return std::nullopt;
}

// Runs pactl with these arguments; its standard output, or none when it fails.
inline std::optional<QString> pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Sets an environment variable (or removes it, given no value) for the life of the object.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
        : m_name(name)
        , m_saved(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnvironmentVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

// A PipeWire remote name that no server listens on: with it in PIPEWIRE_REMOTE, libpipewire finds
// no server, as on a machine without PipeWire.
inline const QByteArray absentPipeWireRemote = QByteArrayLiteral("quorvel-test-no-such-pipewire");

} // namespace PulseTestServer

#define QUORVEL_SKIP_WITHOUT_SOUND_SERVER()                                                                    \
    do {                                                                                                       \
        if (const std::optional<QString> reason = PulseTestServer::unavailableReason())                       \
            QSKIP(qPrintable(*reason));                                                                        \
    } while (false)
