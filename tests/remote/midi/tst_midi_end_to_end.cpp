// MIDI input through a real JACK server (its dummy driver, started and stopped here under a
// name of its own): a JACK client sends notes, controllers, program changes and MIDI Show
// Control to the terminal player, which plays the show as they ask; the input finds its port
// again when the sending program opens it anew.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "MidiInputPort.h"
#include "MidiRemoteControl.h"
#include "MidiSettings.h"
#include "NoOutputDevices.h"
#include "OfflineBackend.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "StoreFixtures.h"
#include "Uuid.h"
#include "VirtualPlaybackScheduler.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <RtMidi.h>

#include <memory>
#include <vector>

using namespace quorvel;
using namespace quorvel::remote;

namespace {

constexpr int waitMs = 20000;

void send(RtMidiOut& out, std::initializer_list<unsigned char> message)
{
    std::vector<unsigned char> bytes(message);
    out.sendMessage(&bytes);
}

// A desk sending on the JACK port "<client>:out".
std::unique_ptr<RtMidiOut> openDesk(const std::string& client)
{
    auto out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, client);
    out->openVirtualPort("out");
    return out;
}

Cue makeCue(const QString& name, const QString& fileName, double seconds)
{
    return Cue(makeRandomUuid(), name, fileName, seconds, QString(), Cue::defaultColorHex, 1.0, false,
               Cue::defaultOutputChannels, 0);
}

} // namespace

class MidiEndToEndTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_jack;
    QString m_package;

    // "Intro" and "Song", each long enough to play on through the test.
    bool writeShow()
    {
        constexpr int rate = 8000;
        constexpr double seconds = 60;
        m_package = m_dir.filePath(QStringLiteral("Show.qvp"));
        const CueProject project = CueProject::makeNew(
            QStringLiteral("Show"),
            {makeCue("Intro", "intro.wav", seconds), makeCue("Song", "song.wav", seconds)});
        if (!fixtures::writePackage(m_package, project, {}))
            return false;
        for (const QString file : {"intro.wav", "song.wav"}) {
            if (!fixtures::writeFloatWave(m_package + "/Audio/" + file, rate, 1, std::int64_t(seconds * rate),
                                          [](std::int64_t, int) { return 0.1f; }))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(writeShow());
        // A server of our own: parallel tests and any server of the machine are left alone.
        qputenv("JACK_DEFAULT_SERVER", QStringLiteral("quorvel-midi-test-%1").arg(QCoreApplication::applicationPid()).toUtf8());
        m_jack.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_jack.setStandardOutputFile(QProcess::nullDevice());
        // Not real-time (no privileges needed), with a long client timeout and long cycles (85 ms):
        // on a loaded machine a client that finishes a cycle late loses that cycle's MIDI events,
        // and one that misses many is thrown out of the graph.
        m_jack.start(QStringLiteral("jackd"),
                     {"--no-realtime", "--timeout", "10000", "-d", "dummy", "-p", "4096", "-w", "85333"});
        QVERIFY2(m_jack.waitForStarted(), "jackd (package jackd2) cannot be started");
        QProcess wait;
        wait.start(QStringLiteral("jack_wait"), {"--wait", "--timeout", "20"});
        QVERIFY(wait.waitForFinished(30000));
        QVERIFY2(wait.exitCode() == 0 && m_jack.state() == QProcess::Running, "the JACK server did not come up");
    }

    void cleanupTestCase()
    {
        m_jack.terminate();
        if (!m_jack.waitForFinished(10000))
            m_jack.kill();
        m_jack.waitForFinished();
    }

    // The terminal player fired by a desk: the machine's mappings and MIDI Show Control device ID
    // from its settings, the port and the API from the command line.
    void firesTheTerminalPlayer()
    {
        QTemporaryDir config;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        {
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvel"),
                               QStringLiteral("QuorvelPlayer"));
            const MidiSettings midi{false, remote::MidiApi::alsa, QStringLiteral("another port"), 0x05,
                                    {MidiMapping{1, MidiMessageType::note, 60, QStringLiteral("togglePlayback")},
                                     MidiMapping{std::nullopt, MidiMessageType::controlChange, 20, QStringLiteral("stop")},
                                     MidiMapping{1, MidiMessageType::programChange, 3, QStringLiteral("nextCueAndPlay")}}};
            midi.save(settings);
        }
        const QString port = QStringLiteral("Quorvel test desk:out");
        const std::unique_ptr<RtMidiOut> desk = openDesk("Quorvel test desk");

        QProcess player;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        player.setProcessEnvironment(environment);
        QStringList out;
        QStringList err;
        connect(&player, &QProcess::readyReadStandardOutput, this, [&] {
            out += QString::fromUtf8(player.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        });
        connect(&player, &QProcess::readyReadStandardError, this, [&] {
            err += QString::fromUtf8(player.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        });
        player.start(QStringLiteral(QUORVEL_PLAYER_BINARY),
                     {"play", m_package, "--midi", port, "--midi-api", "jack"});
        QVERIFY(player.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(err.contains(QStringLiteral("MIDI 入力「%1」に接続しています").arg(port)), waitMs);

        // A note, and its release.
        send(*desk, {0x90, 60, 100});
        send(*desk, {0x80, 60, 0});
        QTRY_COMPARE_WITH_TIMEOUT(out, QStringList{"playing 1 Intro"}, waitMs);
        // A controller pressed on channel 16 and let go.
        send(*desk, {0xBF, 20, 127});
        send(*desk, {0xBF, 20, 0});
        QTRY_COMPARE_WITH_TIMEOUT(out.size(), 2, waitMs);
        QCOMPARE(out.last(), QStringLiteral("stopped 1 Intro"));
        send(*desk, {0xC0, 3});
        QTRY_COMPARE_WITH_TIMEOUT(out.size(), 3, waitMs);
        QCOMPARE(out.last(), QStringLiteral("playing 2 Song"));
        // MIDI Show Control RESET to our device ID: stop and stand by on the first cue.
        send(*desk, {0xF0, 0x7F, 0x05, 0x02, 0x10, 0x0A, 0xF7});
        QTRY_COMPARE_WITH_TIMEOUT(out.size(), 4, waitMs);
        QCOMPARE(out.last(), QStringLiteral("stopped 1 Intro"));
        // GO 2 to us, GO to another device, GO to all.
        send(*desk, {0xF0, 0x7F, 0x05, 0x02, 0x10, 0x01, '2', 0xF7});
        send(*desk, {0xF0, 0x7F, 0x06, 0x02, 0x10, 0x01, 0xF7});
        send(*desk, {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, 0xF7});

        const QString prefix = QStringLiteral("MIDI %1: ").arg(port);
        const auto commandLog = [&] {
            QStringList commands;
            for (const QString& line : err)
                if (line.startsWith(prefix))
                    commands.append(line.mid(prefix.size()));
            return commands;
        };
        QTRY_VERIFY_WITH_TIMEOUT(commandLog().contains(QStringLiteral("go")), waitMs);
        QCOMPARE(commandLog(), (QStringList{"togglePlayback", "stop", "nextCueAndPlay", "stop", "playCue 2", "go"}));

        // Input ended does not end a player fired by MIDI; "quit" does.
        player.write("quit\n");
        player.closeWriteChannel();
        QVERIFY(player.waitForFinished(waitMs));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
    }

    // In the window application: settings that change while it runs, and learn mode on a real
    // port; the learned key then fires the player.
    void takesNewSettingsAndLearns()
    {
        QTemporaryDir support;
        CueProjectStore store(support.path());
        QVERIFY(store.openProjectForPlaybackOnly(m_package));
        store.setSelectedCueID(store.project().cues.first().id);
        audio::OfflineBackend backend;
        audio::AudioEngine engine(backend, 48000, 480);
        VirtualPlaybackScheduler scheduler(engine, backend);
        NoOutputDevices devices;
        AudioPlaybackController player(engine, scheduler, devices);
        PlaybackSession playback(store, player);
        PlaybackCommandCore core(playback);

        remote::MidiRemoteControl midi(core);
        QSignalSpy status(&midi, &remote::MidiRemoteControl::statusChanged);
        QSignalSpy learned(&midi, &remote::MidiRemoteControl::mappingLearned);
        const std::unique_ptr<RtMidiOut> keys = openDesk("Quorvel test keys");
        MidiSettings settings{true, remote::MidiApi::jack, QStringLiteral("Quorvel test keys:out"), 0, {}};
        midi.apply(settings);
        QVERIFY(midi.port());
        QTRY_COMPARE_WITH_TIMEOUT(midi.port()->status(), MidiInputPort::Status::connected, waitMs);

        // A new device ID keeps the connected port.
        const qsizetype statusLines = status.size();
        settings.deviceID = 3;
        midi.apply(settings);
        QCOMPARE(midi.translator().deviceID(), 3);
        QCOMPARE(midi.port()->status(), MidiInputPort::Status::connected);
        QCOMPARE(status.size(), statusLines);

        midi.translator().startLearning(QStringLiteral("togglePlayback"));
        send(*keys, {0x94, 40, 90});
        QTRY_COMPARE_WITH_TIMEOUT(learned.size(), 1, waitMs);
        QCOMPARE(learned.first().at(0).value<MidiMapping>(),
                 (MidiMapping{5, MidiMessageType::note, 40, QStringLiteral("togglePlayback")}));
        QVERIFY(!player.isPlaying());
        send(*keys, {0x94, 40, 90});
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), waitMs);

        settings.enabled = false;
        midi.apply(settings);
        QVERIFY(!midi.port());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("MIDI 入力は使っていません"));
        player.reset();
    }

    // The sending program closes its port and opens it again: the input follows.
    void findsThePortAgain()
    {
        MidiInputPort input(remote::MidiApi::jack, QStringLiteral("Quorvel test pedal:out"));
        QSignalSpy received(&input, &MidiInputPort::messageReceived);
        input.start();
        QCOMPARE(input.status(), MidiInputPort::Status::waiting);

        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<RtMidiOut> pedal = openDesk("Quorvel test pedal");
            QTRY_COMPARE_WITH_TIMEOUT(input.status(), MidiInputPort::Status::connected, waitMs);
            const unsigned char value = round == 0 ? 127 : 100;
            send(*pedal, {0xB0, 64, value});
            QTRY_COMPARE_WITH_TIMEOUT(received.size(), round + 1, waitMs);
            QCOMPARE(received.last().at(0).toByteArray(), QByteArray("\xB0\x40", 2) + char(value));
            pedal.reset();
            QTRY_COMPARE_WITH_TIMEOUT(input.status(), MidiInputPort::Status::waiting, waitMs);
        }
    }

    // No server under that name: the input waits and says why, nothing is thrown.
    void reportsAMissingServer()
    {
        const QByteArray server = qgetenv("JACK_DEFAULT_SERVER");
        qputenv("JACK_DEFAULT_SERVER", "quorvel-midi-test-no-such-server");
        MidiInputPort input(remote::MidiApi::jack, QStringLiteral("Desk:out"));
        input.start();
        qputenv("JACK_DEFAULT_SERVER", server);
        QCOMPARE(input.status(), MidiInputPort::Status::waiting);
        QVERIFY2(input.statusText().contains(QStringLiteral("JACK server not running")), qPrintable(input.statusText()));
    }

    // Without a sequencer device (as in containers) ALSA cannot be used: said, not thrown.
    void reportsAMissingSequencer()
    {
        if (QFileInfo::exists(QStringLiteral("/dev/snd/seq")))
            QSKIP("this machine has an ALSA sequencer");
        MidiInputPort input(remote::MidiApi::alsa, QStringLiteral("Pedal:Pedal MIDI 1"));
        input.start();
        QCOMPARE(input.status(), MidiInputPort::Status::unavailable);
        QVERIFY2(input.statusText().contains(QStringLiteral("ALSA")), qPrintable(input.statusText()));
    }
};

QTEST_GUILESS_MAIN(MidiEndToEndTest)
#include "tst_midi_end_to_end.moc"
