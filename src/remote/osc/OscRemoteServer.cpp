#include "OscRemoteServer.h"

#include "AudioPlaybackController.h"
#include "OscAddressMap.h"
#include "OscMessage.h"
#include "OscReplies.h"
#include "PlaybackSession.h"
#include "SlipFrameDecoder.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace quorvel {

namespace {

Q_LOGGING_CATEGORY(oscLog, "quorvel.remote.osc")

// Work done per turn of the event loop before the rest waits for the next turn, so that a flood
// of packets never holds up the window.
constexpr int datagramsPerTurn = 64;
constexpr qint64 tcpBytesPerTurn = 16 * 1024;

QHostAddress plain(const QHostAddress& address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4) : address;
}

// Compares without stopping at the first difference, so that the time taken tells nothing.
bool samePasscode(const QString& given, const QString& expected)
{
    const QByteArray a = given.toUtf8();
    const QByteArray b = expected.toUtf8();
    unsigned difference = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < b.size(); ++i)
        difference |= unsigned(char(i < a.size() ? a.at(i) : 0) ^ b.at(i));
    return difference == 0;
}

QString outcomeName(PlaybackCommandOutcome outcome)
{
    switch (outcome) {
    case PlaybackCommandOutcome::performed: return QStringLiteral("performed");
    case PlaybackCommandOutcome::ignoredByGoGuard: return QStringLiteral("ignoredByGoGuard");
    case PlaybackCommandOutcome::refused: break;
    }
    return QStringLiteral("refused");
}

QString outcomeStatus(PlaybackCommandOutcome outcome)
{
    switch (outcome) {
    case PlaybackCommandOutcome::performed: return QStringLiteral("ok");
    case PlaybackCommandOutcome::ignoredByGoGuard: return QStringLiteral("ignored");
    case PlaybackCommandOutcome::refused: break;
    }
    return QStringLiteral("error");
}

} // namespace

OscRemoteServer::OscRemoteServer(PlaybackCommandCore& core, const MonotonicClock& clock, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_sessions(clock)
{
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &OscRemoteServer::pushUpdates);
    m_expiryTimer.setInterval(5000);
    connect(&m_expiryTimer, &QTimer::timeout, this, [this] { m_sessions.expire(); });
    m_sinceLastUpdate.start();

    const AudioPlaybackController& player = core.session().player();
    for (auto signal : {&AudioPlaybackController::playbackStatusChanged, &AudioPlaybackController::currentCueIDChanged,
                        &AudioPlaybackController::currentTimeChanged, &AudioPlaybackController::durationChanged})
        connect(&player, signal, this, &OscRemoteServer::playerChanged);
}

OscRemoteServer::~OscRemoteServer()
{
    close();
}

std::optional<QString> OscRemoteServer::listen(const OscServerConfiguration& configuration)
{
    close();
    if (std::optional<QString> problem = configuration.problem())
        return problem;
    const QHostAddress address = configuration.hostAddress();
    std::unique_ptr<QUdpSocket> udp;
    std::unique_ptr<QTcpServer> tcp;
    // Port 0 takes any free UDP port, which TCP may hold already: then another one is tried.
    for (int attempt = 0; !tcp; ++attempt) {
        udp = std::make_unique<QUdpSocket>();
        // Not shared: a second player on the same port must fail here, not split the datagrams.
        if (!udp->bind(address, configuration.port, QAbstractSocket::DontShareAddress))
            return QStringLiteral("cannot listen on %1 port %2 (UDP): %3")
                .arg(configuration.address)
                .arg(configuration.port)
                .arg(udp->errorString());
        tcp = std::make_unique<QTcpServer>();
        tcp->setMaxPendingConnections(maximumTcpConnections);
        if (tcp->listen(address, udp->localPort()))
            break;
        if (configuration.port != 0 || attempt == 9)
            return QStringLiteral("cannot listen on %1 port %2 (TCP): %3")
                .arg(configuration.address)
                .arg(udp->localPort())
                .arg(tcp->errorString());
        tcp.reset();
    }
    m_configuration = configuration;
    m_udp = std::move(udp);
    m_tcp = std::move(tcp);
    connect(m_udp.get(), &QUdpSocket::readyRead, this, &OscRemoteServer::readDatagrams);
    connect(m_tcp.get(), &QTcpServer::newConnection, this, &OscRemoteServer::acceptConnections);
    m_expiryTimer.start();
    qCInfo(oscLog).noquote() << QStringLiteral("OSC: listening on %1 port %2 (UDP and TCP)%3")
                                    .arg(configuration.address)
                                    .arg(port())
                                    .arg(configuration.passcode.isEmpty() ? QString()
                                                                          : QStringLiteral(", passcode required off this machine"));
    return std::nullopt;
}

void OscRemoteServer::close()
{
    for (QTcpSocket* socket : m_connections.keys()) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_connections.clear();
    m_connectionByKey.clear();
    m_udp.reset();
    m_tcp.reset();
    m_expiryTimer.stop();
    m_updateTimer.stop();
    m_sessions.clear();
}

bool OscRemoteServer::isListening() const
{
    return m_udp && m_tcp && m_tcp->isListening();
}

QHostAddress OscRemoteServer::address() const
{
    return m_udp ? m_udp->localAddress() : QHostAddress();
}

quint16 OscRemoteServer::port() const
{
    return m_udp ? m_udp->localPort() : 0;
}

bool OscRemoteServer::isTrusted(const QHostAddress& peer) const
{
    const QHostAddress address = plain(peer);
    return address == QHostAddress(QHostAddress::LocalHost) || address == QHostAddress(QHostAddress::LocalHostIPv6);
}

void OscRemoteServer::readDatagrams()
{
    if (!m_udp)
        return;
    for (int i = 0; i < datagramsPerTurn && m_udp->hasPendingDatagrams(); ++i) {
        if (m_udp->pendingDatagramSize() > OscPackets::maximumPacketSize) {
            QHostAddress peer;
            quint16 port = 0;
            m_udp->readDatagram(nullptr, 0, &peer, &port);
            qCInfo(oscLog).noquote() << QStringLiteral("OSC udp %1:%2: dropped an oversized packet")
                                            .arg(plain(peer).toString())
                                            .arg(port);
            continue;
        }
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        const QHostAddress peer = plain(datagram.senderAddress());
        const quint16 port = quint16(datagram.senderPort());
        const Sender sender{QStringLiteral("udp ") + peer.toString(),
                            QStringLiteral("udp %1:%2").arg(peer.toString()).arg(port), peer, port, nullptr};
        handlePacket(datagram.data(), sender);
        if (!m_udp)
            return;
    }
    if (m_udp->hasPendingDatagrams())
        QMetaObject::invokeMethod(this, &OscRemoteServer::readDatagrams, Qt::QueuedConnection);
}

void OscRemoteServer::acceptConnections()
{
    while (m_tcp && m_tcp->hasPendingConnections()) {
        QTcpSocket* socket = m_tcp->nextPendingConnection();
        if (m_connections.size() >= maximumTcpConnections) {
            qCInfo(oscLog).noquote() << QStringLiteral("OSC tcp %1: refused, %2 connections are open")
                                            .arg(plain(socket->peerAddress()).toString())
                                            .arg(maximumTcpConnections);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const QString key = QStringLiteral("tcp %1").arg(m_nextConnection++);
        socket->setProperty("oscKey", key);
        m_connections.insert(socket, std::make_shared<SlipFrameDecoder>(OscPackets::maximumPacketSize));
        m_connectionByKey.insert(key, socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readConnection(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, key] {
            m_connections.remove(socket);
            m_connectionByKey.remove(key);
            m_sessions.remove(key);
            socket->deleteLater();
        });
    }
}

void OscRemoteServer::readConnection(QTcpSocket* socket)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.cend())
        return;
    const std::shared_ptr<SlipFrameDecoder> decoder = *found;
    const QHostAddress peer = plain(socket->peerAddress());
    const Sender sender{socket->property("oscKey").toString(),
                        QStringLiteral("tcp %1:%2").arg(peer.toString()).arg(socket->peerPort()), peer,
                        socket->peerPort(), socket};
    const int droppedBefore = decoder->droppedFrames();
    for (const QByteArray& frame : decoder->feed(socket->read(tcpBytesPerTurn))) {
        handlePacket(frame, sender);
        if (!m_connections.contains(socket))
            return;
    }
    if (decoder->droppedFrames() != droppedBefore)
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: dropped a malformed or oversized frame").arg(sender.name);
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, [this, socket = QPointer<QTcpSocket>(socket)] {
            if (socket)
                readConnection(socket);
        }, Qt::QueuedConnection);
}

void OscRemoteServer::handlePacket(const QByteArray& packet, const Sender& sender)
{
    const std::optional<QList<OscMessage>> messages = OscPackets::decode(packet);
    if (!messages) {
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: dropped a malformed packet of %2 bytes")
                                        .arg(sender.name)
                                        .arg(packet.size());
        return;
    }
    for (const OscMessage& message : *messages) {
        handleMessage(message, sender);
        if (sender.tcp && !m_connections.contains(sender.tcp))
            return;
    }
}

void OscRemoteServer::handleMessage(const OscMessage& message, const Sender& sender)
{
    const OscRequest request = OscAddressMap::interpret(message, sender.name);
    const bool overTcp = sender.tcp != nullptr;
    OscSession* session = m_sessions.find(sender.key);

    if (request.kind == OscRequest::Kind::connect) {
        // The passcode itself is never logged.
        bool accepted = !m_configuration.passcode.isEmpty() && samePasscode(request.passcode, m_configuration.passcode);
        QString answerText = accepted ? QStringLiteral("connected")
            : m_configuration.passcode.isEmpty() ? QStringLiteral("no passcode is set on this machine")
                                                 : QStringLiteral("wrong passcode");
        if (accepted) {
            session = m_sessions.heardFrom(sender.key, sender.peer);
            if (session)
                session->authenticated = true;
            else {
                accepted = false;
                answerText = QStringLiteral("too many senders");
            }
        }
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: /connect %2").arg(sender.name, accepted ? "accepted" : "refused");
        answer(sender, true, message.address, accepted ? QStringLiteral("ok") : QStringLiteral("error"), answerText);
        return;
    }
    if (!isTrusted(sender.peer) && !(session && session->authenticated)) {
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: %2 refused: no session; /connect with the passcode first")
                                        .arg(sender.name, message.address);
        // A UDP sender that has not connected is not answered: its address may be forged.
        answer(sender, overTcp, message.address, QStringLiteral("error"),
               QStringLiteral("send /connect with the passcode first"));
        return;
    }
    session = m_sessions.heardFrom(sender.key, sender.peer);
    if (!session) {
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: %2 refused: too many senders").arg(sender.name, message.address);
        answer(sender, overTcp, message.address, QStringLiteral("error"), QStringLiteral("too many senders"));
        return;
    }
    const bool asked = overTcp || session->wantsReplies;

    switch (request.kind) {
    case OscRequest::Kind::replies:
        session->wantsReplies = request.enable;
        answer(sender, overTcp || request.enable, message.address, QStringLiteral("ok"), request.enable);
        return;
    case OscRequest::Kind::updates:
        session->wantsUpdates = request.enable;
        session->updatePort = sender.port;
        answer(sender, asked, message.address, QStringLiteral("ok"), request.enable);
        if (request.enable)
            send(sender, OscReplies::update(OscReplies::playerState(m_core.session())));
        return;
    case OscRequest::Kind::unknownAddress:
    case OscRequest::Kind::badArguments:
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: %2 ignored: %3").arg(sender.name, message.address, request.problem);
        answer(sender, asked, message.address, QStringLiteral("error"), request.problem);
        return;
    case OscRequest::Kind::release:
        answer(sender, asked, message.address, QStringLiteral("ignored"), QStringLiteral("release"));
        return;
    case OscRequest::Kind::command: {
        const PlaybackCommandOutcome outcome = m_core.submit(request.command);
        const QString name = PlaybackCommands::name(request.command);
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: %2 -> %3: %4")
                                        .arg(sender.name, message.address, name, outcomeName(outcome));
        answer(sender, asked, message.address, outcomeStatus(outcome),
               QJsonObject{{"command", name}, {"outcome", outcomeName(outcome)}});
        return;
    }
    case OscRequest::Kind::connect:
        return;
    }
}

void OscRemoteServer::answer(const Sender& sender, bool asked, const QString& address, const QString& status,
                             const QJsonValue& data)
{
    if (asked)
        send(sender, OscReplies::reply(address, status, data));
}

void OscRemoteServer::send(const Sender& sender, const QByteArray& packet)
{
    if (sender.tcp) {
        sender.tcp->write(SlipFrameDecoder::encode(packet));
        if (sender.tcp->bytesToWrite() > maximumTcpBacklog) {
            qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: dropped, it reads none of its replies").arg(sender.name);
            sender.tcp->abort();
        }
    } else if (m_udp) {
        m_udp->writeDatagram(packet, sender.peer, sender.port);
    }
}

void OscRemoteServer::sendTo(const OscSession& session, const QByteArray& packet)
{
    if (const QPointer<QTcpSocket> socket = m_connectionByKey.value(session.key)) {
        send(Sender{session.key, session.key, session.peer, session.updatePort, socket.data()}, packet);
        return;
    }
    if (m_udp && !session.key.startsWith(QLatin1String("tcp ")))
        m_udp->writeDatagram(packet, session.peer, session.updatePort);
}

void OscRemoteServer::playerChanged()
{
    if (!isListening() || m_updateTimer.isActive() || m_sessions.subscribers().isEmpty())
        return;
    const qint64 wait = std::max<qint64>(0, updateIntervalMs - m_sinceLastUpdate.elapsed());
    m_updateTimer.start(int(wait));
}

void OscRemoteServer::pushUpdates()
{
    const QJsonObject state = OscReplies::playerState(m_core.session());
    if (state == m_lastState)
        return;
    m_lastState = state;
    m_sinceLastUpdate.restart();
    const QByteArray packet = OscReplies::update(state);
    for (const OscSession& session : m_sessions.subscribers())
        sendTo(session, packet);
}

} // namespace quorvel
