/*
 * Runs the store's audio import on real files and checks the cues, the copies in the package, the
 * reported error and the undo history. ffmpeg generates one WAV and one FLAC file before the first
 * test, and these sources are shared by the whole run. Each test creates a fresh package through
 * Show, so imports in one test do not reach another. Bad inputs are made on the spot in the shared
 * source folder, by writing wrong bytes or by cutting and patching the good WAV file.
 */
#include "CueProjectStore.h"
#include "ManualClock.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::fixtures;

class AudioImportTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_sources;
    QString m_wav;   // 0.5 s at 48 kHz
    QString m_flac;  // 1.25 s at 44.1 kHz

    // Writes a 440 Hz sine tone; the file extension of the path decides the format. The -y option
    // lets ffmpeg overwrite an existing file instead of asking, which would hang a run without
    // input.
    static bool generate(const QString& path, const QString& rate, const QString& seconds)
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("sine=frequency=440:sample_rate=") + rate
                                                    + QStringLiteral(":duration=") + seconds,
                                                path});
        // waitForFinished also returns false when ffmpeg could not be started, so a machine
        // without it fails here and not later with confusing import errors.
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    }

    // The store is declared after the folder and the clock, so it is destroyed before both of them
    // and can use them until its end. Keep this order, because the store holds a pointer to the
    // clock.
    struct Show {
        QTemporaryDir dir;
        ManualClock clock;
        std::unique_ptr<CueProjectStore> store;
        QString package;
        Show()
        {
            store = std::make_unique<CueProjectStore>(dir.filePath(QStringLiteral("support")), &clock);
            package = dir.filePath(QStringLiteral("Show.qvp"));
            // QVERIFY cannot abort a test from inside a constructor, so a failure is passed on as
            // a null store. Each test therefore checks show.store before using it.
            if (!store->createNewProject(package))
                store.reset();
        }
        QStringList audioEntries() const { return entries(package + QStringLiteral("/Audio")); }
        // Joins name and file name, as in "kick|kick-2.wav", so that one list comparison covers
        // both values and the order of the cues.
        QStringList cueNames() const
        {
            QStringList names;
            for (const Cue& c : store->project().cues)
                names.append(c.name + QLatin1Char('|') + c.fileName);
            return names;
        }
    };

    QString source(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_sources.filePath(name);
        writeBytes(path, bytes);
        return path;
    }

private slots:
    // Qt Test runs this before the first test and skips the others when it fails. Both lengths are
    // whole numbers of samples, 0.5 * 48000 = 24000 and 1.25 * 44100 = 55125, so the durations
    // expected below need no rounding.
    void initTestCase()
    {
        m_wav = m_sources.filePath(QStringLiteral("kick.wav"));
        m_flac = m_sources.filePath(QStringLiteral("pad.flac"));
        QVERIFY(generate(m_wav, QStringLiteral("48000"), QStringLiteral("0.5")));
        QVERIFY(generate(m_flac, QStringLiteral("44100"), QStringLiteral("1.25")));
    }

    void importCopiesTheFilesAndAddsOneCueEach()
    {
        Show show;
        QVERIFY(show.store);
        show.store->importAudioFiles({m_wav, m_flac, m_wav});

        // The WAV file is given twice. Its second copy needs a free file name and becomes
        // kick-2.wav, while the cue name stays "kick".
        QCOMPARE(show.cueNames(), (QStringList{QStringLiteral("kick|kick.wav"), QStringLiteral("pad|pad.flac"),
                                               QStringLiteral("kick|kick-2.wav")}));
        const QList<Cue> cues = show.store->project().cues;
        QCOMPARE(cues.at(0).duration, 0.5);
        QCOMPARE(cues.at(1).duration, 1.25);
        QCOMPARE(cues.at(1).trimEnd, 1.25);
        QCOMPARE(cues.at(1).colorHex, QStringLiteral("#4A90E2"));
        // The selection ends on the last cue added, here the second import of the same file.
        QCOMPARE(show.store->selectedCueID(), std::optional<QUuid>(cues.at(2).id));
        QCOMPARE(readBytes(show.package + QStringLiteral("/Audio/kick-2.wav")), readBytes(m_wav));
        QVERIFY(show.store->hasUnsavedChanges());
        QVERIFY(!show.store->lastErrorTitle());

        // One undo step takes the whole import back, files included.
        QVERIFY(show.store->undoLastChange());
        QVERIFY(show.store->project().cues.isEmpty());
        QCOMPARE(show.audioEntries(), QStringList());
        // No step is left, which shows that three files made one undo step and not three.
        QVERIFY(!show.store->canUndo());
    }

    void badFilesAreListedAndNeverLeaveACopy_data()
    {
        QTest::addColumn<QStringList>("badNames");
        QTest::addColumn<bool>("withGoodFiles");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("expectedMessage");
        const QString advice = QStringLiteral("対応している音声ファイルか確認してください。\n\n追加できなかったファイル：\n");
        QTest::newRow("one text file among good ones")
            << QStringList{QStringLiteral("notes.txt")} << true << QStringLiteral("一部の音源を追加できません")
            << advice + QStringLiteral("notes.txt");
        // Three names are listed and the rest are counted: five files give three lines and then 5
        // - 3 = 2 more. Without any good file the title also drops the word for "some".
        QTest::newRow("five unreadable files")
            << QStringList{QStringLiteral("1.wav"), QStringLiteral("2.wav"), QStringLiteral("3.mp3"),
                           QStringLiteral("4.flac"), QStringLiteral("5.m4a")}
            << false << QStringLiteral("音源を追加できません")
            << advice + QStringLiteral("1.wav\n2.wav\n3.mp3\nほか2件");
    }

    void badFilesAreListedAndNeverLeaveACopy()
    {
        QFETCH(QStringList, badNames);
        QFETCH(bool, withGoodFiles);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, expectedMessage);
        Show show;
        QVERIFY(show.store);
        QStringList locations;
        if (withGoodFiles)
            locations << m_wav << m_flac;
        // Names ending in .txt get readable text and the others become empty files, so their audio
        // extension alone must not get them accepted.
        for (const QString& name : badNames)
            locations << source(name, name.endsWith(QLatin1String(".txt")) ? QByteArray("just text") : QByteArray());

        show.store->importAudioFiles(locations);
        QCOMPARE(show.store->lastErrorTitle(), std::optional<QString>(expectedTitle));
        QCOMPARE(show.store->lastError(), std::optional<QString>(expectedMessage));
        // The good files keep their copies although a bad one came in the same call; a bad file
        // leaves nothing behind in Audio.
        QCOMPARE(show.audioEntries(), withGoodFiles ? (QStringList{QStringLiteral("kick.wav"), QStringLiteral("pad.flac")})
                                                    : QStringList());
        QCOMPARE(show.store->project().cues.size(), withGoodFiles ? 2 : 0);
        if (withGoodFiles) {
            QCOMPARE(show.store->selectedCueID(), std::optional<QUuid>(show.store->project().cues.last().id));
            QVERIFY(show.store->undoLastChange());
            QVERIFY(show.store->project().cues.isEmpty());
        }
        // With good files the undo above used up the single step; without them the failed import
        // must not have recorded one.
        QVERIFY(!show.store->canUndo());
    }

    void refusedKindsOfInput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link to a good file") << QStringLiteral("link");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("truncated wav") << QStringLiteral("truncated");
        QTest::newRow("wav header with sample rate 0") << QStringLiteral("rate0");
    }

    void refusedKindsOfInput()
    {
        QFETCH(QString, kind);
        Show show;
        QVERIFY(show.store);
        QString location = m_sources.filePath(kind + QStringLiteral(".wav"));
        // The source folder outlives the rows, so whatever an earlier run left at this path goes
        // first. QFile::remove takes away a link itself and not its target, which keeps kick.wav
        // intact; the next line handles a folder.
        QFile::remove(location);
        QDir(location).removeRecursively();
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(m_wav, location));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(location));
        } else if (kind == QLatin1String("truncated")) {
            // Thirty bytes end inside the format chunk: 12 bytes of RIFF header and 8 of chunk
            // header leave 10 of the format fields and no samples.
            writeBytes(location, readBytes(m_wav).left(30));
        } else if (kind == QLatin1String("rate0")) {
            QByteArray bytes = readBytes(m_wav);
            // The sample rate and byte rate of the "fmt " chunk.
            const qsizetype fmt = bytes.indexOf("fmt ");
            QVERIFY(fmt > 0);
            // The rates start 12 bytes after the chunk id: 4 for the id, 4 for the size, 2 for the
            // format and 2 for the channel count. Eight bytes cover both 4-byte rates.
            for (int i = 0; i < 8; ++i)
                bytes[fmt + 12 + i] = 0;
            writeBytes(location, bytes);
        }

        show.store->importAudioFiles({location});
        QCOMPARE(show.store->lastErrorTitle(), std::optional<QString>(QStringLiteral("音源を追加できません")));
        // The refused file is named at the end of the message, which ties the error to this input.
        QVERIFY(show.store->lastError()->endsWith(kind + QStringLiteral(".wav")));
        QCOMPARE(show.audioEntries(), QStringList());
        QVERIFY(show.store->project().cues.isEmpty());
        QVERIFY(!show.store->canUndo());
    }

    void anEmptyListDoesNothing()
    {
        Show show;
        QVERIFY(show.store);
        show.store->importAudioFiles({});
        QVERIFY(!show.store->lastErrorTitle());
        QVERIFY(!show.store->canUndo());
        QVERIFY(!show.store->hasUnsavedChanges());
    }

    void anUncreatableAudioFolderStopsTheImport()
    {
        Show show;
        QVERIFY(show.store);
        const QString audio = show.package + QStringLiteral("/Audio");
        QVERIFY(QDir(audio).removeRecursively());
        // A regular file now occupies the folder's name, so creating the folder fails for root
        // too.
        writeBytes(audio, "not a folder");

        show.store->importAudioFiles({m_wav});
        QCOMPARE(show.store->lastErrorTitle(), std::optional<QString>(QStringLiteral("音源を追加できません")));
        // The message is the advice alone, without the list of files that the bad-file tests
        // expect.
        QCOMPARE(show.store->lastError(), std::optional<QString>(QStringLiteral("対応している音声ファイルか確認してください。")));
        QVERIFY(show.store->project().cues.isEmpty());
        QVERIFY(!show.store->canUndo());
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AudioImportTest)
#include "tst_audio_import.moc"
