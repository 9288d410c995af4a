#pragma once

#include "AudioOutputDevice.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvel {

namespace audio {
class AudioEngine;
struct AudioBackendSelection;
} // namespace audio

// What the operator is told about the sound output, as one short line: nothing while all is well,
// otherwise the most serious of what is wrong now: no output at all (and why), the sound server
// lost (the engine reconnecting), a device missing (its sound going to the default device), or
// the dropouts heard so far this session. It follows the engine's signals; the window shows
// text() and the `play` subcommand writes each announcement, so both say the same. Main thread.
class AudioOutputState : public QObject {
    Q_OBJECT

public:
    // In order of seriousness.
    enum class Fault { none, dropouts, deviceMissing, serverLost, noOutput };
    // Why nothing is heard at all.
    enum class NoOutputCause { none, noServer, silentOutputChosen };

    explicit AudioOutputState(QObject* parent = nullptr);

    // Takes the engine's state now and follows it from here on. The engine must outlive this.
    void follow(audio::AudioEngine& engine);

    void setNoOutput(NoOutputCause cause);
    // Whether the backend the application plays through is the silent one, and why.
    static NoOutputCause noOutputCause(const audio::AudioBackendSelection& backend);
    void setServerLost(bool lost);
    // Devices (by uid) whose sound goes to the default device because they are not there.
    void setMissingDevices(const QStringList& uids);
    void setDropouts(quint64 count);
    // Names to show for device uids; names once seen are kept, for a device that has gone.
    void rememberDeviceNames(const QList<AudioOutputDevice>& devices);

    Fault fault() const;
    // Sound that should be heard is not (rather than heard with a blemish).
    bool isSerious() const { return fault() >= Fault::serverLost; }
    // The line to show; empty while all is well.
    QString text() const;

signals:
    // fault() or text() changed.
    void changed();
    // A line for a terminal or log, once per change: the new text, or that a fault is over.
    void announced(const QString& line);

private:
    void publish();
    QString deviceName(const QString& uid) const;

    NoOutputCause m_noOutput = NoOutputCause::none;
    bool m_serverLost = false;
    QStringList m_missingDevices;
    quint64 m_dropouts = 0;
    QHash<QString, QString> m_deviceNames;
    Fault m_shownFault = Fault::none;
    QString m_shownText;
    QStringList m_shownMissing;
};

} // namespace quorvel
