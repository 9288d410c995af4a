#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>
#include <optional>

class RtMidiIn;

namespace quorvel::remote {

// The MIDI systems an input can use. Named explicitly: RtMidi would otherwise fall back to
// another one without saying so.
enum class MidiApi {
    alsa, // the ALSA sequencer
    jack,
};

namespace MidiApis {
// "alsa", "jack": as the machine's settings and the command line name them.
QString name(MidiApi api);
std::optional<MidiApi> fromName(const QString& name);
// Whether this build of RtMidi has the API at all.
bool isCompiledIn(MidiApi api);
} // namespace MidiApis

// One MIDI input, connected to the source port with the given name whenever that port exists:
// it is looked for once a second (every ten seconds while the JACK server cannot be reached), so
// a device plugged in late or again, or a program that opens its port again, is picked up by
// itself. A missing API, server or port is reported in `status`, never thrown; an API that
// cannot be used at all (no sequencer device) is not tried again. Messages arrive on the main
// thread. Main thread only.
class MidiInputPort : public QObject {
    Q_OBJECT

public:
    enum class Status {
        waiting,     // the port is not there (yet)
        connected,   // messages from the port arrive
        unavailable, // the API cannot be used on this machine (not built in, no sequencer device)
    };

    MidiInputPort(MidiApi api, const QString& portName, QObject* parent = nullptr);
    ~MidiInputPort() override;

    // Connects now when the port is there, and keeps looking for it from then on.
    void start();

    MidiApi api() const { return m_api; }
    QString portName() const { return m_portName; }
    Status status() const { return m_status; }
    // The status for the operator, with the reason when the API cannot be used.
    QString statusText() const { return m_statusText; }

    // The source ports the API lists now (empty, with `error` set, when it cannot be used).
    static QStringList availablePorts(MidiApi api, QString* error = nullptr);
    // Whether a listed port is the one asked for: the same name, or the same name once the
    // ALSA sequencer's client and port numbers ("… 24:0"), which change when a device is
    // plugged in again, are left off both.
    static bool portNameMatches(const QString& listed, const QString& wanted);

signals:
    // One whole message (a SysEx message from F0 to F7), on the main thread.
    void messageReceived(const QByteArray& message);
    void statusChanged(quorvel::remote::MidiInputPort::Status status, const QString& text);

private:
    void poll();
    bool ensureClient();
    void disconnectPort();
    void setStatus(Status status, const QString& text);
    static void receive(double timeStamp, std::vector<unsigned char>* message, void* port);

    MidiApi m_api;
    QString m_portName;
    std::unique_ptr<RtMidiIn> m_input;
    QString m_connectedName;
    QString m_lastError;
    Status m_status = Status::waiting;
    QString m_statusText;
    QTimer m_pollTimer;
};

} // namespace quorvel::remote
