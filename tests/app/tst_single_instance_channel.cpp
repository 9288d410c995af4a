/*
 * Tests the channel through which a second start of the player hands its request to the one
 * already running, over a local socket. A request is one line, either `activate`, `open` with a
 * percent-encoded absolute path, or a project command, and is answered by ok or error. Where a
 * blocking handOver() needs an answer, the answering side runs in ChannelOnThread; raw requests go
 * through exchange(), which keeps the event loop turning so that one thread can serve both ends.
 * Most tests share one socket path, so init() clears it first.
 */
#include "SingleInstanceChannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// A running player on a thread of its own: the hand-over blocks the test's main thread, so the
// side that answers needs its own event loop. Requests arrive in `events` as "activate",
// "open <path>", "new-project" and "open-project", in the order the channel announced them.
class ChannelOnThread {
public:
    // The channel is created without a parent and then moved, since Qt moves only parentless
    // objects and only from the thread that owns them. m_receiver stays on the creating thread, so
    // the queued slots append to `events` there and no lock is needed; they run only while that
    // thread turns its event loop.
    explicit ChannelOnThread(const QString& socketPath)
        : m_channel(new SingleInstanceChannel(socketPath))
    {
        m_thread.start();
        m_channel->moveToThread(&m_thread);
        QObject::connect(
            m_channel, &SingleInstanceChannel::activationRequested, &m_receiver,
            [this] { events.append(QStringLiteral("activate")); }, Qt::QueuedConnection);
        QObject::connect(
            m_channel, &SingleInstanceChannel::packageRequested, &m_receiver,
            [this](const QString& path) { events.append(QStringLiteral("open ") + path); }, Qt::QueuedConnection);
        QObject::connect(
            m_channel, &SingleInstanceChannel::newProjectRequested, &m_receiver,
            [this] { events.append(QStringLiteral("new-project")); }, Qt::QueuedConnection);
        QObject::connect(
            m_channel, &SingleInstanceChannel::openProjectRequested, &m_receiver,
            [this] { events.append(QStringLiteral("open-project")); }, Qt::QueuedConnection);
    }

    // The channel is deleted on its own thread, where its events are handled, and the call blocks
    // until that is done. Only then may the thread quit, because without its loop the deletion
    // would never run. Destroying a QThread that still runs aborts the program, hence the wait.
    ~ChannelOnThread()
    {
        QMetaObject::invokeMethod(m_channel, [channel = m_channel] { delete channel; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Waits for the channel's thread to run the call, which is why locals can be captured by
    // reference. The result type must be default-constructible and not void, and a call from the
    // channel's own thread would deadlock.
    template <typename Call> auto call(Call call)
    {
        decltype(call(m_channel)) result{};
        QMetaObject::invokeMethod(m_channel, [&] { result = call(m_channel); }, Qt::BlockingQueuedConnection);
        return result;
    }

    // Returns at once, so the callable and the pointer are captured by value; references to the
    // caller's locals could be gone by the time it runs.
    template <typename Call> void post(Call call)
    {
        QMetaObject::invokeMethod(m_channel, [channel = m_channel, call] { call(channel); }, Qt::QueuedConnection);
    }

    QStringList events;

private:
    QThread m_thread;
    QObject m_receiver;
    SingleInstanceChannel* m_channel;
};

// Sends raw bytes as a client that keeps the event loop running, and returns whatever came back
// before the player closed the connection.
QByteArray exchange(const QString& socketPath, const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    socket.write(request);
    QByteArray reply;
    const QDeadlineTimer deadline(5s);
    while (!deadline.hasExpired() && !reply.endsWith('\n')) {
        // Turning the event loop instead of blocking lets a channel on this same thread accept,
        // read and answer. The loop ends on a newline, a disconnect or after 5 s; on a timeout the
        // caller gets whatever came, and its comparison fails.
        QTest::qWait(10);
        reply += socket.readAll();
        if (socket.state() == QLocalSocket::UnconnectedState)
            break;
    }
    return reply + socket.readAll();
}

// A socket file left behind by a player that died: bound once, never listened on.
bool leaveDeadSocketFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing NUL, which the zeroed structure supplies: with the
    // 108 bytes of sun_path on Linux, 107 are the most that fit.
    if (size_t(native.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the file and closing the descriptor does not remove it, so later connections
    // find a socket that nobody answers.
    const bool bound = ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(descriptor);
    return bound;
}

} // namespace

class SingleInstanceChannelTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString socketPath() const { return m_dir.filePath(QStringLiteral("player.socket")); }

    void verifyServesActivation(const QString& path, SingleInstanceChannel& channel)
    {
        QSignalSpy activations(&channel, &SingleInstanceChannel::activationRequested);
        QCOMPARE(exchange(path, "activate\n"), QByteArray("ok\n"));
        QCOMPARE(activations.count(), 1);
    }

private slots:
    // Runs before every data row as well. The `.lock` file beside the socket goes too, so no row
    // inherits the files of the one before it.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(socketPath());
        QFile::remove(socketPath() + QStringLiteral(".lock"));
    }

    void handsOverToTheRunningPlayer_data()
    {
        QTest::addColumn<std::optional<QString>>("package");
        QTest::addColumn<QStringList>("expectedEvents");

        // Each of the 1363 characters takes 3 bytes in UTF-8, so the path has 1 + 4089 + 4 = 4094
        // bytes, just within the 4096 that Linux allows including the closing NUL.
        const QString longest = QStringLiteral("/") + QString(1363, QChar(0x97F3)) + QStringLiteral(".qvp");
        QTest::newRow("no package raises the window") << std::optional<QString>() << QStringList{"activate"};
        QTest::newRow("absolute path") << std::optional<QString>(QStringLiteral("/shows/卒業式.qvp"))
                                       << QStringList{"activate", QStringLiteral("open /shows/卒業式.qvp")};
        // The sender has to resolve the path, since the running player may have another current
        // folder and refuses relative paths. `shows/..` drops out of the expected result.
        QTest::newRow("relative path is resolved against the sender's folder")
            << std::optional<QString>(QStringLiteral("shows/../本番 2.qvp"))
            << QStringList{"activate", QStringLiteral("open ") + QDir::currentPath() + QStringLiteral("/本番 2.qvp")};
        // A raw line break would end the request early and `%41` would decode to A, so both have
        // to be escaped on the way and come back unchanged.
        QTest::newRow("line break and percent sign in the name")
            << std::optional<QString>(QStringLiteral("/shows/a\nb%41.qvp"))
            << QStringList{"activate", QStringLiteral("open /shows/a\nb%41.qvp")};
        QTest::newRow("longest path of multi-byte characters")
            << std::optional<QString>(longest) << QStringList{"activate", QStringLiteral("open ") + longest};
    }

    void handsOverToTheRunningPlayer()
    {
        QFETCH(std::optional<QString>, package);
        QFETCH(QStringList, expectedEvents);

        ChannelOnThread primary(socketPath());
        QVERIFY(primary.call([](SingleInstanceChannel* channel) { return channel->listen(); }));

        SingleInstanceChannel second(socketPath());
        QCOMPARE(second.handOver(package), SingleInstanceChannel::HandOver::delivered);
        QTRY_COMPARE(primary.events, expectedEvents);
    }

    // The desktop entry's actions reach the running player as its own flows, after raising it.
    void handsProjectRequestsOver_data()
    {
        QTest::addColumn<ProjectRequest>("request");
        QTest::addColumn<QStringList>("expectedEvents");
        QTest::newRow("new project") << ProjectRequest::newProject << QStringList{"activate", "new-project"};
        QTest::newRow("open project") << ProjectRequest::openProject << QStringList{"activate", "open-project"};
    }

    void handsProjectRequestsOver()
    {
        QFETCH(ProjectRequest, request);
        QFETCH(QStringList, expectedEvents);

        ChannelOnThread primary(socketPath());
        QVERIFY(primary.call([](SingleInstanceChannel* channel) { return channel->listen(); }));

        SingleInstanceChannel second(socketPath());
        QCOMPARE(second.handOver(request), SingleInstanceChannel::HandOver::delivered);
        QTRY_COMPARE(primary.events, expectedEvents);
        // Nobody listening: the start becomes the player and runs the flow itself.
        SingleInstanceChannel alone(m_dir.filePath(QStringLiteral("nobody.socket")));
        QCOMPARE(alone.handOver(request, 200ms), SingleInstanceChannel::HandOver::noInstance);
    }

    void socketIsPrivateToTheUser()
    {
        SingleInstanceChannel channel(socketPath());
        QVERIFY(channel.listen());
        // The mask keeps only the bits for group and others, so a single one of them set on the
        // socket fails the test.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(socketPath()) & others, QFile::Permissions());
    }

    void leftoverSocketFileIsTakenOver_data()
    {
        QTest::addColumn<bool>("deadSocket");
        QTest::newRow("socket of a player that died") << true;
        QTest::newRow("ordinary file at the path") << false;
    }

    void leftoverSocketFileIsTakenOver()
    {
        QFETCH(bool, deadSocket);
        if (deadSocket) {
            QVERIFY(leaveDeadSocketFile(socketPath()));
        } else {
            QFile file(socketPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        SingleInstanceChannel channel(socketPath());
        // Both leftovers refuse a connection, so the hand-over reports nobody there. The file
        // itself still occupies the path, and listen() has to replace it.
        QCOMPARE(channel.handOver(QStringLiteral("/shows/a.qvp")), SingleInstanceChannel::HandOver::noInstance);
        QVERIFY2(channel.listen(), qPrintable(channel.errorString()));
        verifyServesActivation(socketPath(), channel);
    }

    void playerThatNeverAnswersIsTakenOver()
    {
        // Accepts connections (the system queues them) but never reads or replies, like a
        // frozen player.
        QLocalServer frozen;
        QVERIFY(frozen.listen(socketPath()));

        SingleInstanceChannel channel(socketPath());
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(channel.handOver(QStringLiteral("/shows/a.qvp")), SingleInstanceChannel::HandOver::noInstance);
        // The hand-over honours its one-second default instead of waiting for the frozen player.
        QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));

        // The frozen server still exists and holds its socket, so listen() has to claim the path
        // from it; the exchange then shows that new connections reach the new channel.
        QVERIFY2(channel.listen(), qPrintable(channel.errorString()));
        verifyServesActivation(socketPath(), channel);
    }

    void simultaneousStartHandsOverToTheFirst()
    {
        // The first process found nobody and is about to listen when the second one asks.
        ChannelOnThread first(socketPath());
        QCOMPARE(first.call([](SingleInstanceChannel* channel) { return channel->handOver(std::nullopt, 200ms); }),
                 SingleInstanceChannel::HandOver::noInstance);
        // Posted rather than called, so the second start can begin asking while the first still
        // sleeps. Its hand-over meets a path without a listener for about 100 ms and has to
        // outlast that gap within its 5 s.
        first.post([](SingleInstanceChannel* channel) {
            QThread::msleep(100);
            channel->listen();
        });

        SingleInstanceChannel second(socketPath());
        QCOMPARE(second.handOver(QStringLiteral("/shows/b.qvp"), 5s), SingleInstanceChannel::HandOver::delivered);
        QTRY_COMPARE(first.events, (QStringList{"activate", "open /shows/b.qvp"}));
    }

    void refusesMalformedRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        const qsizetype limit = SingleInstanceChannel::maximumRequestSize;
        QTest::newRow("unknown command") << QByteArray("quit\n");
        QTest::newRow("open without a path") << QByteArray("open \n");
        QTest::newRow("new-project with an argument") << QByteArray("new-project /shows/a.qvp\n");
        QTest::newRow("open-project with trailing space") << QByteArray("open-project \n");
        QTest::newRow("relative path") << QByteArray("open shows/a.qvp\n");
        QTest::newRow("unencoded space") << QByteArray("open /shows/a b.qvp\n");
        QTest::newRow("invalid UTF-8") << QByteArray("open /shows/%FF%FE.qvp\n");
        QTest::newRow("NUL byte") << QByteArray("open /shows/a%00b.qvp\n");
        QTest::newRow("line longer than the limit") << QByteArray("open /") + QByteArray(limit, 'a') + "\n";
        // With no newline the request never completes, so the refusal has to come from the size
        // received so far and not wait for the line's end.
        QTest::newRow("endless line") << QByteArray(limit * 4, 'x');
    }

    void refusesMalformedRequests()
    {
        QFETCH(QByteArray, request);
        SingleInstanceChannel channel(socketPath());
        QVERIFY(channel.listen());
        // All four signals are watched, since a refused request must not even raise the window,
        // which a valid `open` does before its path is announced.
        QSignalSpy activations(&channel, &SingleInstanceChannel::activationRequested);
        QSignalSpy packages(&channel, &SingleInstanceChannel::packageRequested);
        QSignalSpy newProjects(&channel, &SingleInstanceChannel::newProjectRequested);
        QSignalSpy openProjects(&channel, &SingleInstanceChannel::openProjectRequested);

        QCOMPARE(exchange(socketPath(), request), QByteArray("error\n"));
        QCOMPARE(activations.count(), 0);
        QCOMPARE(packages.count(), 0);
        QCOMPARE(newProjects.count() + openProjects.count(), 0);
        // The player keeps serving after a bad request.
        verifyServesActivation(socketPath(), channel);
    }

    void defaultSocketIsInAPrivateRuntimeFolder_data()
    {
        QTest::addColumn<bool>("runtimeFolderSet");
        QTest::newRow("runtime folder set") << true;
        QTest::newRow("runtime folder unset") << false;
    }

    void defaultSocketIsInAPrivateRuntimeFolder()
    {
        QFETCH(bool, runtimeFolderSet);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        // qgetenv returns an empty array both for an unset variable and for an empty one; this
        // flag tells them apart when restoring.
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        // A failed check returns from the function at once, so a scope guard restores the variable
        // on each way out, for the rows and tests that follow.
        const auto restore = qScopeGuard([&] {
            if (wasSet)
                qputenv("XDG_RUNTIME_DIR", saved);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        });
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (runtimeFolderSet)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        else
            qunsetenv("XDG_RUNTIME_DIR");

        const QString path = SingleInstanceChannel::defaultSocketPath();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("quorvel-player.socket"));
        const QFileInfo folder(QFileInfo(path).path());
        // Without the variable the location is left open; the folder must still exist once the
        // path has been asked for, belong to this user and be closed to others.
        if (runtimeFolderSet)
            QCOMPARE(folder.filePath(), runtime);
        QVERIFY(folder.isDir());
        QCOMPARE(folder.ownerId(), uint(::getuid()));
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }
};

QTEST_MAIN(SingleInstanceChannelTest)
#include "tst_single_instance_channel.moc"
