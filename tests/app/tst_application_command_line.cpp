// The window application's command line, in process and as the real program: help, version,
// wrong usage and the package to open never start a window by mistake.
#include "ApplicationCommandLine.h"
#include "CommandLineCapture.h"

#include <QProcess>
#include <QtTest>

using namespace quorvel;

// Qt Test pairs a slot with its _data slot by name and runs it once per row. parse() calls the
// parser in this process, while the other two tests start the built executable and judge it by its
// exit code and streams.
class ApplicationCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // The last two columns are prefixes of what each stream receives, and an empty one demands
    // that the stream stays empty. The two -1 values are markers of this table, not values the
    // parser returns.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");      // -1: the window starts
        QTest::addColumn<QString>("package");   // the package it opens, if any
        QTest::addColumn<int>("request");       // the project flow it runs: -1 none, else a ProjectRequest
        QTest::addColumn<QString>("outStart");
        QTest::addColumn<QString>("errStart");

        QTest::newRow("nothing") << QStringList{} << -1 << "" << -1 << "" << "";
        QTest::newRow("a package") << QStringList{"Show.qvp"} << -1 << "Show.qvp" << -1 << "" << "";
        QTest::newRow("upper-case extension") << QStringList{"/shows/Gala.QVP"} << -1 << "/shows/Gala.QVP" << -1 << ""
                                              << "";
        // Behind "--" a leading dash no longer makes an option, so "-x.qvp" is taken as the
        // package.
        QTest::newRow("package named like an option, after --")
            << QStringList{"--", "-x.qvp"} << -1 << "-x.qvp" << -1 << "" << "";
        // A file with another ending does not stop the start: the window opens without a package
        // and the reason goes to the error stream.
        QTest::newRow("not a package: ignored") << QStringList{"song.wav"} << -1 << "" << -1 << ""
                                                << "quorvel-player: not a show package (.qvp), ignored: song.wav";
        QTest::newRow("qvp earlier in the name is no package")
            << QStringList{"Show.qvp.bak"} << -1 << "" << -1 << "" << "quorvel-player: not a show package";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "" << -1 << "usage: quorvel-player [PACKAGE.qvp]"
                              << "";
        QTest::newRow("short help") << QStringList{"-h"} << 0 << "" << -1 << "usage: quorvel-player [PACKAGE.qvp]"
                                    << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "" << -1 << "quorvel-player " << "";
        QTest::newRow("unknown option") << QStringList{"--fullscreen"} << 2 << "" << -1 << ""
                                        << "quorvel-player: unknown option --fullscreen\nusage: quorvel-player";
        QTest::newRow("two packages") << QStringList{"A.qvp", "B.qvp"} << 2 << "" << -1 << ""
                                      << "quorvel-player: only one package";
        // The desktop entry's actions: each flow goes alone.
        QTest::newRow("new project") << QStringList{"--new-project"} << -1 << "" << int(ProjectRequest::newProject)
                                     << "" << "";
        QTest::newRow("open project") << QStringList{"--open-project"} << -1 << "" << int(ProjectRequest::openProject)
                                      << "" << "";
        // The text runs on to "usage:", so the prefix also proves that the usage follows the
        // message on a new line. Four rows share it, because the order of the arguments must not
        // change the answer.
        const char* alone = "quorvel-player: --new-project and --open-project go alone, without a package\nusage:";
        QTest::newRow("flow and package") << QStringList{"--new-project", "Show.qvp"} << 2 << "" << -1 << "" << alone;
        QTest::newRow("package and flow") << QStringList{"Show.qvp", "--open-project"} << 2 << "" << -1 << "" << alone;
        QTest::newRow("flow and a package after --") << QStringList{"--open-project", "--", "-x.qvp"} << 2 << "" << -1
                                                     << "" << alone;
        QTest::newRow("two flows") << QStringList{"--new-project", "--open-project"} << 2 << "" << -1 << "" << alone;
        // "--new-project" is a plain file name behind "--", so no flow is requested, and without
        // the .qvp ending it is no package either.
        QTest::newRow("flow named after --: a package that is ignored")
            << QStringList{"--", "--new-project"} << -1 << "" << -1 << ""
            << "quorvel-player: not a show package (.qvp), ignored: --new-project";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, package);
        QFETCH(int, request);
        QFETCH(QString, outStart);
        QFETCH(QString, errStart);
        // The parser's answer leaves the lambda through this variable; the 0 that the lambda
        // returns merely satisfies captureCommand and is not looked at.
        std::variant<ApplicationCommandLine::StartWindow, int> parsed;
        const CapturedCommand captured = captureCommand([&](QTextStream& out, QTextStream& err) {
            parsed = ApplicationCommandLine::parse(QStringList{"quorvel-player"} + arguments, out, err);
            return std::optional<int>(0);
        });
        if (exitCode < 0) {
            QVERIFY(std::holds_alternative<ApplicationCommandLine::StartWindow>(parsed));
            const auto& start = std::get<ApplicationCommandLine::StartWindow>(parsed);
            // A missing package compares equal to the empty string in the table, so rows without a
            // package need no separate check.
            QCOMPARE(start.package.value_or(QString()), package);
            QCOMPARE(start.request ? int(*start.request) : -1, request);
        } else {
            // std::get throws when the variant holds StartWindow, so a row that expects an exit
            // code cannot pass if a window would start.
            QCOMPARE(std::get<int>(parsed), exitCode);
        }
        // Nothing is written where nothing is expected.
        const QString out = QString::fromUtf8(captured.out);
        // startsWith() with an empty prefix is true for every text, so the empty expectation needs
        // its own branch.
        QVERIFY2(outStart.isEmpty() ? out.isEmpty() : out.startsWith(outStart), qPrintable(out));
        QVERIFY2(errStart.isEmpty() ? captured.err.isEmpty() : captured.err.startsWith(errStart), qPrintable(captured.err));
    }

    // Help names every subcommand, so a new user finds them all.
    void helpListsEverySubcommand()
    {
        QProcess program;
        program.start(QStringLiteral(QUORVEL_PLAYER_BINARY), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        // The space or line end after the name keeps a longer word from counting: "quorvel-player
        // playlist" would not pass for "play".
        for (const char* command : {"check", "dump", "import", "devices", "render", "play", "demo"})
            QVERIFY2(out.contains(QStringLiteral("quorvel-player %1 ").arg(QString::fromLatin1(command)))
                         || out.contains(QStringLiteral("quorvel-player %1\n").arg(QString::fromLatin1(command))),
                     command);
        for (const char* option : {"--new-project", "--open-project", "--version"})
            QVERIFY2(out.contains(QLatin1String(option)), option);
    }

    // Without a display the real program must still answer these: none of them opens a window.
    void programAnswersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        // The output column is compared whole here, not as a prefix, so the line end belongs to
        // the expectation.
        QTest::newRow("version") << QStringList{"--version"} << 0 << "quorvel-player " QUORVEL_VERSION "\n";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "";
    }

    void programAnswersWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY the xcb platform plugin has no server to connect to, and Qt aborts a
        // process whose platform plugin cannot be loaded. A GUI application object created too
        // early therefore shows up as a crash.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));  // fails if a window were made
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORVEL_PLAYER_BINARY), arguments);
        QVERIFY(program.waitForFinished(30000));
        // The exit code means nothing after a crash, so the way the process ended is checked
        // first.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), out);
        if (exitCode == 2)
            QVERIFY(QString::fromUtf8(program.readAllStandardError()).contains(QStringLiteral("usage: quorvel-player")));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it for
// the test to link.
QTEST_MAIN(ApplicationCommandLineTest)
#include "tst_application_command_line.moc"
