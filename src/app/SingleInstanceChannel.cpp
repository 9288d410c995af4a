/*
 * Both ends of the single-player handshake over a local socket. The sending side turns a package
 * path or project request into one line, then connects, writes and reads the reply with blocking
 * waits, so it needs no event loop. The receiving side starts with `listen` and is driven by
 * signals: each accepted connection goes to `readRequest`, which replies through `answer` and then
 * emits the matching signals. `m_lock` links the two: a failed hand-over keeps it, and `listen`
 * lets go of it once the socket has been tried.
 */
#include "SingleInstanceChannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

namespace quorvel {

namespace {

const QByteArray activateCommand = QByteArrayLiteral("activate");
const QByteArray openPrefix = QByteArrayLiteral("open ");
const QByteArray newProjectCommand = QByteArrayLiteral("new-project");
const QByteArray openProjectCommand = QByteArrayLiteral("open-project");
const QByteArray okReply = QByteArrayLiteral("ok\n");
const QByteArray errorReply = QByteArrayLiteral("error\n");

// A connection that says nothing is dropped after this long, so stuck clients do not pile up.
constexpr int idleConnectionMilliseconds = 5000;

// Qt's blocking socket calls take a negative timeout as "wait forever", so the rest is clamped at
// 0, which only polls.
int remainingMilliseconds(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// Percent-encoding turns a line break in a name into %0A, so the only raw newline is the one
// ending the request. "/shows/Act 1.pkg" becomes "open /shows/Act%201.pkg\n"; the slash is
// exempted and stays readable.
QByteArray requestFor(const std::optional<QString>& packagePath)
{
    if (!packagePath || packagePath->isEmpty())
        return activateCommand + '\n';
    // Resolved here because the receiving process may have a different current folder.
    const QString absolutePath = QDir::cleanPath(QFileInfo(*packagePath).absoluteFilePath());
    return openPrefix + absolutePath.toUtf8().toPercentEncoding(QByteArrayLiteral("/")) + '\n';
}

// The path of an "open" request, or nothing when the request is not one the sender could have
// written: only printable ASCII travels, and it must decode to an absolute UTF-8 path.
std::optional<QString> decodePackagePath(const QByteArray& encoded)
{
    if (encoded.isEmpty())
        return std::nullopt;
    for (const char c : encoded) {
        if (c <= ' ' || c > '~')
            return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
    // A "%00" passes the ASCII check above but decodes to a NUL, which would cut the path short in
    // C file functions.
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString does the decoding, so `hasError` below means something only after
    // this line.
    const QString path = decoder(bytes);
    if (decoder.hasError() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

} // namespace

SingleInstanceChannel::SingleInstanceChannel(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(socketPath)
{
}

// Defined here, where QLockFile is a complete type, as the unique_ptr in the header needs.
// Destroying a held lock also unlocks it.
SingleInstanceChannel::~SingleInstanceChannel() = default;

QString SingleInstanceChannel::defaultSocketPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/quorvel-player.socket");
}

QString SingleInstanceChannel::socketPath() const
{
    return m_socketPath;
}

SingleInstanceChannel::HandOver SingleInstanceChannel::handOver(const std::optional<QString>& packagePath,
                                                                std::chrono::milliseconds timeout)
{
    return deliver(requestFor(packagePath), timeout);
}

SingleInstanceChannel::HandOver SingleInstanceChannel::handOver(ProjectRequest request, std::chrono::milliseconds timeout)
{
    const QByteArray& command = request == ProjectRequest::newProject ? newProjectCommand : openProjectCommand;
    return deliver(command + '\n', timeout);
}

// Connecting, writing and reading share one deadline, which starts after the wait for the lock. A
// lock that cannot be taken does not stop the attempt. Each failure returns `noInstance` without
// touching `m_lock`.
SingleInstanceChannel::HandOver SingleInstanceChannel::deliver(const QByteArray& request,
                                                               std::chrono::milliseconds timeout)
{
    // A channel that already listens would connect to itself and block the very thread that has to
    // accept the connection.
    if (m_socketPath.isEmpty() || m_server)
        return HandOver::noInstance;

    // Waiting for the lock is bounded too: a process that hangs between its own hand-over and
    // listening must not keep this one from starting.
    if (!m_lock)
        takeLock(timeout);

    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(remainingMilliseconds(deadline)))
        return HandOver::noInstance;

    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMilliseconds(deadline)))
            return HandOver::noInstance;
    }

    QByteArray reply;
    // Three bytes are enough to decide: "ok\n" matches whole, while "error\n" is read only as
    // "err" and fails the comparison.
    while (!reply.contains('\n') && reply.size() < okReply.size()) {
        // Buffered bytes are checked first, because `waitForReadyRead` waits for new data and
        // would overlook a reply that has already arrived.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remainingMilliseconds(deadline)))
            break;
        reply += socket.read(okReply.size() - reply.size());
    }
    socket.abort();
    if (reply != okReply)
        return HandOver::noInstance;

    // The running player has the request, so this process will not listen and others need not wait
    // for it.
    releaseLock();
    return HandOver::delivered;
}

bool SingleInstanceChannel::listen()
{
    if (m_server)
        return true;
    if (m_socketPath.isEmpty()) {
        m_errorString = QStringLiteral("no private runtime folder for the instance socket");
        return false;
    }
    // Covers a call without an earlier `handOver`. If the lock stays taken for a second, listening
    // goes ahead without it.
    if (!m_lock)
        takeLock(std::chrono::seconds(1));

    // Whatever is left at the path belongs to a player that is gone or does not answer.
    QLocalServer::removeServer(m_socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const bool listening = server->listen(m_socketPath);
    // Released only after the listen attempt, so a process waiting for the lock finds the socket
    // in place; released on failure too, so nobody waits in vain.
    releaseLock();
    if (!listening) {
        m_errorString = server->errorString();
        delete server;
        return false;
    }
    // Set only on success, since a non-null `m_server` is what marks the channel as listening.
    m_server = server;
    m_errorString.clear();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceChannel::acceptConnections);
    return true;
}

bool SingleInstanceChannel::isListening() const
{
    return m_server != nullptr;
}

QString SingleInstanceChannel::errorString() const
{
    return m_errorString;
}

void SingleInstanceChannel::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
        // Past this size the socket stops reading, so an endless request cannot grow memory.
        connection->setReadBufferSize(maximumRequestSize);
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        // `this` is the context object so that `answer` can find and cut this connection.
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] { readRequest(connection); });
        // Runs from acceptance and is not restarted by incoming data, so it limits the whole
        // exchange. With the socket as context, the timer lapses if the socket is deleted first.
        QTimer::singleShot(idleConnectionMilliseconds, connection, [connection] {
            connection->abort();
            connection->deleteLater();
        });
        // Data that came in before `readyRead` was connected may not be signalled again.
        if (connection->bytesAvailable() > 0)
            readRequest(connection);
    }
}

void SingleInstanceChannel::readRequest(QLocalSocket* connection)
{
    const qsizetype available = connection->bytesAvailable();
    // Peeking leaves a partial line in the buffer, so the next `readyRead` looks at it again from
    // its start.
    const QByteArray head = connection->peek(std::min(available, maximumRequestSize));
    const qsizetype end = head.indexOf('\n');
    if (end < 0) {
        // The read buffer holds exactly this many bytes; were it smaller, a long line without a
        // newline would never reach this refusal. A 16384-byte line whose last byte is the newline
        // still passes.
        if (available >= maximumRequestSize)
            answer(connection, errorReply);
        return;
    }

    const QByteArray line = head.left(end);
    if (line == activateCommand) {
        answer(connection, okReply);
        emit activationRequested();
        return;
    }
    if (line == newProjectCommand || line == openProjectCommand) {
        answer(connection, okReply);
        emit activationRequested();
        if (line == newProjectCommand)
            emit newProjectRequested();
        else
            emit openProjectRequested();
        return;
    }
    // An undecodable path falls through to the error reply below, with no signal emitted.
    if (line.startsWith(openPrefix)) {
        if (const std::optional<QString> path = decodePackagePath(line.mid(openPrefix.size()))) {
            answer(connection, okReply);
            emit activationRequested();
            emit packageRequested(*path);
            return;
        }
    }
    answer(connection, errorReply);
}

void SingleInstanceChannel::answer(QLocalSocket* connection, const QByteArray& reply)
{
    // One request per connection: whatever else arrives is not read.
    disconnect(connection, &QLocalSocket::readyRead, this, nullptr);
    connection->write(reply);
    connection->flush();
    // Closes once the written reply has gone out; the `disconnected` signal then schedules the
    // socket's deletion.
    connection->disconnectFromServer();
}

// `m_lock` is filled only once the lock is acquired, so non-null means held.
bool SingleInstanceChannel::takeLock(std::chrono::milliseconds timeout)
{
    auto lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    if (!lock->tryLock(int(timeout.count())))
        return false;
    m_lock = std::move(lock);
    return true;
}

void SingleInstanceChannel::releaseLock()
{
    m_lock.reset();
}

} // namespace quorvel
