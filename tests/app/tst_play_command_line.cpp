// The terminal player: its command protocol on virtual time with the offline output, and the
// `play` subcommand end to end as a separate process reading a pipe.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "OperatorConsole.h"
#include "PlaybackCommandCore.h"
#include "NoOutputDevices.h"
#include "PlaybackSession.h"
#include "PulseTestServer.h"
#include "StoreFixtures.h"
#include "Uuid.h"
#include "VirtualPlaybackScheduler.h"

#include <QBuffer>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::audio;

namespace {

// The engine and the wave fixtures share this rate, so a cue of 0.4 s is 0.4 * 48000 = 19200
// frames long.
constexpr int kRate = 48000;
constexpr double kCueSeconds = 0.4;

Cue makeCue(const QString& name, const QString& fileName)
{
    return Cue(makeRandomUuid(), name, fileName, kCueSeconds, QString(), Cue::defaultColorHex, 1.0, false,
               Cue::defaultOutputChannels, 0);
}

// Every file under `folder` with its bytes, hidden ones included.
QMap<QString, QByteArray> folderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    // Hidden matters because the undo storage is a dot folder: without it the set-aside gone.wav
    // would drop out of the comparison, and its loss would go unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders get a marker in place of bytes, so an empty folder that appears or vanishes also
        // makes two snapshots differ.
        contents.insert(path, QFileInfo(path).isFile() ? fixtures::readBytes(path) : QByteArray("<folder>"));
    }
    return contents;
}

// A session over the show opened read-only, played offline on virtual time.
struct SessionRig {
    // Runs after the members below are built. The result of opening is kept in `opened` for the
    // test to check, since a failed QVERIFY here would leave only the constructor and let the test
    // go on.
    explicit SessionRig(const QString& package)
    {
        opened = bool(store.openProjectForPlaybackOnly(package));
        (void)outBuffer.open(QIODevice::WriteOnly);
        (void)errBuffer.open(QIODevice::WriteOnly);
    }

    // Takes a zero-based index, unlike the console's `select`, which counts from 1: selectCue(3)
    // and "select 4" name the same cue. The index must exist, as at() requires.
    void selectCue(int index) { store.setSelectedCueID(store.project().cues.at(index).id); }

    // Lets virtual time pass, then the changes the player's own tasks made are reported.
    void advance(double seconds)
    {
        scheduler.advance(seconds);
        // The tests have no event loop running between steps, so whatever the tasks queued would
        // stay undelivered without this call.
        QCoreApplication::processEvents();
    }

    // Reads the buffer beneath the text stream, so text counts only once the stream has been
    // flushed. Dropping empty parts removes the one after the last newline but also hides blank
    // lines.
    static QStringList lines(const QBuffer& buffer)
    {
        return QString::fromUtf8(buffer.data()).split('\n', Qt::SkipEmptyParts);
    }

    // The order of members is the order of construction: later objects take references to earlier
    // ones, and destruction runs the other way, from the console back to the temporary folder.
    // Moving a line up past something it uses would hand out a reference to an object not yet
    // built.
    QTemporaryDir support;
    CueProjectStore store{support.path()};
    bool opened = false;
    OfflineBackend backend;
    AudioEngine engine{backend, kRate, 480};
    VirtualPlaybackScheduler scheduler{engine, backend};
    NoOutputDevices devices;
    AudioPlaybackController player{engine, scheduler, devices};
    PlaybackSession playback{store, player};
    PlaybackCommandCore commands{playback};
    QBuffer outBuffer;
    QBuffer errBuffer;
    QTextStream out{&outBuffer};
    QTextStream err{&errBuffer};
    OperatorConsole session{commands, out, err};
};

} // namespace

class PlayCommandLineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_package;

    // Playlist "Main": "Intro", "Song", "Gone" (its file only in the undo storage, as a session
    // that ended before saving leaves it), "Outro"; playlist "Encore": "Bow". Each cue lasts
    // 0.4 s at a constant level.
    bool writeShow()
    {
        m_package = m_dir.filePath(QStringLiteral("Show.qvp"));
        const QList<Cue> main{makeCue("Intro", "intro.wav"), makeCue("Song", "song.wav"), makeCue("Gone", "gone.wav"),
                              makeCue("Outro", "outro.wav")};
        CueProject project = CueProject::makeNew(QStringLiteral("Show"), main);
        project.playlists[0].name = QStringLiteral("Main");
        project.playlists.append(CuePlaylist{makeRandomUuid(), QStringLiteral("Encore"), {makeCue("Bow", "bow.wav")}});
        if (!fixtures::writePackage(m_package, project, {}))
            return false;
        const auto wave = [](const QString& path) {
            return fixtures::writeFloatWave(path, kRate, 2, std::int64_t(kCueSeconds * kRate),
                                            [](std::int64_t, int) { return 0.25f; });
        };
        // gone.wav is not in this list, so the third cue names a file that the Audio folder lacks;
        // the rows about a file set aside depend on that.
        for (const QString file : {"intro.wav", "song.wav", "outro.wav", "bow.wav"})
            if (!wave(m_package + "/Audio/" + file))
                return false;
        const QString setAside = m_package + "/.QuorvelPlayerUndo/" + uuidText(makeRandomUuid());
        return QDir().mkpath(setAside) && wave(setAside + "/gone.wav");
    }

    QString binary() const { return QStringLiteral(QUORVEL_PLAYER_BINARY); }

    // The player's environment with settings of its own (no passcode, OSC off), not this user's.
    QProcessEnvironment withoutMachineSettings() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        return environment;
    }

private slots:
    void initTestCase() { QVERIFY(writeShow()); }

    // Scripts of commands ("+S" lets S seconds of virtual time pass) and what the session writes.
    void sessionReportsEveryChange_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("expectedOut");
        QTest::addColumn<QStringList>("expectedErr");

        // 0.6 s outlasts the 0.4 s cue, so the end is reached inside the one step, and the report
        // still names cue 1 rather than moving on to cue 2.
        QTest::newRow("play to the end") << QStringList{"togglePlayback", "+0.6"}
                                         << QStringList{"playing 1 Intro", "stopped 1 Intro"} << QStringList{};
        QTest::newRow("pause and resume") << QStringList{"togglePlayback", "+0.1", "togglePlayback", "togglePlayback"}
                                          << QStringList{"playing 1 Intro", "paused 1 Intro", "playing 1 Intro"}
                                          << QStringList{};
        QTest::newRow("select then play")
            << QStringList{"select 2", "togglePlayback"} << QStringList{"playing 2 Song"} << QStringList{};
        // Starting from cue 3, next is 4 Outro, and next from there wraps round the 4 cues to 1
        // Intro. The two `AndStop` commands are reported as paused, not stopped.
        QTest::newRow("next and play, next and stop")
            << QStringList{"select 3", "nextCueAndPlay", "nextCueAndStop", "cueAndPlay", "cueAndStop"}
            << QStringList{"playing 4 Outro", "paused 1 Intro", "playing 1 Intro", "paused 1 Intro"}
            << QStringList{};
        // Moving on from Song reaches Gone, whose file is not in the Audio folder. No cue is then
        // ready, hence number 0 without a name, and the space after the number stays in the
        // expected line. The one failure writes two lines to the error stream.
        QTest::newRow("a file set aside cannot be made ready")
            << QStringList{"togglePlayback", "nextCueAndPlay", "nextCueAndStop"}
            << QStringList{"playing 1 Intro", "playing 2 Song", "stopped 0 "}
            << QStringList{"音源を準備できません", "音源ファイルを確認してください。"};
        QTest::newRow("stop stands by on the first cue")
            << QStringList{"select 4", "togglePlayback", "stop"} << QStringList{"playing 4 Outro", "stopped 1 Intro"}
            << QStringList{};
        QTest::newRow("crossfade to the next cue")
            << QStringList{"togglePlayback", "crossfade", "+1"}
            << QStringList{"playing 1 Intro", "playing 2 Song", "stopped 2 Song"} << QStringList{};
        QTest::newRow("fade stop lands paused")
            << QStringList{"fadePlay", "fadeStop", "+0.6"} << QStringList{"playing 1 Intro", "paused 1 Intro"}
            << QStringList{};
        QTest::newRow("a file set aside cannot play")
            << QStringList{"select 3", "togglePlayback"} << QStringList{}
            << QStringList{"再生できません", "音源ファイルと出力先を確認してください。"};
        // Each failed toggle adds the same two lines, so two attempts make four; an error equal to
        // the previous one must not be swallowed.
        QTest::newRow("the same error is reported each time")
            << QStringList{"select 3", "togglePlayback", "togglePlayback"} << QStringList{}
            << QStringList{"再生できません", "音源ファイルと出力先を確認してください。", "再生できません",
                           "音源ファイルと出力先を確認してください。"};
        // The blank line is skipped without a message, and "Stop" is unknown because command names
        // are case-sensitive. The numbers 0 and 5 lie just outside 1 to 4. The last toggle pausing
        // cue 1 proves that none of the lines between touched playback or selection.
        QTest::newRow("bad input changes nothing")
            << QStringList{"togglePlayback", "  ", "Stop", "select 0", "select 5", "select two", "togglePlayback"}
            << QStringList{"playing 1 Intro", "paused 1 Intro"}
            << QStringList{"unknown command: Stop", "select: no cue 0 (the playlist has 4 cues)",
                           "select: no cue 5 (the playlist has 4 cues)", "select: no cue two (the playlist has 4 cues)"};
    }

    void sessionReportsEveryChange()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, expectedOut);
        QFETCH(QStringList, expectedErr);

        SessionRig rig(m_package);
        QVERIFY(rig.opened);
        rig.selectCue(0);

        for (const QString& step : script) {
            // A leading plus is a step of time, not a command: "+0.6" gives 0.6 once the sign is
            // cut off. Every other line must return carryOn, even an unknown or failing one, so
            // bad input does not end the session.
            if (step.startsWith('+'))
                rig.advance(step.mid(1).toDouble());
            else
                QCOMPARE(rig.session.handleLine(step), OperatorConsole::Outcome::carryOn);
        }
        // Quit only returns its outcome here: rows that end while a cue plays expect no stopped
        // line. In the separate process below, the same command is followed by "stopped 0 ".
        QCOMPARE(rig.session.handleLine(QStringLiteral("quit")), OperatorConsole::Outcome::quit);
        QCOMPARE(SessionRig::lines(rig.outBuffer).join(" | "), expectedOut.join(" | "));
        QCOMPARE(SessionRig::lines(rig.errBuffer).join(" | "), expectedErr.join(" | "));
    }

    void repeatAllAdvancesThroughThePlaylist()
    {
        SessionRig rig(m_package);
        QVERIFY(rig.opened);
        rig.selectCue(3);
        rig.player.setRepeatMode(RepeatMode::all);
        rig.session.handleLine(QStringLiteral("togglePlayback"));
        // Outro ends at 0.4 s and Intro takes over, so 0.5 s falls in Intro. The next step leads
        // to 0.9 s, past Intro's end at about 0.8 s and into Song, but short of about 1.2 s, where
        // Gone would come next.
        rig.advance(0.5);
        rig.advance(0.4);
        QCOMPARE(SessionRig::lines(rig.outBuffer), (QStringList{"playing 4 Outro", "playing 1 Intro", "playing 2 Song"}));
    }

    // The pipe's commands are remote ones: the log keeps each with its outcome, and the GO guard
    // holds back a second start that comes too soon.
    void pipeCommandsGoThroughTheCommandCore()
    {
        SessionRig rig(m_package);
        QVERIFY(rig.opened);
        // The rows above toggle twice in a row without being held back, so the interval is raised
        // here. No time is advanced between the lines, which puts the second toggle well inside
        // it.
        rig.commands.goGuard().setMinimumInterval(5.0);
        for (const QString line : {"select 2", "togglePlayback", "select 9", "togglePlayback"})
            rig.session.handleLine(line);
        QCOMPARE(SessionRig::lines(rig.outBuffer), QStringList{"playing 2 Song"});
        QStringList logged;
        // The entries come in the order of the lines and use the core's name, selectCue, for the
        // console's `select`. Refused and ignored commands are logged too, so four lines give four
        // entries.
        for (const RemoteCommandLog::Entry& entry : rig.commands.remoteLog().entries()) {
            QCOMPARE(entry.source, PlaybackCommandSource::pipe);
            QCOMPARE(entry.sender, QStringLiteral("stdin"));
            logged << entry.command + QLatin1Char(' ') + PlaybackCommands::outcomeName(entry.outcome);
        }
        QCOMPARE(logged, (QStringList{"selectCue 2 performed", "togglePlayback performed", "selectCue 9 refused",
                                      "togglePlayback ignoredByGoGuard"}));
    }

    // The subcommand as a show-control system runs it: commands through a pipe.
    void playsFromAPipeAndLeavesThePackageAlone_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("expectedOut");

        // The end of input is not a quit: playback goes on to the cue's end, and only then does
        // the process exit.
        QTest::newRow("plays to the end after the input ends")
            << QStringList{} << QByteArray("togglePlayback\n") << QStringList{"playing 1 Intro", "stopped 1 Intro"};
        QTest::newRow("quit stops what plays")
            << QStringList{} << QByteArray("togglePlayback\nquit\ntogglePlayback\n")
            << QStringList{"playing 1 Intro", "stopped 0 "};
        QTest::newRow("another playlist, last line without a newline")
            << QStringList{"--playlist", "Encore", "--repeat", "off"} << QByteArray("togglePlayback")
            << QStringList{"playing 1 Bow", "stopped 1 Bow"};
        QTest::newRow("no input at all") << QStringList{} << QByteArray() << QStringList{};
    }

    void playsFromAPipeAndLeavesThePackageAlone()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, input);
        QFETCH(QStringList, expectedOut);

        const QMap<QString, QByteArray> before = folderContents(m_package);
        QProcess process;
        process.start(binary(), QStringList{"play", m_package} + options);
        QVERIFY(process.waitForStarted());
        process.write(input);
        // This is the end of input the player waits for; QProcess still delivers the bytes written
        // before it. Left open, the pipe would keep the player waiting for more commands.
        process.closeWriteChannel();
        QVERIFY2(process.waitForFinished(20000), "the player did not exit");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(out.split('\n', Qt::SkipEmptyParts), expectedOut);
        // The split above drops empty parts and so cannot tell whether the last line was finished;
        // a reader at the other end of the pipe needs that newline.
        QVERIFY(out.isEmpty() || out.endsWith('\n'));
        // Nothing saved, the file set aside still in the undo storage.
        QCOMPARE(folderContents(m_package), before);
    }

    // A headless player fired by a show controller over OSC (liblo's oscsend): it goes on after
    // its input has ended, until a signal ends it.
    void playsFiredOverOsc()
    {
        const QString oscsend = QStandardPaths::findExecutable(QStringLiteral("oscsend"));
        if (oscsend.isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");
        quint16 port = 0;
        {
            // Port 0 lets the system choose a free port. The inner block closes the probe before
            // the player starts, since the player could not bind a port still held.
            QUdpSocket probe;
            QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
            port = probe.localPort();
        }
        QProcess process;
        process.setProcessEnvironment(withoutMachineSettings());
        process.start(binary(), QStringList{"play", m_package, "--osc", QStringLiteral("127.0.0.1:%1").arg(port)});
        QVERIFY(process.waitForStarted());
        process.closeWriteChannel();
        QByteArray err;
        // The expression runs again on each poll and each read takes what has arrived, so the
        // pieces are gathered in `err`. Nothing may be sent before this line appears: oscsend uses
        // UDP here, and a datagram without a listener is lost.
        QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("OSC: listening on 127.0.0.1 port"),
                                 20000);
        const auto send = [&](const QString& address) {
            QProcess sender;
            sender.start(oscsend, {"127.0.0.1", QString::number(port), address});
            return sender.waitForFinished(10000) && sender.exitCode() == 0;
        };
        QByteArray out;
        QVERIFY(send("/quorvel/togglePlayback"));
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("playing 1 Intro\n"), 20000);
        QVERIFY(send("/quorvel/togglePlayback"));
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("paused 1 Intro\n"), 20000);
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(20000));
        err += process.readAllStandardError();
        QVERIFY2(err.contains("\"/quorvel/togglePlayback\" -> togglePlayback: performed"), err.constData());
    }

    void refusesWhatItCannotUse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorText");

        // Exit code 2 marks a command line that cannot be parsed and comes with the usage text; 1
        // marks one that parses but names something that cannot be used, with a message of its
        // own.
        QTest::newRow("no package") << QStringList{} << 2 << "usage: quorvel-player play PACKAGE";
        QTest::newRow("bad repeat") << QStringList{"PACKAGE", "--repeat", "twice"} << 2 << "usage:";
        QTest::newRow("unknown option") << QStringList{"PACKAGE", "--loud"} << 2 << "usage:";
        QTest::newRow("MIDI API without a MIDI port") << QStringList{"PACKAGE", "--midi-api", "jack"} << 2 << "usage:";
        QTest::newRow("unknown MIDI API") << QStringList{"PACKAGE", "--midi", "Desk:out", "--midi-api", "coremidi"} << 2
                                          << "usage:";
        QTest::newRow("unknown playlist") << QStringList{"PACKAGE", "--playlist", "Nope"} << 1
                                          << "No playlist named \"Nope\"";
        QTest::newRow("unknown device") << QStringList{"PACKAGE", "--device", "no-such-sink"} << 1
                                        << "no-such-sink: 出力先が見つかりません";
        QTest::newRow("not a package") << QStringList{"/nonexistent/Show.qvp"} << 1 << "";
        QTest::newRow("OSC port not a number") << QStringList{"PACKAGE", "--osc", "loud"} << 2 << "usage:";
        QTest::newRow("OSC on every address without a passcode")
            << QStringList{"PACKAGE", "--osc", "0.0.0.0:53999"} << 1
            << "OSC: refusing to listen on 0.0.0.0: any address other than loopback (127.0.0.1) needs a passcode";
    }

    void refusesWhatItCannotUse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, errorText);

        arguments.replaceInStrings(QStringLiteral("PACKAGE"), m_package);
        QProcess process;
        process.setProcessEnvironment(withoutMachineSettings());
        process.start(binary(), QStringList{"play"} + arguments);
        QVERIFY(process.waitForStarted());
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(errorText) && !err.trimmed().isEmpty(), qPrintable(err));
    }

    // Without sound the subcommand says so, in the words of the window's output panel.
    void saysWhyNothingIsHeard_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no server answers") << QStringLiteral("auto")
                                           << QStringLiteral("音声出力なし（サーバーなし）");
        QTest::newRow("the silent output chosen") << QStringLiteral("null")
                                                  << QStringLiteral("音声出力なし（無音出力）");
    }

    void saysWhyNothingIsHeard()
    {
        QFETCH(QString, backend);
        QFETCH(QString, expected);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_AUDIO_BACKEND"), backend);
        // Points at a socket path inside the temporary folder that nothing here creates, so `auto`
        // cannot reach a sound server of the machine the test runs on. PipeWire needs the same
        // treatment below, as either server could give real output.
        environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_dir.filePath("no-server"));
        environment.insert(QStringLiteral("PIPEWIRE_REMOTE"), QString::fromLatin1(PulseTestServer::absentPipeWireRemote));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(binary(), QStringList{"play", m_package});
        QVERIFY(process.waitForStarted());
        process.write("togglePlayback\n");
        process.closeWriteChannel();
        QVERIFY2(process.waitForFinished(20000), "the player did not exit");
        QCOMPARE(process.exitCode(), 0);
        const QStringList err = QString::fromUtf8(process.readAllStandardError()).split('\n');
        // QStringList::contains compares whole entries, so the message has to stand alone on its
        // line; other lines around it are allowed.
        QVERIFY2(err.contains(expected), qPrintable(err.join('\n')));
        // It still plays, into nothing, and reports so.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"playing 1 Intro", "stopped 1 Intro"}));
    }
};

QTEST_GUILESS_MAIN(PlayCommandLineTest)
#include "tst_play_command_line.moc"
