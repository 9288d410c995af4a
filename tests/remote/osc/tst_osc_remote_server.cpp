// The OSC server end to end over UDP and TCP loopback: a real show played offline on virtual
// time, real sockets, clients of our own and liblo's oscsend; what fires, what is answered, what
// is pushed, who is refused, and that bad packets change nothing.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "ManualClock.h"
#include "NoOutputDevices.h"
#include "OfflineBackend.h"
#include "OscMessage.h"
#include "OscPasscodeGuard.h"
#include "OscRemoteServer.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "SlipFrameDecoder.h"
#include "StoreFixtures.h"
#include "Uuid.h"
#include "VirtualPlaybackScheduler.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace quorvel;
using namespace quorvel::audio;

namespace {

constexpr int kRate = 48000;
constexpr double kCueSeconds = 2.0;

// The show, the player on virtual time, the command core and the server, as the player has them.
struct Rig {
    explicit Rig(const QString& package)
    {
        opened = bool(store.openProjectForPlaybackOnly(package));
        if (opened)
            store.setSelectedCueID(store.project().cues.first().id);
    }

    QTemporaryDir support;
    CueProjectStore store{support.path()};
    bool opened = false;
    OfflineBackend backend;
    AudioEngine engine{backend, kRate, 480};
    VirtualPlaybackScheduler scheduler{engine, backend};
    NoOutputDevices devices;
    AudioPlaybackController player{engine, scheduler, devices};
    PlaybackSession playback{store, player};
    PlaybackCommandCore core{playback};
    ManualClock clock;
    OscRemoteServer server{core, clock};
};

// A sender: UDP from a chosen local address, or TCP with SLIP frames.
class Client {
public:
    // `to`: the server's address as this sender writes to it (this machine's 127.0.0.1 unless said).
    Client(bool tcp, const QHostAddress& from, quint16 serverPort, const QHostAddress& to = QHostAddress::LocalHost)
        : m_tcp(tcp)
        , m_port(serverPort)
        , m_to(to)
    {
        if (tcp) {
            m_stream.bind(from);
            m_stream.connectToHost(to, serverPort);
            connected = m_stream.waitForConnected(5000);
            QObject::connect(&m_stream, &QTcpSocket::readyRead, [this] {
                for (const QByteArray& frame : m_frames.feed(m_stream.readAll()))
                    receive(frame);
            });
        } else {
            connected = m_datagrams.bind(from, 0);
            QObject::connect(&m_datagrams, &QUdpSocket::readyRead, [this] {
                while (m_datagrams.hasPendingDatagrams())
                    receive(m_datagrams.receiveDatagram().data());
            });
        }
    }

    void sendRaw(const QByteArray& packet)
    {
        if (m_tcp) {
            m_stream.write(SlipFrameDecoder::encode(packet));
            m_stream.flush();
        } else {
            m_datagrams.writeDatagram(packet, m_to, m_port);
        }
    }

    void send(const QString& address, const QList<OscArgument>& arguments = {})
    {
        sendRaw(OscPackets::encode(OscMessage{address, arguments}));
    }

    // The next message received (within a few seconds), or an empty one.
    OscMessage next()
    {
        QDeadlineTimer deadline(5000);
        while (received.isEmpty() && !deadline.hasExpired())
            QTest::qWait(5);
        return received.isEmpty() ? OscMessage{} : received.takeFirst();
    }

    // The JSON of the next message whose address is `address`, skipping others.
    QJsonObject nextJson(const QString& address)
    {
        for (OscMessage message = next(); !message.address.isEmpty(); message = next()) {
            if (message.address == address && !message.arguments.isEmpty())
                return QJsonDocument::fromJson(message.arguments.first().text.toUtf8()).object();
        }
        return {};
    }

    // Whether the TCP connection is still open.
    bool isOpen() const { return m_stream.state() == QAbstractSocket::ConnectedState; }

    QList<OscMessage> received;
    bool connected = false;

private:
    void receive(const QByteArray& packet)
    {
        if (const std::optional<QList<OscMessage>> messages = OscPackets::decode(packet))
            received += *messages;
    }

    bool m_tcp;
    quint16 m_port;
    QHostAddress m_to;
    QUdpSocket m_datagrams;
    QTcpSocket m_stream;
    SlipFrameDecoder m_frames{OscPackets::maximumPacketSize};
};

QJsonObject commandReply(const QString& command, const QString& outcome, const QString& status = "ok")
{
    return QJsonObject{{"status", status}, {"data", QJsonObject{{"command", command}, {"outcome", outcome}}}};
}

QJsonObject statusReply(const QString& status, const QJsonValue& data)
{
    return QJsonObject{{"status", status}, {"data", data}};
}

const QHostAddress localHost(QHostAddress::LocalHost);
const QHostAddress otherLocal(QStringLiteral("127.0.0.2"));

// Every log message written while it lives, one entry per message.
class LogCapture {
public:
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            s_current->lines.append(text);
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QString joined() const { return lines.join('\n'); }

    QStringList lines;

private:
    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// A second host: a network namespace of its own joined to this one by a veth pair, with an IPv4
// and an IPv6 address on each side. Made by the test (it needs root and iproute2), removed after.
class SecondHost {
public:
    SecondHost()
    {
        const QString id = QString::number(QCoreApplication::applicationPid() % 200 + 20);
        m_namespace = "quorvel-osc-" + id;
        const QString here = "qvo" + id + "h";
        const QString there = "qvo" + id + "s";
        hostIPv4 = "10.231." + id + ".1";
        strangerIPv4 = "10.231." + id + ".2";
        hostIPv6 = "fd31:" + id + "::1";
        strangerIPv6 = "fd31:" + id + "::2";
        ip({"netns", "del", m_namespace}, true);
        ready = ip({"netns", "add", m_namespace}) && ip({"link", "add", here, "type", "veth", "peer", "name", there})
            && ip({"link", "set", there, "netns", m_namespace}) && ip({"addr", "add", hostIPv4 + "/24", "dev", here})
            && ip({"-6", "addr", "add", hostIPv6 + "/64", "dev", here, "nodad"}) && ip({"link", "set", here, "up"})
            && inside({"ip", "addr", "add", strangerIPv4 + "/24", "dev", there})
            && inside({"ip", "-6", "addr", "add", strangerIPv6 + "/64", "dev", there, "nodad"})
            && inside({"ip", "link", "set", there, "up"}) && inside({"ip", "link", "set", "lo", "up"});
    }
    ~SecondHost() { ip({"netns", "del", m_namespace}, true); }

    // `program` run on the second host.
    QStringList command(const QStringList& program) const { return QStringList{"netns", "exec", m_namespace} + program; }

    bool ready = false;
    QString hostIPv4, strangerIPv4, hostIPv6, strangerIPv6;

private:
    static bool ip(const QStringList& arguments, bool mayFail = false)
    {
        QProcess process;
        process.start(QStringLiteral("ip"), arguments);
        const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return ok || mayFail;
    }
    bool inside(const QStringList& program) const { return ip(command(program)); }

    QString m_namespace;
};


// A 16-byte message no address answers: "/nothing" with an empty type tag.
const QByteArray junk("/nothing\0\0\0\0,\0\0\0", 16);

// A bundle of 32 messages whose address pattern has twelve stars before a character no address
// holds: a matcher that backtracks tries every split of every address.
QByteArray patternBundle()
{
    QByteArray address = "/";
    for (int i = 0; i < 12; ++i)
        address += "*[!#]";
    address += "#";
    const QByteArray message = OscPackets::encode(OscMessage{QString::fromLatin1(address), {}});
    QByteArray packet("#bundle\0", 8);
    packet += QByteArray(7, '\0') + '\1';
    for (int i = 0; i < OscPackets::maximumMessagesPerPacket; ++i) {
        const quint32 size = qToBigEndian(quint32(message.size()));
        packet += QByteArray(reinterpret_cast<const char*>(&size), 4) + message;
    }
    return packet;
}

} // namespace

class OscRemoteServerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_package;

    // "Intro", "Song", "Outro", 2 s each.
    bool writeShow()
    {
        m_package = m_dir.filePath(QStringLiteral("Show.qvp"));
        QList<Cue> cues;
        for (const QString name : {"Intro", "Song", "Outro"})
            cues.append(Cue(makeRandomUuid(), name, name.toLower() + ".wav", kCueSeconds, QString(), Cue::defaultColorHex,
                            1.0, false, Cue::defaultOutputChannels, 0));
        if (!fixtures::writePackage(m_package, CueProject::makeNew(QStringLiteral("Show"), cues), {}))
            return false;
        for (const Cue& cue : cues)
            if (!fixtures::writeFloatWave(m_package + "/Audio/" + cue.fileName, kRate, 2, std::int64_t(kCueSeconds * kRate),
                                          [](std::int64_t, int) { return 0.25f; }))
                return false;
        return true;
    }

    static OscServerConfiguration loopback(const QString& passcode = {})
    {
        return OscServerConfiguration{true, QStringLiteral("127.0.0.1"), 0, passcode};
    }

    // One row per transport, for the tests that read the column "tcp".
    static void transports()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("udp") << false;
        QTest::newRow("tcp") << true;
    }

private slots:
    void initTestCase() { QVERIFY(writeShow()); }

    // Commands fire over either transport; a release fires nothing. The player's state after
    // each: "<status> <loaded cue number>".
    void commandsFireOverUdpAndTcp_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QStringList>("addresses"); // "address" or "address=value"
        QTest::addColumn<QStringList>("states");

        for (const bool tcp : {false, true}) {
            const char* transport = tcp ? "tcp" : "udp";
            QTest::addRow("%s: play, pause", transport)
                << tcp << QStringList{"/quorvel/togglePlayback", "/quorvel/togglePlayback"}
                << QStringList{"playing 1", "paused 1"};
            QTest::addRow("%s: a tablet's press and release", transport)
                << tcp << QStringList{"/quorvel/togglePlayback=1", "/quorvel/togglePlayback=0"}
                << QStringList{"playing 1", "playing 1"};
            QTest::addRow("%s: next, stop", transport)
                << tcp << QStringList{"/quorvel/nextCueAndPlay", "/quorvel/nextCueAndPlay", "/stop"}
                << QStringList{"playing 2", "playing 3", "stopped 1"};
            QTest::addRow("%s: a pattern", transport)
                << tcp << QStringList{"/quorvel/toggle*"} << QStringList{"playing 1"};
        }
    }

    void commandsFireOverUdpAndTcp()
    {
        QFETCH(bool, tcp);
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, states);

        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback()), std::nullopt);
        Client client(tcp, localHost, rig.server.port());
        QVERIFY(client.connected);
        client.send("/replies", {OscArgument::integer(1)});
        QCOMPARE(client.nextJson("/reply/replies"), statusReply("ok", true));
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            const QStringList parts = addresses.at(i).split('=');
            QList<OscArgument> arguments;
            if (parts.size() == 2)
                arguments.append(OscArgument::integer(parts.at(1).toInt()));
            client.send(parts.first(), arguments);
            // The reply comes after the command was carried out.
            QVERIFY(!client.nextJson("/reply" + parts.first()).isEmpty());
            const std::optional<QUuid> loaded = rig.player.currentCueID();
            int number = 0;
            for (qsizetype c = 0; c < rig.store.project().cues.size(); ++c)
                if (rig.store.project().cues.at(c).id == loaded)
                    number = int(c) + 1;
            const char* status = rig.player.playbackStatus() == PlaybackStatus::playing ? "playing"
                : rig.player.playbackStatus() == PlaybackStatus::paused                 ? "paused"
                                                                                         : "stopped";
            QCOMPARE(QStringLiteral("%1 %2").arg(status).arg(number), states.at(i));
        }
    }

    // liblo's own sender, as a show controller on this machine would fire.
    void oscsendFires()
    {
        const QString oscsend = QStandardPaths::findExecutable(QStringLiteral("oscsend"));
        if (oscsend.isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback()), std::nullopt);
        const auto run = [&](const QStringList& arguments) {
            QProcess process;
            process.start(oscsend, QStringList{"127.0.0.1", QString::number(rig.server.port())} + arguments);
            return process.waitForFinished(10000) && process.exitCode() == 0;
        };
        QVERIFY(run({"/quorvel/nextCueAndPlay", "f", "1.0"}));
        QTRY_COMPARE(rig.player.playbackStatus(), PlaybackStatus::playing);
        QCOMPARE(rig.player.currentCueID(), rig.store.project().cues.at(1).id);
        QVERIFY(run({"/quorvel/togglePlayback", "i", "0"}));
        QVERIFY(run({"/quorvel/togglePlayback", "i", "1"}));
        QTRY_COMPARE(rig.player.playbackStatus(), PlaybackStatus::paused);
    }

    // UDP senders are answered once they ask; TCP senders always. Each kind of answer.
    void repliesSayWhatBecameOfEachMessage_data()
    {
        transports();
    }

    void repliesSayWhatBecameOfEachMessage()
    {
        QFETCH(bool, tcp);
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback()), std::nullopt);
        Client client(tcp, localHost, rig.server.port());
        QVERIFY(client.connected);

        client.send("/quorvel/togglePlayback");
        if (!tcp) {
            // Not asked for: the first answer is the one to /replies.
            client.send("/replies", {OscArgument::integer(1)});
            QCOMPARE(client.next().address, QStringLiteral("/reply/replies"));
        } else {
            QCOMPARE(client.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
        }
        QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::playing);

        client.send("/quorvel/cueAndStop");
        QCOMPARE(client.nextJson("/reply/quorvel/cueAndStop"), commandReply("cueAndStop", "performed"));
        client.send("/quorvel/togglePlayback", {OscArgument::real(0.0f)});
        QCOMPARE(client.nextJson("/reply/quorvel/togglePlayback"), statusReply("ignored", "release"));
        client.send("/nothing/here");
        QCOMPARE(client.nextJson("/reply/nothing/here"), statusReply("error", "no such address"));
        client.send("/master/level", {OscArgument::string("loud")});
        QCOMPARE(client.nextJson("/reply/master/level"), statusReply("error", "the argument must be a level in dB"));
        client.send("/select/9");
        const QJsonObject select = client.nextJson("/reply/select/9");
        QCOMPARE(select.value("data").toObject().value("command").toString(), QStringLiteral("selectCue"));
        QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::paused);

        if (!tcp) {
            client.send("/replies", {OscArgument::integer(0)});
            client.send("/quorvel/togglePlayback");
            client.send("/replies", {OscArgument::integer(1)});
            QCOMPARE(client.next().address, QStringLiteral("/reply/replies"));
            QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::playing);
        }
    }

    // A subscriber gets the state at once, then every change, whoever made it.
    void updatesFollowThePlayer_data()
    {
        transports();
    }

    void updatesFollowThePlayer()
    {
        QFETCH(bool, tcp);
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback()), std::nullopt);
        Client client(tcp, localHost, rig.server.port());
        QVERIFY(client.connected);

        client.send("/updates", {OscArgument::integer(1)});
        QJsonObject state = client.nextJson("/update");
        QCOMPARE(state.value("state").toString(), QStringLiteral("stopped"));
        // Fired by another sender on this machine (from another port): updates still come here.
        Client other(false, localHost, rig.server.port());
        other.send("/quorvel/togglePlayback");
        state = client.nextJson("/update");
        QCOMPARE(state.value("state").toString(), QStringLiteral("playing"));
        QCOMPARE(state.value("cue").toObject(), (QJsonObject{{"number", 1}, {"name", "Intro"}}));
        QCOMPARE(state.value("remaining").toDouble(), 2.0);
        rig.scheduler.advance(0.5);
        state = client.nextJson("/update");
        QCOMPARE(state.value("state").toString(), QStringLiteral("playing"));
        QCOMPARE(state.value("remaining").toDouble(), 1.5);
        client.send("/quorvel/togglePlayback");
        state = client.nextJson("/update");
        QCOMPARE(state.value("state").toString(), QStringLiteral("paused"));

        client.send("/updates", {OscArgument::integer(0)});
        client.send("/replies", {OscArgument::integer(1)});
        // Whatever was pushed before the unsubscription was read, nothing comes after it.
        for (OscMessage message = client.next(); message.address != "/reply/replies"; message = client.next())
            QVERIFY(!message.address.isEmpty());
        client.send("/quorvel/togglePlayback");
        client.send("/replies", {OscArgument::integer(1)});
        QCOMPARE(client.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
        QCOMPARE(client.next().address, QStringLiteral("/reply/replies"));
    }

    // A sender other than this machine's 127.0.0.1 fires nothing until it gives the passcode; the
    // session ends after a minute of silence. Without a passcode set, it cannot connect at all.
    void foreignSendersNeedThePasscode_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("passcode");
        QTest::newRow("udp") << false << "2468";
        QTest::newRow("tcp") << true << "2468";
        QTest::newRow("udp, no passcode set") << false << "";
        QTest::newRow("tcp, no passcode set") << true << "";
    }

    void foreignSendersNeedThePasscode()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, passcode);

        QStringList log;
        static QStringList* capture = nullptr;
        capture = &log;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            capture->append(text);
        });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // Sent by this machine after the foreign sender's messages: once it is answered, those
        // have been read.
        const auto barrier = [](Client& local) {
            local.send("/replies", {OscArgument::integer(1)});
            return local.next().address == QStringLiteral("/reply/replies");
        };

        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback(passcode)), std::nullopt);
        Client foreign(tcp, otherLocal, rig.server.port());
        QVERIFY(foreign.connected);
        Client local(false, localHost, rig.server.port());

        // Refused, and on UDP not even answered.
        foreign.send("/replies", {OscArgument::integer(1)});
        foreign.send("/quorvel/togglePlayback");
        if (tcp)
            QCOMPARE(foreign.nextJson("/reply/quorvel/togglePlayback"),
                     statusReply("error", "send /connect with the passcode first"));
        QVERIFY(barrier(local));
        QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::stopped);

        foreign.send("/connect", {OscArgument::string("1357")});
        QCOMPARE(foreign.nextJson("/reply/connect"),
                 statusReply("error", passcode.isEmpty() ? "no passcode is set on this machine" : "wrong passcode"));
        if (passcode.isEmpty()) {
            foreign.send("/connect", {OscArgument::string("")});
            QCOMPARE(foreign.nextJson("/reply/connect").value("status").toString(), QStringLiteral("error"));
        } else {
            foreign.send("/connect", {OscArgument::string(passcode)});
            QCOMPARE(foreign.nextJson("/reply/connect"), statusReply("ok", "connected"));
            foreign.send("/replies", {OscArgument::integer(1)});
            QCOMPARE(foreign.nextJson("/reply/replies"), statusReply("ok", true));
            foreign.send("/quorvel/togglePlayback");
            QCOMPARE(foreign.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
            QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::playing);

            // Still within the minute, then silent for longer.
            rig.clock.advance(std::chrono::seconds(59));
            foreign.send("/quorvel/togglePlayback");
            QCOMPARE(foreign.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
            QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::paused);
            rig.clock.advance(std::chrono::seconds(61));
            foreign.send("/quorvel/togglePlayback");
            if (tcp)
                QCOMPARE(foreign.nextJson("/reply/quorvel/togglePlayback").value("status").toString(),
                         QStringLiteral("error"));
            QVERIFY(barrier(local));
            QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::paused);
        }
        local.send("/quorvel/cueAndStop");
        QCOMPARE(local.next().address, QStringLiteral("/reply/quorvel/cueAndStop"));

        qInstallMessageHandler(previous);
        const QString logged = log.join('\n');
        QVERIFY2(logged.contains(QStringLiteral("%1 127.0.0.2:").arg(tcp ? "tcp" : "udp")), qPrintable(logged));
        // Over UDP a stranger's packet is dropped unread; over TCP it is read to be answered.
        QVERIFY2(logged.contains(tcp ? "\"/quorvel/togglePlayback\" refused" : "a packet refused: no session"),
                 qPrintable(logged));
        QVERIFY2(logged.contains("/connect refused"), qPrintable(logged));
        QVERIFY2(logged.contains(QRegularExpression("udp 127\\.0\\.0\\.1:\\d+: \"/quorvel/cueAndStop\" -> cueAndStop")),
                 qPrintable(logged));
        QVERIFY(!logged.contains("1357"));
        if (!passcode.isEmpty())
            QVERIFY(!logged.contains(passcode));
    }

    // Where it may listen, and why not.
    void listensOnlyWhereItMay()
    {
        Rig rig(m_package);
        QVERIFY(rig.opened);
        const std::optional<QString> refused = rig.server.listen(OscServerConfiguration{true, "0.0.0.0", 0, {}});
        QVERIFY(refused && refused->contains("needs a passcode"));
        QVERIFY(!rig.server.isListening());

        QCOMPARE(rig.server.listen(OscServerConfiguration{true, "0.0.0.0", 0, "2468"}), std::nullopt);
        QVERIFY(rig.server.isListening());
        QCOMPARE(rig.server.address(), QHostAddress(QHostAddress::AnyIPv4));
        // A sender from 127.0.0.2 reaches it, and must connect.
        Client foreign(false, otherLocal, rig.server.port());
        foreign.send("/connect", {OscArgument::string("2468")});
        QCOMPARE(foreign.nextJson("/reply/connect"), statusReply("ok", "connected"));

        Rig second(m_package);
        const std::optional<QString> taken = second.server.listen(
            OscServerConfiguration{true, "127.0.0.1", rig.server.port(), {}});
        QVERIFY(taken && taken->contains(QString::number(rig.server.port())));
        QVERIFY(!second.server.isListening());
    }

    // Malformed, truncated, oversized packets and frames change nothing and stop nothing.
    void badPacketsAreDropped_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QByteArray>("packet");

        const QByteArray toggle = OscPackets::encode(OscMessage{"/quorvel/togglePlayback", {}});
        for (const bool tcp : {false, true}) {
            const char* transport = tcp ? "tcp" : "udp";
            QTest::addRow("%s: truncated", transport) << tcp << toggle.left(toggle.size() - 4);
            QTest::addRow("%s: no type tags", transport) << tcp << QByteArray("/quorvel/togglePlayback\0", 24);
            QTest::addRow("%s: garbage", transport) << tcp << QByteArray("\xff\xfe\x00\x01garbage!", 12);
            QTest::addRow("%s: oversized", transport)
                << tcp << OscPackets::encode(OscMessage{"/quorvel/togglePlayback",
                                                         {OscArgument::string(QString(20000, 'x'))}});
        }
    }

    void badPacketsAreDropped()
    {
        QFETCH(bool, tcp);
        QFETCH(QByteArray, packet);

        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback()), std::nullopt);
        Client client(tcp, localHost, rig.server.port());
        QVERIFY(client.connected);
        client.send("/replies", {OscArgument::integer(1)});
        QCOMPARE(client.next().address, QStringLiteral("/reply/replies"));
        client.sendRaw(packet);
        client.send("/quorvel/cueAndPlay");
        // The next thing answered is the good message, and only it was carried out.
        QCOMPARE(client.nextJson("/reply/quorvel/cueAndPlay"), commandReply("cueAndPlay", "performed"));
        QVERIFY(client.received.isEmpty());
        QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::playing);
    }

    // A burst of datagrams from another host, beyond what one turn reads, never stops the server
    // reading its socket; meanwhile this machine's GO, on a socket of its own, is served.
    void burstsNeverStopTheReading_data()
    {
        QTest::addColumn<int>("burst");
        QTest::newRow("64") << 64;
        QTest::newRow("65") << 65;
        QTest::newRow("1000") << 1000;
    }

    void burstsNeverStopTheReading()
    {
        QFETCH(int, burst);
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(OscServerConfiguration{true, "0.0.0.0", 0, "2468"}), std::nullopt);
        // Written to 127.0.0.2, which only the socket on every address receives.
        Client foreign(false, otherLocal, rig.server.port(), otherLocal);
        Client local(false, localHost, rig.server.port());
        QVERIFY(foreign.connected && local.connected);

        for (int i = 0; i < burst; ++i)
            foreign.sendRaw(junk);
        local.send("/replies", {OscArgument::integer(1)});
        local.send("/quorvel/togglePlayback");
        QCOMPARE(local.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
        QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::playing);

        // The foreign host is still read: its /connect gets through once the kernel has room for it
        // again (a burst larger than the socket's queue loses its tail, and maybe a datagram after it).
        QJsonObject reply;
        for (int attempt = 0; attempt < 20 && reply.isEmpty(); ++attempt) {
            foreign.send("/connect", {OscArgument::string("2468")});
            QDeadlineTimer deadline(250);
            while (foreign.received.isEmpty() && !deadline.hasExpired())
                QTest::qWait(5);
            if (!foreign.received.isEmpty())
                reply = foreign.nextJson("/reply/connect");
        }
        QCOMPARE(reply, statusReply("ok", "connected"));
        foreign.send("/replies", {OscArgument::integer(1)});
        foreign.send("/quorvel/togglePlayback");
        QCOMPARE(foreign.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
        QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::paused);
    }

    // The bundle of costly patterns: a stranger's is refused before any address is read; a
    // trusted sender's is answered message by message, and the next GO still fires.
    void costlyPatternsAreCheap_data()
    {
        transports();
    }

    void costlyPatternsAreCheap()
    {
        QFETCH(bool, tcp);
        LogCapture log;
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback("2468")), std::nullopt);
        Client foreign(tcp, otherLocal, rig.server.port());
        Client local(tcp, localHost, rig.server.port());
        QVERIFY(foreign.connected && local.connected);

        foreign.sendRaw(patternBundle());
        local.send("/replies", {OscArgument::integer(1)});
        QCOMPARE(local.nextJson("/reply/replies"), statusReply("ok", true));
        QVERIFY2(!log.joined().contains("no address matches"), qPrintable(log.joined()));
        QVERIFY2(log.joined().contains("refused"), qPrintable(log.joined()));

        local.sendRaw(patternBundle());
        for (int i = 0; i < OscPackets::maximumMessagesPerPacket; ++i)
            QCOMPARE(local.next().arguments.value(0).text.contains("no address matches the pattern"), true);
        local.send("/quorvel/togglePlayback");
        QCOMPARE(local.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
    }

    // What a sender puts in an address reaches the log quoted, on the line of its own message.
    void senderTextCannotForgeLogLines()
    {
        LogCapture log;
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback()), std::nullopt);
        Client local(false, localHost, rig.server.port());
        local.send("/replies", {OscArgument::integer(1)});
        QCOMPARE(local.next().address, QStringLiteral("/reply/replies"));
        local.send("/x\nquorvel.remote.osc: OSC udp 127.0.0.1:4242: /panic -> panic: performed");
        local.send("/go\x1b[2J\x1b]0;owned\x07");
        QCOMPARE(local.nextJson("/reply/x\nquorvel.remote.osc: OSC udp 127.0.0.1:4242: /panic -> panic: performed")
                     .value("status")
                     .toString(),
                 QStringLiteral("error"));
        QCOMPARE(local.next().address.left(4), QStringLiteral("/rep"));

        for (const QString& line : log.lines) {
            QVERIFY2(!line.contains('\n') && !line.contains(QChar(0x1b)) && !line.contains(QChar(0x07)), qPrintable(line));
            QVERIFY2(!line.startsWith("OSC udp 127.0.0.1:4242"), qPrintable(line));
        }
        QVERIFY2(log.joined().contains("\"/x\\nquorvel.remote.osc: OSC udp 127.0.0.1:4242: /panic -> panic: performed\""),
                 qPrintable(log.joined()));
        QVERIFY2(log.joined().contains("\"/go\\u{1b}[2J\\u{1b}]0;owned\\u{7}\""), qPrintable(log.joined()));
    }

    // Wrong passcodes lock their host out for longer and longer, the right one too while it lasts;
    // a sender on this machine is never slowed down.
    void passcodeGuessesAreSlowedDown_data()
    {
        transports();
    }

    void passcodeGuessesAreSlowedDown()
    {
        QFETCH(bool, tcp);
        LogCapture log;
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(loopback("2468")), std::nullopt);
        Client foreign(tcp, otherLocal, rig.server.port());
        Client local(false, localHost, rig.server.port());
        QVERIFY(foreign.connected && local.connected);
        const auto connect = [&](const QString& passcode) {
            foreign.send("/connect", {OscArgument::string(passcode)});
            return foreign.nextJson("/reply/connect").value("data").toString();
        };
        const auto barrier = [&] {
            local.send("/replies", {OscArgument::integer(1)});
            return local.next().address == QStringLiteral("/reply/replies");
        };

        for (int i = 0; i < OscPasscodeGuard::freeAttempts; ++i)
            QCOMPARE(connect("0000"), QStringLiteral("wrong passcode"));
        QCOMPARE(connect("0000"), QStringLiteral("wrong passcode; try again in 1 s"));
        // Locked out: the right passcode is not read (and over UDP not answered).
        foreign.send("/connect", {OscArgument::string("2468")});
        if (tcp)
            QCOMPARE(foreign.nextJson("/reply/connect").value("data").toString(),
                     QStringLiteral("too many wrong passcodes; try again in 1 s"));
        QVERIFY(barrier());
        QVERIFY(foreign.received.isEmpty());
        foreign.send("/quorvel/togglePlayback");
        QVERIFY(barrier());
        QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::stopped);

        rig.clock.advance(std::chrono::seconds(1));
        QCOMPARE(connect("1111"), QStringLiteral("wrong passcode; try again in 2 s"));
        rig.clock.advance(std::chrono::seconds(2));
        QCOMPARE(connect("2222"), QStringLiteral("wrong passcode; try again in 4 s"));
        rig.clock.advance(std::chrono::seconds(4));
        QCOMPARE(connect("2468"), QStringLiteral("connected"));
        foreign.send("/replies", {OscArgument::integer(1)});
        foreign.send("/quorvel/togglePlayback");
        QCOMPARE(foreign.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));

        // This machine guesses as often as it likes.
        for (int i = 0; i < 10; ++i) {
            local.send("/connect", {OscArgument::string("0000")});
            QCOMPARE(local.nextJson("/reply/connect").value("data").toString(), QStringLiteral("wrong passcode"));
        }
        local.send("/quorvel/togglePlayback");
        QCOMPARE(local.nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
        QVERIFY2(log.joined().contains("locked out for 1 s"), qPrintable(log.joined()));
        QVERIFY(!log.joined().contains("2468"));
    }

    // Connections from another host that never connect hold only some of the slots and are
    // dropped after a few seconds; this machine's controller always gets in.
    void idleStrangersCannotHoldTheSlots()
    {
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(OscServerConfiguration{true, "0.0.0.0", 0, "2468"}), std::nullopt);
        std::vector<std::unique_ptr<Client>> strangers;
        for (int i = 0; i < OscRemoteServer::maximumTcpConnections; ++i) {
            strangers.push_back(std::make_unique<Client>(true, otherLocal, rig.server.port(), otherLocal));
            QVERIFY(strangers.back()->connected);
        }
        const auto open = [&] {
            return std::count_if(strangers.begin(), strangers.end(), [](const auto& c) { return c->isOpen(); });
        };
        QTRY_COMPARE(open(), OscRemoteServer::maximumStrangerConnections);

        // One of them connects and is no stranger any more.
        Client* const connecting
            = std::find_if(strangers.begin(), strangers.end(), [](const auto& c) { return c->isOpen(); })->get();
        connecting->send("/connect", {OscArgument::string("2468")});
        QCOMPARE(connecting->nextJson("/reply/connect"), statusReply("ok", "connected"));
        for (int i = 0; i < 8; ++i) {
            Client local(true, localHost, rig.server.port());
            QVERIFY(local.connected);
            local.send("/quorvel/cueAndStop");
            QCOMPARE(local.nextJson("/reply/quorvel/cueAndStop"), commandReply("cueAndStop", "performed"));
        }

        rig.clock.advance(OscRemoteServer::strangerGrace + std::chrono::seconds(1));
        QTRY_COMPARE(open(), 1);
        QVERIFY(connecting->isOpen());
        connecting->send("/quorvel/togglePlayback");
        QCOMPARE(connecting->nextJson("/reply/quorvel/togglePlayback"), commandReply("togglePlayback", "performed"));
    }

    // Over IPv6, listening on every address: ::1 is this machine, served on a socket of its own.
    void ipv6LoopbackIsThisMachine()
    {
        Rig rig(m_package);
        QVERIFY(rig.opened);
        if (rig.server.listen(OscServerConfiguration{true, "::", 0, "2468"}))
            QSKIP("this machine has no IPv6");
        for (const bool tcp : {false, true}) {
            Client local(tcp, QHostAddress(QHostAddress::LocalHostIPv6), rig.server.port(),
                         QHostAddress(QHostAddress::LocalHostIPv6));
            QVERIFY(local.connected);
            local.send("/replies", {OscArgument::integer(1)});
            local.send("/quorvel/cueAndPlay");
            QCOMPARE(local.nextJson("/reply/quorvel/cueAndPlay"), commandReply("cueAndPlay", "performed"));
        }
    }

    // A sender on another host, over IPv4 and IPv6: nothing it sends is read or answered until it
    // connects; a wrong passcode is answered; then its commands fire.
    void strangersOnAnotherHost_data()
    {
        QTest::addColumn<bool>("ipv6");
        QTest::newRow("IPv4") << false;
        QTest::newRow("IPv6") << true;
    }

    void strangersOnAnotherHost()
    {
        QFETCH(bool, ipv6);
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("needs iproute2 and python3");
        SecondHost host;
        if (!host.ready)
            QSKIP("cannot make a network namespace here (needs root)");
        Rig rig(m_package);
        QVERIFY(rig.opened);
        QCOMPARE(rig.server.listen(OscServerConfiguration{true, ipv6 ? "::" : "0.0.0.0", 0, "2468"}), std::nullopt);

        QProcess stranger;
        stranger.start(QStringLiteral("ip"),
                       host.command({"python3", QStringLiteral(OSC_STRANGER_SCRIPT), ipv6 ? host.hostIPv6 : host.hostIPv4,
                                     QString::number(rig.server.port()), "/replies=1", "/quorvel/togglePlayback",
                                     "/connect=1357", "/connect=2468", "/replies=1", "/quorvel/togglePlayback"}));
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QProcess::NotRunning, 20000);
        QCOMPARE(QString::fromUtf8(stranger.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"-", "-", "wrong passcode", "connected", "True",
                              "{'command': 'togglePlayback', 'outcome': 'performed'}"}));
        QCOMPARE(rig.player.playbackStatus(), PlaybackStatus::playing);
    }
};

QTEST_GUILESS_MAIN(OscRemoteServerTest)
#include "tst_osc_remote_server.moc"
