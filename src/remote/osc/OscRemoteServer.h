#pragma once

#include "OscLogThrottle.h"
#include "OscPasscodeGuard.h"
#include "OscServerConfiguration.h"
#include "OscSessionTable.h"
#include "PlaybackCommandCore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace quorvel {

class SlipFrameDecoder;
struct OscMessage;

// The OSC server: UDP and TCP (SLIP framed) on one address and port, turning messages into
// playback commands for the command core. Senders on this machine (127.0.0.1, ::1) are trusted;
// any other sender must first give the passcode with /connect. TCP senders always get a reply to
// each message; UDP senders after /replies 1. /updates 1 subscribes a sender to the player's
// state, pushed when it changes, at most ten times a second. Every remote command is logged with
// its sender; malformed or oversized packets are dropped. Main thread only; nothing here waits.
//
// It holds under hostile input: the sender is checked before anything costly (a stranger's UDP
// packet that is not a /connect is dropped unread); each turn of the event loop reads a bounded
// amount and leaves the rest for the next turn; patterns are matched in bounded time; wrong
// passcodes lock their host out for longer and longer; connections from other hosts that have not
// connected are dropped after a few seconds and may hold only some of the slots; refusals are
// logged a few at a time per host, with what the sender controls quoted. Listening on every
// address, it also binds the loopback address on the same port, so that a flood from the network
// cannot fill the queue that this machine's controllers are read from.
class OscRemoteServer : public QObject {
    Q_OBJECT

public:
    static constexpr int maximumTcpConnections = 16;
    // Connections from other hosts that have not given the passcode never take more slots than
    // this, so that this machine's controllers and connected senders always find one.
    static constexpr int maximumStrangerConnections = 8;
    // A connection from another host that has not given the passcode within this is dropped, and
    // so is one that sends this many messages it is refused.
    static constexpr std::chrono::seconds strangerGrace{5};
    static constexpr int strangerRefusalLimit = 16;
    // A TCP client that reads none of its replies is dropped once this much waits to be written.
    static constexpr qint64 maximumTcpBacklog = 256 * 1024;
    static constexpr int updateIntervalMs = 100;

    explicit OscRemoteServer(PlaybackCommandCore& core, const MonotonicClock& clock = MonotonicClock::system(),
                             QObject* parent = nullptr);
    ~OscRemoteServer() override;

    // Listens as configured (closing what listened before); the reason when it cannot.
    std::optional<QString> listen(const OscServerConfiguration& configuration);
    void close();

    bool isListening() const;
    QHostAddress address() const;
    quint16 port() const;

private:
    struct Sender {
        QString key;       // the session's key
        QString name;      // for the log and the commands: "udp 10.0.0.5:50123"
        QHostAddress peer;
        quint16 port = 0;
        QTcpSocket* tcp = nullptr;
        QUdpSocket* udp = nullptr; // the socket a UDP sender wrote to, which answers it
    };
    struct Connection {
        QString key;
        std::shared_ptr<SlipFrameDecoder> decoder;
        MonotonicClock::Duration openedAt{};
        bool fromThisMachine = false;
        bool hasConnected = false;
        int refusals = 0;
    };

    void readDatagrams(QUdpSocket* socket);
    void acceptConnections();
    void readConnection(QTcpSocket* socket);
    void dropConnection(QTcpSocket* socket, const QString& why);
    bool makeRoomFor(bool fromThisMachine);
    void handlePacket(const QByteArray& packet, const Sender& sender);
    void handleMessage(const OscMessage& message, const Sender& sender);
    void handleConnect(const OscMessage& message, const Sender& sender);
    void refuse(const Sender& sender, const QString& line);
    void answer(const Sender& sender, bool asked, const QString& address, const QString& status, const QJsonValue& data);
    void send(const Sender& sender, const QByteArray& packet);
    void sendTo(const OscSession& session, const QByteArray& packet);
    void playerChanged();
    void pushUpdates();
    void housekeeping();
    bool isTrusted(const QHostAddress& peer) const;
    bool isConnected(const QString& key);

    PlaybackCommandCore& m_core;
    const MonotonicClock& m_clock;
    OscServerConfiguration m_configuration;
    OscSessionTable m_sessions;
    OscPasscodeGuard m_passcodes;
    OscLogThrottle m_refusalLog;
    std::unique_ptr<QUdpSocket> m_udp;
    // This machine's own sockets when listening on every address (127.0.0.1 and/or ::1).
    std::vector<std::unique_ptr<QUdpSocket>> m_loopbackUdp;
    std::unique_ptr<QTcpServer> m_tcp;
    QHash<QTcpSocket*, Connection> m_connections;
    QHash<QString, QPointer<QTcpSocket>> m_connectionByKey;
    QTimer m_updateTimer;
    QTimer m_housekeepingTimer;
    QElapsedTimer m_sinceLastUpdate;
    QJsonObject m_lastState;
    int m_nextConnection = 1;
};

} // namespace quorvel
