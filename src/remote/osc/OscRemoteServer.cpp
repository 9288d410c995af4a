/*
 * Serves the player's remote control over OSC on one port, by UDP datagrams and by SLIP-framed
 * TCP. readDatagrams() and readConnection() describe the origin in a Sender and call
 * handlePacket(), which decodes the packet and passes its messages to handleMessage(). Commands go
 * to the command core, and answers return through answer() and send(). A sender off this machine
 * needs an accepted /connect first. A send or a refusal may drop a TCP connection together with
 * its session, so the loops check that the connection still exists before they go on.
 */
#include "OscRemoteServer.h"

#include "AudioPlaybackController.h"
#include "OscAddressMap.h"
#include "OscLogText.h"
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
// of packets never holds up the window: a number of datagrams per socket or a slice of time,
// whichever comes first, and a number of bytes per connection.
constexpr int datagramsPerTurn = 64;
constexpr qint64 turnBudgetNs = 4'000'000;
constexpr qint64 tcpBytesPerTurn = 16 * 1024;

// The one message a sender without a session may send, as its packet begins.
constexpr QByteArrayView connectPrefix("/connect\0", 9);

// A socket listening on both families reports an IPv4 peer in its IPv6-mapped form. Unwrapping it
// lets the loopback check, the session keys, the log throttle and the passcode guard see one form
// of the address.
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
    // The sizes go in first, since the loop covers only the expected length: "12345x" against
    // "12345" shows no differing byte there, but 6 ^ 5 leaves 3.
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

// Whole seconds, rounded up, for the log and the replies.
qint64 secondsOf(MonotonicClock::Duration duration)
{
    // A wait of 200 ms reads as 1 s; rounding down would tell the sender to try again in 0 s.
    return std::chrono::ceil<std::chrono::seconds>(duration).count();
}

// The loopback addresses to bind beside a listen on every address.
QList<QHostAddress> loopbackBeside(const QHostAddress& address)
{
    if (address == QHostAddress(QHostAddress::AnyIPv4))
        return {QHostAddress(QHostAddress::LocalHost)};
    if (address == QHostAddress(QHostAddress::AnyIPv6))
        return {QHostAddress(QHostAddress::LocalHostIPv6)};
    if (address == QHostAddress(QHostAddress::Any))
        return {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
    // A single address needs no second socket, and listen() then binds without sharing the port.
    return {};
}

} // namespace

OscRemoteServer::OscRemoteServer(PlaybackCommandCore& core, const MonotonicClock& clock, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_clock(clock)
    , m_sessions(clock)
    , m_passcodes(clock)
    , m_refusalLog(clock)
{
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &OscRemoteServer::pushUpdates);
    m_housekeepingTimer.setInterval(1000);
    connect(&m_housekeepingTimer, &QTimer::timeout, this, &OscRemoteServer::housekeeping);
    m_sinceLastUpdate.start();

    // Four signals share one slot, since the whole state is read when the update goes out and not
    // taken from the signal.
    const AudioPlaybackController& player = core.session().player();
    for (auto signal : {&AudioPlaybackController::playbackStatusChanged, &AudioPlaybackController::currentCueIDChanged,
                        &AudioPlaybackController::currentTimeChanged, &AudioPlaybackController::durationChanged})
        connect(&player, signal, this, &OscRemoteServer::playerChanged);
}

OscRemoteServer::~OscRemoteServer()
{
    // Cuts the sockets' signals while the members their handlers use still exist.
    close();
}

std::optional<QString> OscRemoteServer::listen(const OscServerConfiguration& configuration)
{
    // Closing first means that a failed listen, a bad configuration included, leaves the server
    // stopped instead of running with the old settings. It also frees the old port for binding
    // again.
    close();
    if (std::optional<QString> problem = configuration.problem())
        return problem;
    const QHostAddress address = configuration.hostAddress();
    const QList<QHostAddress> loopback = loopbackBeside(address);
    // Beside a socket of its own on the loopback address, the one on every address must let it
    // share the port; either way a second player on the same port fails at the TCP listen below.
    const QAbstractSocket::BindMode mode = loopback.isEmpty() ? QAbstractSocket::DontShareAddress
                                                              : QAbstractSocket::ShareAddress;
    std::unique_ptr<QUdpSocket> udp;
    std::unique_ptr<QTcpServer> tcp;
    std::vector<std::unique_ptr<QUdpSocket>> loopbackUdp;
    // Port 0 takes any free UDP port, which TCP or the loopback address may hold already: then
    // another one is tried.
    for (int attempt = 0; !tcp; ++attempt) {
        udp = std::make_unique<QUdpSocket>();
        if (!udp->bind(address, configuration.port, mode))
            return QStringLiteral("cannot listen on %1 port %2 (UDP): %3")
                .arg(configuration.address)
                .arg(configuration.port)
                .arg(udp->errorString());
        const quint16 port = udp->localPort();
        QString failure;
        loopbackUdp.clear();
        for (const QHostAddress& local : loopback) {
            auto socket = std::make_unique<QUdpSocket>();
            if (!socket->bind(local, port, QAbstractSocket::ShareAddress)) {
                failure = QStringLiteral("cannot listen on %1 port %2 (UDP): %3")
                              .arg(local.toString())
                              .arg(port)
                              .arg(socket->errorString());
                break;
            }
            loopbackUdp.push_back(std::move(socket));
        }
        if (failure.isEmpty()) {
            tcp = std::make_unique<QTcpServer>();
            tcp->setMaxPendingConnections(maximumTcpConnections);
            if (!tcp->listen(address, port)) {
                failure = QStringLiteral("cannot listen on %1 port %2 (TCP): %3")
                              .arg(configuration.address)
                              .arg(port)
                              .arg(tcp->errorString());
                tcp.reset();
            }
        }
        // A fixed port gets one attempt and port 0 gets ten (0 to 9); the caller sees the last
        // failure.
        if (!tcp && (configuration.port != 0 || attempt == 9))
            return failure;
    }
    m_configuration = configuration;
    m_udp = std::move(udp);
    m_loopbackUdp = std::move(loopbackUdp);
    m_tcp = std::move(tcp);
    connect(m_udp.get(), &QUdpSocket::readyRead, this, [this] { readDatagrams(m_udp.get()); });
    for (const std::unique_ptr<QUdpSocket>& socket : m_loopbackUdp)
        connect(socket.get(), &QUdpSocket::readyRead, this, [this, s = socket.get()] { readDatagrams(s); });
    connect(m_tcp.get(), &QTcpServer::newConnection, this, &OscRemoteServer::acceptConnections);
    m_housekeepingTimer.start();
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
        // The signals are cut before abort(), which would otherwise run the disconnected handler,
        // and its changes to the tables, from inside this loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_connections.clear();
    m_connectionByKey.clear();
    m_udp.reset();
    m_loopbackUdp.clear();
    m_tcp.reset();
    m_housekeepingTimer.stop();
    m_updateTimer.stop();
    m_sessions.clear();
    m_passcodes.clear();
    m_refusalLog.clear();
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
    // The port in use, which is not the configured one when that is 0; 0 while closed.
    return m_udp ? m_udp->localPort() : 0;
}

// Only the two loopback addresses count. A peer seen under this machine's network address is
// treated as a stranger.
bool OscRemoteServer::isTrusted(const QHostAddress& peer) const
{
    const QHostAddress address = plain(peer);
    return address == QHostAddress(QHostAddress::LocalHost) || address == QHostAddress(QHostAddress::LocalHostIPv6);
}

// The key stands for the host over UDP and for the single connection over TCP. One UDP /connect
// therefore covers the host's other ports, while a new TCP connection must send its own.
bool OscRemoteServer::isConnected(const QString& key)
{
    const OscSession* session = m_sessions.find(key);
    return session && session->authenticated;
}

// Called only for the socket's readyRead. What the budget leaves is read at the socket's next
// notice, which comes on the next turn while datagrams wait. Nothing else may read the socket:
// a notice answered by no read (because something else emptied the socket first) makes Qt stop
// notifying for good.
void OscRemoteServer::readDatagrams(QUdpSocket* socket)
{
    // If handling a packet closes the server, this socket is deleted; the loop tests the guard
    // before it touches the pointer again.
    const QPointer<QUdpSocket> alive(socket);
    QElapsedTimer turn;
    turn.start();
    for (int i = 0; i < datagramsPerTurn && alive && socket->hasPendingDatagrams(); ++i) {
        // The first datagram is read whatever the clock says, so a notice with a datagram waiting
        // is answered by a read.
        if (i > 0 && turn.nsecsElapsed() > turnBudgetNs)
            break;
        if (socket->pendingDatagramSize() > OscPackets::maximumPacketSize) {
            QHostAddress peer;
            quint16 port = 0;
            // Reading into no buffer takes the datagram off the queue and discards its bytes; left
            // there, it would hold up those behind it.
            socket->readDatagram(nullptr, 0, &peer, &port);
            peer = plain(peer);
            refuse(Sender{QString(), QStringLiteral("udp %1:%2").arg(peer.toString()).arg(port), peer, port, nullptr, socket},
                   QStringLiteral("dropped an oversized packet"));
            continue;
        }
        const QNetworkDatagram datagram = socket->receiveDatagram();
        const QHostAddress peer = plain(datagram.senderAddress());
        const quint16 port = quint16(datagram.senderPort());
        // The key leaves out the port and the name carries it: a session belongs to the host,
        // while answers go to the port the packet came from.
        const Sender sender{QStringLiteral("udp ") + peer.toString(),
                            QStringLiteral("udp %1:%2").arg(peer.toString()).arg(port), peer, port, nullptr, socket};
        handlePacket(datagram.data(), sender);
    }
}

// Decides whether a new connection gets a slot. A stranger here is a peer off this machine without
// an accepted /connect. New strangers are held to a limit of their own besides the total, and push
// nobody out. A sender on this machine may, when the table is full, take the slot of the stranger
// that has waited longest.
bool OscRemoteServer::makeRoomFor(bool fromThisMachine)
{
    QTcpSocket* longestWaiting = nullptr;
    MonotonicClock::Duration openedAt = MonotonicClock::Duration::max();
    int strangers = 0;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (it->fromThisMachine || it->hasConnected)
            continue;
        ++strangers;
        if (it->openedAt < openedAt) {
            openedAt = it->openedAt;
            longestWaiting = it.key();
        }
    }
    if (!fromThisMachine)
        return strangers < maximumStrangerConnections && m_connections.size() < maximumTcpConnections;
    if (m_connections.size() < maximumTcpConnections)
        return true;
    if (!longestWaiting)
        return false;
    dropConnection(longestWaiting, QStringLiteral("dropped to make room for a sender on this machine"));
    return true;
}

void OscRemoteServer::acceptConnections()
{
    while (m_tcp && m_tcp->hasPendingConnections()) {
        QTcpSocket* socket = m_tcp->nextPendingConnection();
        const QHostAddress peer = plain(socket->peerAddress());
        const bool fromThisMachine = isTrusted(peer);
        if (!makeRoomFor(fromThisMachine)) {
            refuse(Sender{QString(), QStringLiteral("tcp %1:%2").arg(peer.toString()).arg(socket->peerPort()), peer,
                          socket->peerPort(), nullptr, nullptr},
                   QStringLiteral("connection refused, no slot is free"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // close() does not reset the counter, so a connection made after a new listen doesn't get
        // the key of an earlier one.
        const QString key = QStringLiteral("tcp %1").arg(m_nextConnection++);
        m_connections.insert(socket, Connection{key, std::make_shared<SlipFrameDecoder>(OscPackets::maximumPacketSize),
                                                m_clock.now(), fromThisMachine});
        m_connectionByKey.insert(key, socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readConnection(socket); });
        // Runs when the peer leaves or when send() aborts the socket. The session goes with the
        // connection, so a sender that returns must /connect again. The socket is still emitting
        // this signal, hence deleteLater() and not delete.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, key] {
            m_connections.remove(socket);
            m_connectionByKey.remove(key);
            m_sessions.remove(key);
            socket->deleteLater();
        });
    }
}

void OscRemoteServer::dropConnection(QTcpSocket* socket, const QString& why)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.cend())
        return;
    // Key and peer are read first: removing the entry invalidates `found`, and abort() clears the
    // peer address.
    const QString key = found->key;
    const QHostAddress peer = plain(socket->peerAddress());
    // The Sender carries no socket, so refuse() only logs. With one, it could count this line as a
    // refusal and call back here.
    refuse(Sender{key, QStringLiteral("tcp %1:%2").arg(peer.toString()).arg(socket->peerPort()), peer, socket->peerPort(),
                  nullptr, nullptr},
           why);
    m_connections.remove(socket);
    m_connectionByKey.remove(key);
    m_sessions.remove(key);
    // The handler's work is already done above, so it is disconnected before abort() would signal
    // it.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void OscRemoteServer::readConnection(QTcpSocket* socket)
{
    const auto found = m_connections.constFind(socket);
    if (found == m_connections.cend())
        return;
    // This copy of the pointer keeps the decoder alive while its frames are handled, though one of
    // them may drop the connection and its entry.
    const std::shared_ptr<SlipFrameDecoder> decoder = found->decoder;
    const QHostAddress peer = plain(socket->peerAddress());
    const Sender sender{found->key, QStringLiteral("tcp %1:%2").arg(peer.toString()).arg(socket->peerPort()), peer,
                        socket->peerPort(), socket, nullptr};
    const int droppedBefore = decoder->droppedFrames();
    for (const QByteArray& frame : decoder->feed(socket->read(tcpBytesPerTurn))) {
        handlePacket(frame, sender);
        // A refusal or an overfull send buffer may have dropped the connection during this frame;
        // the frames after it are then discarded.
        if (!m_connections.contains(socket))
            return;
    }
    if (decoder->droppedFrames() != droppedBefore)
        refuse(sender, QStringLiteral("dropped a malformed or oversized frame"));
    // Bytes already buffered bring no new readyRead, so a queued call takes up the rest, and other
    // events get their turn in between. The QPointer covers a socket deleted before then.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, [this, socket = QPointer<QTcpSocket>(socket)] {
            if (socket)
                readConnection(socket);
        }, Qt::QueuedConnection);
}

// Over TCP a stranger's packet is decoded, then refused with an answer in handleMessage(). Over
// UDP the prefix with its zero decides first: "/connected" fails at the ninth byte, and a bundle
// fails at the first, even when it holds a /connect.
void OscRemoteServer::handlePacket(const QByteArray& packet, const Sender& sender)
{
    // A stranger may only connect: over UDP, where nothing it sends is answered, what is not a
    // /connect is dropped unread.
    if (!sender.tcp && !QByteArrayView(packet).startsWith(connectPrefix) && !isTrusted(sender.peer)
        && !isConnected(sender.key)) {
        refuse(sender, QStringLiteral("a packet refused: no session; /connect with the passcode first"));
        return;
    }
    const std::optional<QList<OscMessage>> messages = OscPackets::decode(packet);
    if (!messages) {
        refuse(sender, QStringLiteral("dropped a malformed packet of %1 bytes").arg(packet.size()));
        return;
    }
    for (const OscMessage& message : *messages) {
        handleMessage(message, sender);
        // A bundle's messages run in order, and the rest are abandoned once one of them has cost
        // the sender its connection.
        if (sender.tcp && !m_connections.contains(sender.tcp))
            return;
    }
}

// Logs a refusal through the throttle and, for a stranger on TCP, counts it towards the limit that
// ends the connection. The count rises even when the line is held back. After a call the sender's
// connection may be gone.
void OscRemoteServer::refuse(const Sender& sender, const QString& line)
{
    if (const std::optional<int> left = m_refusalLog.admit(sender.peer.toString()))
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: %2%3").arg(sender.name, line, OscLogThrottle::suppressedNote(*left));
    if (!sender.tcp)
        return;
    const auto found = m_connections.find(sender.tcp);
    if (found == m_connections.end() || found->fromThisMachine || found->hasConnected)
        return;
    if (++found->refusals >= strangerRefusalLimit)
        dropConnection(sender.tcp, QStringLiteral("dropped after %1 refused messages").arg(strangerRefusalLimit));
}

void OscRemoteServer::handleConnect(const OscMessage& message, const Sender& sender)
{
    const OscRequest request = OscAddressMap::interpret(message, sender.name);
    const bool trusted = isTrusted(sender.peer);
    if (!trusted) {
        if (const MonotonicClock::Duration wait = m_passcodes.remainingLockOut(sender.peer); wait.count() > 0) {
            // Not answered over UDP, where the sender's address may be forged.
            answer(sender, sender.tcp != nullptr, message.address, QStringLiteral("error"),
                   QStringLiteral("too many wrong passcodes; try again in %1 s").arg(secondsOf(wait)));
            refuse(sender, QStringLiteral("/connect refused unread: locked out for another %1 s after %2 wrong passcodes")
                               .arg(secondsOf(wait))
                               .arg(m_passcodes.failures(sender.peer)));
            return;
        }
    }
    // With no passcode configured nothing is accepted, not even an empty one, which leaves the
    // remote control to this machine alone.
    bool accepted = request.kind == OscRequest::Kind::connect && !m_configuration.passcode.isEmpty()
        && samePasscode(request.passcode, m_configuration.passcode);
    QString answerText = accepted                                    ? QStringLiteral("connected")
        : request.kind != OscRequest::Kind::connect                  ? request.problem
        : m_configuration.passcode.isEmpty()                         ? QStringLiteral("no passcode is set on this machine")
                                                                     : QStringLiteral("wrong passcode");
    if (accepted) {
        OscSession* session = m_sessions.heardFrom(sender.key, sender.peer);
        if (session) {
            session->authenticated = true;
            // The connection stops counting as a stranger's, which exempts it from the refusal
            // limit, the grace period and being dropped to make room.
            if (const auto found = m_connections.find(sender.tcp); sender.tcp && found != m_connections.end())
                found->hasConnected = true;
            m_passcodes.recordSuccess(sender.peer);
        } else {
            accepted = false;
            answerText = QStringLiteral("too many senders");
        }
    }
    // Whether this wrong passcode starts a lock-out; a sender on this machine is never slowed down.
    MonotonicClock::Duration lockOut{};
    if (!accepted && !trusted && request.kind == OscRequest::Kind::connect && !m_configuration.passcode.isEmpty()) {
        lockOut = m_passcodes.recordFailure(sender.peer);
        if (lockOut.count() > 0)
            answerText = QStringLiteral("wrong passcode; try again in %1 s").arg(secondsOf(lockOut));
    }
    // This answer goes out over UDP too, though the sender may not have asked for replies yet; it
    // tells the sender whether it is connected.
    answer(sender, true, message.address, accepted ? QStringLiteral("ok") : QStringLiteral("error"), answerText);
    // The passcode itself is never logged.
    if (accepted) {
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: /connect accepted").arg(sender.name);
    } else if (lockOut.count() > 0) {
        // Once per lock-out, so never a flood: said whatever the throttle holds back.
        qCWarning(oscLog).noquote() << QStringLiteral("OSC %1: /connect refused: %2 wrong passcodes from %3, locked out for %4 s")
                                           .arg(sender.name)
                                           .arg(m_passcodes.failures(sender.peer))
                                           .arg(sender.peer.toString())
                                           .arg(secondsOf(lockOut));
        // The throttle may hold this line back, but over TCP the call still counts towards the
        // refusal limit.
        refuse(sender, QStringLiteral("/connect refused"));
    } else {
        refuse(sender, QStringLiteral("/connect refused"));
    }
}

void OscRemoteServer::handleMessage(const OscMessage& message, const Sender& sender)
{
    // Compared as plain text, so a pattern that would match /connect takes the ordinary path
    // below, with its session check.
    if (message.address == QLatin1String("/connect")) {
        handleConnect(message, sender);
        return;
    }
    const bool overTcp = sender.tcp != nullptr;
    const QString address = OscLogText::quoted(message.address);
    // Checked before the address is read: a stranger's patterns never reach the matcher.
    if (!isTrusted(sender.peer) && !isConnected(sender.key)) {
        // A UDP sender that has not connected is not answered: its address may be forged.
        answer(sender, overTcp, message.address, QStringLiteral("error"),
               QStringLiteral("send /connect with the passcode first"));
        refuse(sender, QStringLiteral("%1 refused: no session; /connect with the passcode first").arg(address));
        return;
    }
    OscSession* session = m_sessions.heardFrom(sender.key, sender.peer);
    if (!session) {
        answer(sender, overTcp, message.address, QStringLiteral("error"), QStringLiteral("too many senders"));
        refuse(sender, QStringLiteral("%1 refused: too many senders").arg(address));
        return;
    }
    // Taken before the switch, so it holds the setting from before this message. The replies
    // request passes its own new value instead: over UDP, turning replies on is confirmed and
    // turning them off is not.
    const bool asked = overTcp || session->wantsReplies;
    const OscRequest request = OscAddressMap::interpret(message, sender.name);

    switch (request.kind) {
    case OscRequest::Kind::replies:
        session->wantsReplies = request.enable;
        answer(sender, overTcp || request.enable, message.address, QStringLiteral("ok"), request.enable);
        return;
    case OscRequest::Kind::updates:
        session->wantsUpdates = request.enable;
        // Updates go to the port of the latest request, so a UDP sender that asks again from
        // another port moves them there. Set before answer(), which may drop a stalled TCP
        // connection and its session.
        session->updatePort = sender.port;
        answer(sender, asked, message.address, QStringLiteral("ok"), request.enable);
        // The first state is sent at once, even to a UDP sender without replies, and does not wait
        // for the player's next change.
        if (request.enable)
            send(sender, OscReplies::update(OscReplies::playerState(m_core.session())));
        return;
    case OscRequest::Kind::unknownAddress:
    case OscRequest::Kind::badArguments:
        answer(sender, asked, message.address, QStringLiteral("error"), request.problem);
        refuse(sender, QStringLiteral("%1 ignored: %2").arg(address, request.problem));
        return;
    case OscRequest::Kind::release:
        answer(sender, asked, message.address, QStringLiteral("ignored"), QStringLiteral("release"));
        return;
    case OscRequest::Kind::command: {
        const PlaybackCommandOutcome outcome = m_core.submit(request.command);
        const QString name = PlaybackCommands::name(request.command);
        // Logged outside the throttle, so a command handed to the core leaves its own line,
        // whatever the outcome.
        qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: %2 -> %3: %4")
                                        .arg(sender.name, address, name, outcomeName(outcome));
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

// A TCP stream has no packet borders, so packets are SLIP-framed there; a datagram carries one
// packet as it is.
void OscRemoteServer::send(const Sender& sender, const QByteArray& packet)
{
    if (sender.tcp) {
        sender.tcp->write(SlipFrameDecoder::encode(packet));
        // write() only queues, so a peer that never reads would make the buffer grow without end.
        // abort() runs the disconnected handler at once, so callers must not use the session after
        // a send.
        if (sender.tcp->bytesToWrite() > maximumTcpBacklog) {
            qCInfo(oscLog).noquote() << QStringLiteral("OSC %1: dropped, it reads none of its replies").arg(sender.name);
            sender.tcp->abort();
        }
    } else if (QUdpSocket* socket = sender.udp ? sender.udp : m_udp.get()) {
        socket->writeDatagram(packet, sender.peer, sender.port);
    }
}

void OscRemoteServer::sendTo(const OscSession& session, const QByteArray& packet)
{
    if (const QPointer<QTcpSocket> socket = m_connectionByKey.value(session.key)) {
        send(Sender{session.key, session.key, session.peer, session.updatePort, socket.data(), nullptr}, packet);
        return;
    }
    // A TCP session whose socket is gone must not fall through to UDP, where its peer and port
    // would become a datagram's target.
    if (!m_udp || session.key.startsWith(QLatin1String("tcp ")))
        return;
    // From the address the sender wrote to: this machine's own socket for this machine.
    QUdpSocket* socket = m_udp.get();
    for (const std::unique_ptr<QUdpSocket>& local : m_loopbackUdp)
        if (local->localAddress().protocol() == session.peer.protocol() && isTrusted(session.peer))
            socket = local.get();
    socket->writeDatagram(packet, session.peer, session.updatePort);
}

void OscRemoteServer::playerChanged()
{
    // A running timer already covers this change, because pushUpdates() reads the state when it
    // fires.
    if (!isListening() || m_updateTimer.isActive() || m_sessions.subscribers().isEmpty())
        return;
    // The first change after a quiet spell gives 0 and goes out on the next turn of the event
    // loop; one soon after a push waits for the rest of the interval.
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

void OscRemoteServer::housekeeping()
{
    m_sessions.expire();
    const MonotonicClock::Duration now = m_clock.now();
    // Collected first, because dropConnection() removes entries from the table the loop walks.
    QList<QTcpSocket*> late;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it)
        if (!it->fromThisMachine && !it->hasConnected && now - it->openedAt > strangerGrace)
            late.append(it.key());
    for (QTcpSocket* socket : late)
        dropConnection(socket, QStringLiteral("dropped: no /connect within %1 s").arg(strangerGrace.count()));
}

} // namespace quorvel
