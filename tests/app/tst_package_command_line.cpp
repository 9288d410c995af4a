/*
 * Runs the package subcommands check, dump and import against small show packages written to a
 * temporary folder, and compares exit codes, both output streams and the files on disk.
 * writeShow() builds a package, runInProcess() passes arguments to the command line and captures
 * the result, and one last test repeats the main cases with the built executable. The exit codes
 * follow one scheme: 0 for success, 1 for a package or file that cannot be used, 2 for wrong
 * usage. No exit code at all means that the arguments are not a subcommand and the application
 * should start.
 */
#include "CommandLineCapture.h"
#include "PackageCommandLine.h"
#include "ProjectPersistence.h"
#include "Uuid.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

namespace {

// Each cue gets a fresh random id, so two cues made from the same file name are still different
// cues.
Cue makeCue(const QString& fileName)
{
    return Cue(makeRandomUuid(), fileName, fileName, 3.0, {}, Cue::defaultColorHex, 1.0, false,
               Cue::defaultOutputChannels, 0);
}

using CommandOutput = CapturedCommand;

// The arguments include the program name in front. In the result, out is raw bytes, so a dumped
// document can be compared byte for byte, while err is already text.
CommandOutput runInProcess(const QStringList& arguments)
{
    return captureCommand([&](QTextStream& out, QTextStream& err) { return PackageCommandLine::run(arguments, out, err); });
}

} // namespace

class PackageCommandLineTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class. writeShow() overwrites files but removes none, so each
    // package needs its own name.
    QTemporaryDir m_dir;

    // A package with two playlists (2 + 1 cues) and their audio files; returns its path.
    QString writeShow(const QString& name, const QByteArray& documentOverride = {})
    {
        const QString package = m_dir.filePath(name + QStringLiteral(".qvp"));
        QDir().mkpath(package + QStringLiteral("/Audio"));
        const QList<Cue> first{makeCue(QStringLiteral("a.wav")), makeCue(QStringLiteral("b.wav"))};
        const QList<Cue> second{makeCue(QStringLiteral("c.wav"))};
        const CuePlaylist one{makeRandomUuid(), QStringLiteral("本編"), first};
        const CuePlaylist two{makeRandomUuid(), QStringLiteral("アンコール"), second};
        // The first playlist is the active one and its cues are also the project's own list. They
        // are not counted twice: check reports 2 + 1 = 3 cues, not 5.
        CueProject project(name, first, 0.8, 2, 2, 2, {one, two}, one.id, std::nullopt, QStringLiteral("off"),
                           ProjectWorkspaceState{}, std::nullopt);
        for (const QString& file : {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")}) {
            QFile audio(package + QStringLiteral("/Audio/") + file);
            (void)audio.open(QIODevice::WriteOnly);
            // Four bytes are no playable audio, yet check accepts the package: the files have to
            // exist but are not decoded.
            audio.write("RIFF");
        }
        QFile document(package + QStringLiteral("/Project.json"));
        (void)document.open(QIODevice::WriteOnly);
        // An empty override means the valid project, so an empty document cannot be written this
        // way. The three audio files are there in both cases.
        document.write(documentOverride.isEmpty() ? ProjectPersistence::encode(project).value() : documentOverride);
        return package;
    }

private slots:
    void initTestCase()
    {
        // The import subcommand's store keeps its support folder under the test locations.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void checkReportsNameAndCounts()
    {
        const QString package = writeShow(QStringLiteral("卒業式"));
        const CommandOutput result = runInProcess({QStringLiteral("quorvel-player"), QStringLiteral("check"), package});
        QCOMPARE(result.exitCode, std::optional<int>(0));
        QCOMPARE(QString::fromUtf8(result.out), QStringLiteral("OK \"卒業式\" playlists=2 cues=3\n"));
        QVERIFY(result.err.isEmpty());
    }

    // An empty document column keeps the valid project, and an empty removeAudio column leaves the
    // audio files in place.
    void failuresPrintTheOperatorMessage_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("removeAudio");
        QTest::addColumn<QString>("expectedMessage");
        QTest::newRow("old format") << QByteArray(R"({"formatVersion":1})") << QString()
                                    << QStringLiteral("このプロジェクトはQuorvel Playerのバージョン2形式ではありません。元のファイルには変更を加えていません。");
        QTest::newRow("missing audio") << QByteArray() << QStringLiteral("b.wav")
                                       << QStringLiteral("プロジェクト内に音源がありません：b.wav");
        // The name would lead out of the Audio folder. It must be refused as a name, before the
        // file is looked for and reported as missing.
        QTest::newRow("unsafe name")
            << QByteArray(R"({"formatVersion":2,"cues":[{"fileName":"../x.wav"}]})") << QString()
            << QStringLiteral("プロジェクト内の音源名が不正です：../x.wav");
    }

    void failuresPrintTheOperatorMessage()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, removeAudio);
        QFETCH(QString, expectedMessage);
        // The row's name becomes part of the file name, with "old format" giving
        // "fail-old-format.qvp", so each row works on its own package.
        const QString package = writeShow(QStringLiteral("fail-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'),
                                          document);
        if (!removeAudio.isEmpty())
            QVERIFY(QFile::remove(package + QStringLiteral("/Audio/") + removeAudio));

        // Both commands must fail in the same way. For dump the empty output matters most: no
        // partial document may reach whoever reads it.
        for (const QString& command : {QStringLiteral("check"), QStringLiteral("dump")}) {
            const CommandOutput result = runInProcess({QStringLiteral("quorvel-player"), command, package});
            QCOMPARE(result.exitCode, std::optional<int>(1));
            QVERIFY(result.out.isEmpty());
            QCOMPARE(result.err, expectedMessage + QLatin1Char('\n'));
        }
    }

    void dumpWritesWhatSavingWould()
    {
        // Out-of-range values are repaired, as opening does, before the document is printed.
        const QByteArray document = R"({"formatVersion":2,"name":"Show","masterVolume":3,"repeatMode":"ALL",
            "cues":[{"id":"6b1c1f52-6f0e-4b8e-9a53-9c1a8f0b2d11","fileName":"a.wav","duration":4}]})";
        const QString package = writeShow(QStringLiteral("dump"), document);
        const CommandOutput result = runInProcess({QStringLiteral("quorvel-player"), QStringLiteral("dump"), package});
        QCOMPARE(result.exitCode, std::optional<int>(0));

        // The output must itself be a document that can be opened, so it is decoded rather than
        // searched for text.
        auto decoded = ProjectPersistence::decode(result.out);
        QVERIFY(decoded.hasValue());
        // The volume 3 is lowered to the upper limit 1.0, and the repeat mode "ALL" in capitals is
        // not recognized and becomes "off".
        QCOMPARE(decoded->masterVolume, 1.0);
        QCOMPARE(decoded->repeatMode, QStringLiteral("off"));
        // The document names no playlists, so opening it puts its cues into a single one.
        QCOMPARE(decoded->playlists.size(), 1);
        QCOMPARE(decoded->playlists.first().cues, decoded->cues);
        // The id was written in lower case in the document and comes out in upper case.
        QCOMPARE(uuidText(decoded->cues.first().id), QStringLiteral("6B1C1F52-6F0E-4B8E-9A53-9C1A8F0B2D11"));
        // The bytes are exactly those of the encoder for the opened project.
        QCOMPARE(result.out, ProjectPersistence::encode(decoded.value()).value());
    }

    void wrongUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no package") << QStringList{QStringLiteral("quorvel-player"), QStringLiteral("check")};
        // Neither file exists, but the expected code is 2 and not 1: the number of packages is
        // judged before one is opened.
        QTest::newRow("two packages") << QStringList{QStringLiteral("quorvel-player"), QStringLiteral("dump"),
                                                     QStringLiteral("a.qvp"), QStringLiteral("b.qvp")};
    }

    void wrongUsage()
    {
        QFETCH(QStringList, arguments);
        const CommandOutput result = runInProcess(arguments);
        QCOMPARE(result.exitCode, std::optional<int>(2));
        QVERIFY(result.err.startsWith(QStringLiteral("usage:")));
    }

    void checkListsFilesLeftInTheUndoStorage()
    {
        const QString package = writeShow(QStringLiteral("crashed"));
        // Files under this hidden folder are those taken out of the show whose removal could still
        // be undone. The id names one such step.
        const QString staged = package + QStringLiteral("/.QuorvelPlayerUndo/6B1C1F52-6F0E-4B8E-9A53-9C1A8F0B2D11");
        QVERIFY(QDir().mkpath(staged));
        // c.wav is moved before a.wav, while the expected line lists a.wav first.
        QVERIFY(QFile::rename(package + QStringLiteral("/Audio/c.wav"), staged + QStringLiteral("/c.wav")));
        QVERIFY(QFile::rename(package + QStringLiteral("/Audio/a.wav"), staged + QStringLiteral("/a.wav")));

        const CommandOutput result = runInProcess({QStringLiteral("quorvel-player"), QStringLiteral("check"), package});
        // Both cues lack their file in the Audio folder, but copies in the undo storage count as
        // restorable, so the package still passes.
        QCOMPARE(result.exitCode, std::optional<int>(0));
        QCOMPARE(QString::fromUtf8(result.out),
                 QStringLiteral("OK \"crashed\" playlists=2 cues=3\nrestorable: a.wav, c.wav\n"));
        // check just reports: the files stay in the undo storage and are not moved back.
        QVERIFY(!QFile::exists(package + QStringLiteral("/Audio/a.wav")));
        QVERIFY(QFile::exists(staged + QStringLiteral("/a.wav")));
    }

    void importAddsTheFilesAndSaves()
    {
        const QString package = writeShow(QStringLiteral("batch"));
        const QString wav = m_dir.filePath(QStringLiteral("chime.wav"));
        // Import has to read the audio, so the four-byte files of writeShow() will not do. ffmpeg
        // generates a quarter second of sine tone instead.
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=sample_rate=48000:duration=0.25"), wav});
        // If ffmpeg is not installed the wait returns false and the test fails here, before
        // anything is imported.
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        const QString text = m_dir.filePath(QStringLiteral("readme.txt"));
        QFile textFile(text);
        QVERIFY(textFile.open(QIODevice::WriteOnly));
        textFile.write("not audio");
        textFile.close();

        // One good and one bad file: the good one is added and saved, the bad one is named on the
        // error stream, and the exit code is still 0.
        CommandOutput result = runInProcess({QStringLiteral("quorvel-player"), QStringLiteral("import"), package, wav, text});
        QCOMPARE(result.exitCode, std::optional<int>(0));
        QCOMPARE(result.err, QStringLiteral("一部の音源を追加できません\n対応している音声ファイルか確認してください。\n\n"
                                            "追加できなかったファイル：\nreadme.txt\n"));
        result = runInProcess({QStringLiteral("quorvel-player"), QStringLiteral("check"), package});
        // The saved package has grown from 3 cues to 4, and the number of playlists is unchanged.
        QCOMPARE(QString::fromUtf8(result.out), QStringLiteral("OK \"batch\" playlists=2 cues=4\n"));
        QVERIFY(QFile::exists(package + QStringLiteral("/Audio/chime.wav")));

        // With no usable file among the arguments the code is 1, and the message says that nothing
        // could be added instead of "some".
        result = runInProcess({QStringLiteral("quorvel-player"), QStringLiteral("import"), package, text});
        QCOMPARE(result.exitCode, std::optional<int>(1));
        QVERIFY(result.err.startsWith(QStringLiteral("音源を追加できません\n")));
        result = runInProcess({QStringLiteral("quorvel-player"), QStringLiteral("import"), package});
        QCOMPARE(result.exitCode, std::optional<int>(2));
    }

    void otherArgumentsStartTheApplication()
    {
        // An empty optional, not 0, tells the caller to go on and open the window. A package path
        // without a subcommand is treated in the same way.
        QVERIFY(!runInProcess({QStringLiteral("quorvel-player")}).exitCode);
        QVERIFY(!runInProcess({QStringLiteral("quorvel-player"), QStringLiteral("/tmp/show.qvp")}).exitCode);
    }

    void theExecutableExitsWithTheDocumentedCodes()
    {
        const QString package = writeShow(QStringLiteral("binary"));
        // Read before the first command, so the comparison at the end covers all three runs. The
        // lambda closes the file when it returns.
        const QByteArray documentBefore = [&] {
            QFile f(package + QStringLiteral("/Project.json"));
            (void)f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        // One QProcess serves three runs in turn. Each must have finished before the next start,
        // because QProcess refuses to start while a program is running.
        QProcess process;
        process.start(QStringLiteral(QUORVEL_PLAYER_BINARY), {QStringLiteral("check"), package});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), QStringLiteral("OK \"binary\" playlists=2 cues=3\n"));

        // The arguments are well formed but the package does not exist, so this is a failure (1)
        // and not wrong usage (2).
        process.start(QStringLiteral(QUORVEL_PLAYER_BINARY), {QStringLiteral("check"), m_dir.filePath(QStringLiteral("none.qvp"))});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(!process.readAllStandardError().isEmpty());

        process.start(QStringLiteral(QUORVEL_PLAYER_BINARY), {QStringLiteral("dump")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 2);

        // Checking changes nothing on disk.
        QFile after(package + QStringLiteral("/Project.json"));
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), documentBefore);
        // Looks for entries with ".Quorvel" in their name beside the packages, not inside them.
        // The folder is shared, so traces left there by earlier tests would be found as well.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter(QStringLiteral(".Quorvel")),
                 QStringList());
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(PackageCommandLineTest)
#include "tst_package_command_line.moc"
