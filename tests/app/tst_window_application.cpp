// The window application as a user meets it: the real program, its menu self-check, one
// instance per user, and a cue fired from the keyboard in a real X display heard on a private
// sound server.
#include "CueProjectStore.h"
#include "AudioFixtures.h"
#include "MidiSettings.h"
#include "RealWindowSession.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QUdpSocket>
#include <QtTest>

#include <RtMidi.h>

#include <memory>
#include <vector>

using namespace quorvel;

namespace {

// Starts the built player as a separate process with a temporary home folder and judges it from
// outside: by exit code, output, window titles, written files and the level heard on a monitor. A
// process receives its environment when it starts, so each test finishes the environment and
// settings first. The helpers before the test class supply a JACK server, a sound server, a
// one-cue show and the arguments of a desktop action. They and the processes are locals, so a
// server is stopped by its destructor even when a failed check leaves the test early.
const QString program = QStringLiteral(QUORVEL_PLAYER_BINARY);

// A JACK server of the test's own (the dummy driver, not real-time), for a desk's MIDI port;
// this process's JACK clients use it too.
class JackServer {
public:
    // Asks jackd to end and kills it if it is still there after 10 s. The last wait lets the
    // process be gone before QProcess is destroyed. A server that was never started, or has ended
    // already, needs none of this.
    ~JackServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished();
    }

    // True only when jackd has started, jack_wait has found it ready and it is still running. The
    // name goes into this process's environment first, because jackd and jack_wait inherit it from
    // here and the test's own JACK clients read it too; that is how they all meet at one server.
    bool start(const QString& name)
    {
        m_name = name;
        qputenv("JACK_DEFAULT_SERVER", name.toUtf8());
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setStandardErrorFile(QProcess::nullDevice());
        // 4096 frames at 48 kHz last 85333 microseconds, so the dummy driver's wait equals one
        // period.
        m_server.start(QStringLiteral("jackd"),
                       {"--no-realtime", "--timeout", "10000", "-d", "dummy", "-p", "4096", "-w", "85333"});
        if (!m_server.waitForStarted())
            return false;
        QProcess wait;
        // jack_wait gives up by itself after 20 s, so the 30 s limit below is reached only if the
        // tool hangs.
        wait.start(QStringLiteral("jack_wait"), {"--wait", "--timeout", "20"});
        return wait.waitForFinished(30000) && wait.exitCode() == 0 && m_server.state() == QProcess::Running;
    }

    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// A show with one cue: a steady level of 0.25 for 20 s.
bool makeShow(const QString& folder, const QString& package)
{
    const QString tone = folder + QStringLiteral("/steady.wav");
    // 20 * 48000 = 960000 frames. A constant signal has the same peak in whatever stretch is
    // measured, so the level can be compared with 0.25 without regard to timing.
    if (!fixtures::writeFloatWave(tone, 48000, 2, 20 * 48000, [](std::int64_t, int) { return 0.25f; }))
        return false;
    CueProjectStore store(folder + QStringLiteral("/maker-support"));
    if (!store.createNewProject(package))
        return false;
    store.importAudioFiles({tone});
    // A failed import shows up here as a cue count other than 1; the show is then not saved and
    // the caller's check fails.
    return store.project().cues.size() == 1 && bool(store.save());
}

// A sound server of the test's own, so that no other test's sound is heard.
class PrivateSoundServer {
public:
    // Runs the script's start to its end and takes the server address from the shell text it
    // prints. After a failure, a timeout or output without an address, m_server stays empty, which
    // callers must check before they use it.
    explicit PrivateSoundServer(const QString& folder)
        : m_folder(folder)
    {
        QProcess start;
        start.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/sound-server"), {QStringLiteral("start"), m_folder});
        if (!start.waitForFinished(30000) || start.exitCode() != 0)
            return;
        const QString exports = QString::fromUtf8(start.readAllStandardOutput());
        // PULSE_SERVER='unix:/a/b' gives unix:/a/b: the capture ends before the closing quote and
        // needs at least one character.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("PULSE_SERVER='([^']+)'")).match(exports);
        if (match.hasMatch())
            m_server = match.captured(1);
    }
    // Names the same folder as the start did, and runs even when that start failed or timed out.
    ~PrivateSoundServer()
    {
        QProcess stop;
        stop.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/sound-server"), {QStringLiteral("stop"), m_folder});
        stop.waitForFinished(30000);
    }
    QString server() const { return m_server; }

private:
    QString m_folder;
    QString m_server;
};

// The arguments after the program of a desktop action's Exec line in the desktop entry we install.
QStringList desktopActionArguments(const QString& action)
{
    QFile entry(QStringLiteral(QUORVEL_SOURCE_DIR "/resources/quorvel-player.desktop"));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString group = QStringLiteral("[Desktop Action %1]").arg(action);
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        // Every group header sets or clears the flag, so the Exec lines of the main entry and of
        // other actions are passed over. In the wanted group, "Exec=app --flag value" loses its
        // first 5 characters, is split at spaces and drops the program, which leaves {--flag,
        // value}.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == group;
        else if (inGroup && line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
    }
    // A missing file, group or Exec line gives an empty list, as does an Exec line with the
    // program alone; the caller treats that as a failure.
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot named before that suffix, which then runs once per row. The slots share no members, but
// variables set with qputenv stay set for the rest of the run.
class WindowApplicationTest : public QObject {
    Q_OBJECT

private slots:
    // Runs the program with an empty display name and expects it to end by itself, with code 0,
    // within 60 s. The report is compared in full twice: standard output has one newline after it,
    // the file has none.
    void menuSelfCheckReportsACleanBar()
    {
        QTemporaryDir home;
        QProcess application;
        QProcessEnvironment environment = freshUserEnvironment(home.path(), QString());
        environment.insert(QStringLiteral("QUORVEL_VERIFY_MENUS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QUORVEL_VERIFY_MENUS_OUTPUT"), home.filePath(QStringLiteral("report.txt")));
        application.setProcessEnvironment(environment);
        application.start(program, {});
        QVERIFY(application.waitForFinished(60000));
        QCOMPARE(application.exitStatus(), QProcess::NormalExit);
        QCOMPARE(application.exitCode(), 0);
        // The comparison is exact, so a change to the wording or order of the menus must be made
        // here too. An entry with empty text between redo and cut causes the two adjacent
        // separators in the EDIT line.
        const QString report = QStringLiteral(
            "MENU_VERIFY_PASS\n"
            "TOP_LEVEL=Quorvel Player | ファイル | 編集 | 表示 | 操作 | ウインドウ\n"
            "EDIT=前の操作を取り消す | 取り消した操作をやり直す |  | カット | コピー | 貼り付け\n"
            "FORBIDDEN_TOP_LEVEL=\n"
            "FORBIDDEN_EDIT=\n"
            "DUPLICATE_TOP_LEVEL=");
        QCOMPARE(QString::fromUtf8(application.readAllStandardOutput()), report + QLatin1Char('\n'));
        QFile written(home.filePath(QStringLiteral("report.txt")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), report);
    }

    // A second start hands its package to the running application, which opens it, and ends.
    void secondStartHandsItsPackageOver()
    {
        // Declared before the processes, so it is destroyed after them and the display outlasts
        // its clients.
        VirtualDisplay display;
        if (display.name().isEmpty())
            QSKIP("Xvfb is not available");
        QTemporaryDir home;
        const QString package = home.filePath(QStringLiteral("Handed.qvp"));
        QVERIFY(makeShow(home.path(), package));
        // Both starts get this same environment, hence the same home and display.
        const QProcessEnvironment environment = freshUserEnvironment(home.path(), display.name());

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted(10000));
        // The window must be up before the second start; otherwise it would be open which of the
        // two processes becomes the running one.
        QVERIFY(!visibleWindowNamed(display.name(), QStringLiteral("^Quorvel Player")).isEmpty());

        QProcess second;
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(home.path());
        second.start(program, {QStringLiteral("Handed.qvp")});  // relative to the second one's folder
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        // The second process has ended by now, so a window with this title belongs to the first.
        QVERIFY(!visibleWindowNamed(display.name(), QStringLiteral("^Handed")).isEmpty());
        QVERIFY(!first.waitForFinished(100));  // the first one runs on

        first.terminate();
        QVERIFY(first.waitForFinished(30000));
    }

    // The desktop entry's actions "新規プロジェクト" and "プロジェクトを開く": started while the
    // application runs, the action's program hands the flow to it and ends, and the running one
    // asks (its panel) and creates or opens the show; started alone, the program runs the flow itself.
    void desktopActionsRunTheirFlow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("whileRunning");
        QTest::addColumn<QString>("panelTitle");
        // The action must equal the name in the entry's group header, as new-project does for
        // [Desktop Action new-project]. The panel title is matched as a whole, from ^ to $.
        QTest::newRow("new project, to the running one") << "new-project" << true << "新規プロジェクト";
        QTest::newRow("open project, to the running one") << "open-project" << true << "プロジェクトを開く";
        QTest::newRow("new project, alone") << "new-project" << false << "新規プロジェクト";
        QTest::newRow("open project, alone") << "open-project" << false << "プロジェクトを開く";
    }

    void desktopActionsRunTheirFlow()
    {
        QFETCH(QString, action);
        QFETCH(bool, whileRunning);
        QFETCH(QString, panelTitle);
        VirtualDisplay display;
        if (display.name().isEmpty())
            QSKIP("Xvfb is not available");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not available");
        const QStringList arguments = desktopActionArguments(action);
        QVERIFY2(!arguments.isEmpty(), qPrintable(action));
        QTemporaryDir home;
        const QString existing = home.filePath(QStringLiteral("Handed.qvp"));
        QVERIFY(makeShow(home.path(), existing));
        const QProcessEnvironment environment = freshUserEnvironment(home.path(), display.name());

        QProcess application;
        application.setProcessEnvironment(environment);
        if (whileRunning) {
            application.start(program, {});
            QVERIFY(application.waitForStarted(10000));
            // Only the bare title matches, and waiting for it makes sure that there is a running
            // application to take the flow over.
            QVERIFY(!visibleWindowNamed(display.name(), QStringLiteral("^Quorvel Player$")).isEmpty());
            QProcess second;
            second.setProcessEnvironment(environment);
            second.start(program, arguments);
            QVERIFY(second.waitForFinished(30000));
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
        } else {
            // The same QProcess variable holds the program in both cases, so the checks that
            // follow apply to either way of starting.
            application.start(program, arguments);
            QVERIFY(application.waitForStarted(10000));
        }

        // The panel opens in the running application (the first process).
        const QString panel = visibleWindowNamed(display.name(), QStringLiteral("^%1$").arg(panelTitle));
        QVERIFY2(!panel.isEmpty(), qPrintable(QString::fromUtf8(application.readAllStandardError())));
        // Keys from xdotool go to the window that has the focus, and --sync waits until the panel
        // has it; keys sent earlier could be lost.
        QVERIFY(xdotool(display.name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), panel}));
        QString created;
        if (action == QStringLiteral("new-project")) {
            // The panel proposes "新規プロジェクト.qvp" in the home folder: accept it.
            created = home.filePath(QStringLiteral("新規プロジェクト.qvp"));
        } else {
            QVERIFY(xdotool(display.name(),
                            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), existing}));
        }
        QVERIFY(xdotool(display.name(), {QStringLiteral("key"), QStringLiteral("Return")}));

        // An empty path marks the open case, which is judged by the window title. A new show is
        // judged by its file: the package is a folder, and Project.json appears in it some time
        // after Return, so the check repeats for up to 15 s.
        if (created.isEmpty())
            QVERIFY(!visibleWindowNamed(display.name(), QStringLiteral("^Handed")).isEmpty());
        else
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(created + QStringLiteral("/Project.json")), 15000);
        QCOMPARE(application.state(), QProcess::Running);

        application.terminate();
        QVERIFY(application.waitForFinished(30000));
    }

    // Space in the project window plays the selected cue at once; Space again stops the sound. The
    // same from a show controller on this machine over OSC (liblo's oscsend), with the OSC server
    // turned on in the machine's settings.
    void firesTheCueAndStopsIt_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("space key") << "key";
        QTest::newRow("OSC") << "osc";
        QTest::newRow("MIDI") << "midi";
    }

    // The show in the window, fired and stopped as an operator would: the space key, a show
    // controller's OSC message, a MIDI note from a desk (the note mapped to the playback toggle
    // in the machine's settings).
    void firesTheCueAndStopsIt()
    {
        QFETCH(QString, source);
        VirtualDisplay display;
        if (display.name().isEmpty())
            QSKIP("Xvfb is not available");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not available");
        const QString oscsend = QStandardPaths::findExecutable(QStringLiteral("oscsend"));
        if (source == "osc" && oscsend.isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");
        if (source == "midi" && QStandardPaths::findExecutable(QStringLiteral("jackd")).isEmpty())
            QSKIP("jackd (jackd2) is not installed");
        QTemporaryDir home;
        // Declared after the home folder, so it is destroyed first and the script's stop runs
        // while its folder still exists.
        PrivateSoundServer sound(home.filePath(QStringLiteral("sound")));
        if (sound.server().isEmpty())
            QSKIP("the private sound server did not start");
        const QString package = home.filePath(QStringLiteral("Show.qvp"));
        QVERIFY(makeShow(home.path(), package));

        QProcessEnvironment environment = freshUserEnvironment(home.path(), display.name());
        environment.insert(QStringLiteral("PULSE_SERVER"), sound.server());
        // The tap listens from this process, so the address is needed here as well as in the
        // program's environment.
        qputenv("PULSE_SERVER", sound.server().toUtf8());
        QSettings machine(home.filePath(QStringLiteral("config/Quorvel/QuorvelPlayer.ini")), QSettings::IniFormat);
        quint16 port = 0;
        if (source == "osc") {
            // Binding to port 0 lets the system choose a free port. The probe closes at the end of
            // this block, which frees the number for the program.
            QUdpSocket probe;
            QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
            port = probe.localPort();
            machine.setValue(QStringLiteral("remote/osc/enabled"), true);
            machine.setValue(QStringLiteral("remote/osc/port"), port);
        }
        // Declared before the desk, so that the desk's client closes while its server still runs.
        JackServer jack;
        std::unique_ptr<RtMidiOut> desk;
        if (source == "midi") {
            // The process id in the name keeps the servers of simultaneous runs apart.
            QVERIFY2(jack.start(QStringLiteral("quorvel-window-test-%1").arg(QCoreApplication::applicationPid())),
                     "the JACK server did not come up");
            environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"), jack.name());
            // JACK joins client and port name, so "desk" and "out" become desk:out, which the port
            // name in the settings must match.
            desk = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "desk");
            desk->openVirtualPort("out");
            remote::MidiSettings midi;
            midi.enabled = true;
            midi.api = remote::MidiApi::jack;
            midi.portName = QStringLiteral("desk:out");
            midi.mappings = {{std::nullopt, remote::MidiMessageType::note, 60, QStringLiteral("togglePlayback")}};
            midi.save(machine);
        }
        // QSettings may hold changes in memory; they must be in the file before the program
        // starts.
        machine.sync();
        // Sends the toggle once by the row's route, so the same call both starts and stops the
        // cue. True means that the message was sent; whether the program acted on it is for the
        // tap to tell.
        const auto fire = [&]() -> bool {
            if (source == "key")
                return bool(xdotool(display.name(), {QStringLiteral("key"), QStringLiteral("space")}));
            if (source == "midi") {
                // 0x90 is note on and 0x80 note off, both on the first channel. Note 60 must be
                // the note mapped in the settings above.
                std::vector<unsigned char> press{0x90, 60, 100};
                std::vector<unsigned char> release{0x80, 60, 0};
                desk->sendMessage(&press);
                desk->sendMessage(&release);
                return true;
            }
            QProcess sender;
            sender.start(oscsend, {QStringLiteral("127.0.0.1"), QString::number(port),
                                   QStringLiteral("/quorvel/togglePlayback"), QStringLiteral("i"), QStringLiteral("1")});
            return sender.waitForFinished(10000) && sender.exitCode() == 0;
        };
        MonitorTap tap(QStringLiteral("stage"));
        QVERIFY(tap.isRecording());

        QProcess application;
        application.setProcessEnvironment(environment);
        application.start(program, {package});
        const QString window = visibleWindowNamed(display.name(), QStringLiteral("^Show"));
        QVERIFY2(!window.isEmpty(), qPrintable(QString::fromUtf8(application.readAllStandardError())));
        // Silence is required first, so that a level heard later is due to the cue being fired.
        QVERIFY(tap.waitForLevel(0.0, 1e-4, 0.2, 5000));
        if (source == "midi") {
            // The input looks for its port once a second.
            QDeadlineTimer connected(20000);
            QByteArray said;
            // The text is collected over several reads, since the port name may arrive in pieces.
            // Reading removes it from the process's buffer, so the log read at the end lacks this
            // part; the lines looked for there are written only after the cue is fired.
            while (!said.contains("desk:out") && !connected.hasExpired()) {
                // Half a second without output is fine while the program runs; one that has ended
                // fails here at once, not after the 20 s.
                QVERIFY(application.waitForReadyRead(500) || application.state() == QProcess::Running);
                said += application.readAllStandardError();
            }
            QVERIFY2(said.contains("desk:out"), said.constData());
        }

        QVERIFY(xdotool(display.name(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));
        QVERIFY(fire());
        QVERIFY2(tap.waitForLevel(0.25, 0.01, 0.1, 5000), qPrintable(QString::number(tap.recentPeak(0.1))));

        // The cue lasts 20 s, so silence within the next 5 s comes from the second toggle and not
        // from the end of the file.
        QVERIFY(fire());
        QVERIFY2(tap.waitForLevel(0.0, 1e-4, 0.1, 5000), qPrintable(QString::number(tap.recentPeak(0.1))));

        application.terminate();
        QVERIFY(application.waitForFinished(30000));
        const QByteArray log = application.readAllStandardError();
        // The sound proves the effect; the log proves that the toggle came in by the route under
        // test.
        if (source == "osc")
            QVERIFY2(log.contains("\"/quorvel/togglePlayback\" -> togglePlayback: performed"), log.constData());
        if (source == "midi")
            QVERIFY2(log.contains("togglePlayback -> performed"), log.constData());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc code has to be included after
// it.
QTEST_MAIN(WindowApplicationTest)
#include "tst_window_application.moc"
