#pragma once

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

#include <memory>
#include <optional>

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
class OscRemoteServer : public QObject {
    Q_OBJECT

public:
    static constexpr int maximumTcpConnections = 16;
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
    };

    void readDatagrams();
    void acceptConnections();
    void readConnection(QTcpSocket* socket);
    void handlePacket(const QByteArray& packet, const Sender& sender);
    void handleMessage(const OscMessage& message, const Sender& sender);
    void answer(const Sender& sender, bool asked, const QString& address, const QString& status, const QJsonValue& data);
    void send(const Sender& sender, const QByteArray& packet);
    void sendTo(const OscSession& session, const QByteArray& packet);
    void playerChanged();
    void pushUpdates();
    bool isTrusted(const QHostAddress& peer) const;

    PlaybackCommandCore& m_core;
    OscServerConfiguration m_configuration;
    OscSessionTable m_sessions;
    std::unique_ptr<QUdpSocket> m_udp;
    std::unique_ptr<QTcpServer> m_tcp;
    QHash<QTcpSocket*, std::shared_ptr<SlipFrameDecoder>> m_connections;
    QHash<QString, QPointer<QTcpSocket>> m_connectionByKey;
    QTimer m_updateTimer;
    QTimer m_expiryTimer;
    QElapsedTimer m_sinceLastUpdate;
    QJsonObject m_lastState;
    int m_nextConnection = 1;
};

} // namespace quorvel
