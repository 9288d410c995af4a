/*
 * Makes the demo show once with the player's demo command, then reads the resulting package and
 * decodes its audio to compare both with what the show should contain. initTestCase() creates the
 * package and stores its path and opened project in members, which the later tests read and leave
 * unchanged. Separate tests run the command without its helper programs, into a folder that
 * already holds a demo, and through the preparation script. The programs run as child processes
 * through runProgram(), so each can be given its own environment without touching that of the
 * test.
 */
#include "AudioFileReader.h"
#include "ProjectPackageLayout.h"
#include "ProjectPackageReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace quorvel;

namespace {

// Five minutes for each started program, not for the whole test.
constexpr int kTimeoutMs = 300000;

// The default exit code -1 stands for a program that did not start, timed out or crashed. The
// tests expect 0, 1 or 2, so such a run fails their comparison.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

Finished runProgram(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // waitForFinished() also returns false when the program could not be started, so that case
    // ends here too. QProcess collects both streams while it waits, which is why they can be read
    // afterwards.
    if (!process.waitForFinished(kTimeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

Finished runPlayer(const QStringList& arguments,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return runProgram(QStringLiteral(QUORVEL_PLAYER_BINARY), arguments, environment);
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden entries count, so a leftover whose name begins with a dot is seen. Without "." and ".."
// an empty folder gives an empty list.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Playlists are searched in order and the first match wins. The result is a copy, so it does not
// depend on the project staying alive.
std::optional<Cue> cueNamed(const CueProject& project, const QString& name)
{
    for (const CuePlaylist& playlist : project.playlists)
        for (const Cue& cue : playlist.cues)
            if (cue.name == name)
                return cue;
    return std::nullopt;
}

// The loudest sample of every stretch, in seconds from the start; the whole file is decoded.
struct Peaks {
    // decodeWhole() hands out a result just when perFrame has exactly this many entries, which
    // keeps the iterators in within() inside the vector.
    qint64 frames = 0;
    double sampleRate = 0;
    std::vector<float> perFrame;  // the largest magnitude over the channels, per frame

    // Covers the frames from "from" up to but not including "to". At 48000 Hz, within(1.5, 2.0)
    // looks at frames 72000 to 95999. Times outside the file are clamped to its ends.
    float within(double from, double to) const
    {
        const auto first = std::clamp<qint64>(qint64(from * sampleRate), 0, frames);
        // The lower bound is first, so a reversed range becomes an empty one instead of running
        // backwards.
        const auto last = std::clamp<qint64>(qint64(to * sampleRate), first, frames);
        // max_element() returns the end iterator for an empty range, which must not be
        // dereferenced, so an empty stretch counts as silence.
        return first == last ? 0.0f : *std::max_element(perFrame.begin() + first, perFrame.begin() + last);
    }
};

// Gives nothing if the file cannot be opened, if a read fails midway, or if the number of decoded
// frames differs from the length the reader announced.
std::optional<Peaks> decodeWhole(const QString& path)
{
    auto opened = AudioFileReader::open(path);
    if (!opened)
        return std::nullopt;
    AudioFileReader& reader = *opened.value();
    Peaks peaks{reader.lengthInFrames(), reader.sampleRate(), {}};
    constexpr qint64 chunk = 8192;
    // One buffer per channel. The raw pointers collected below stay valid because no buffer is
    // resized after this.
    std::vector<std::vector<float>> buffers(size_t(reader.channelCount()), std::vector<float>(chunk));
    std::vector<float*> channels;
    for (auto& buffer : buffers)
        channels.push_back(buffer.data());
    for (;;) {
        auto read = reader.read(channels.data(), chunk);
        if (!read)
            return std::nullopt;
        if (read.value() == 0)
            break;
        // A read may deliver fewer than 8192 frames. Past read.value() the buffers still hold
        // samples of an earlier round, so the loop must stop there.
        for (qint64 i = 0; i < read.value(); ++i) {
            // One value stands for all channels of a frame: 0.3 on the left and -0.5 on the right
            // give 0.5.
            float peak = 0;
            for (const auto& buffer : buffers)
                peak = std::max(peak, std::abs(buffer[size_t(i)]));
            peaks.perFrame.push_back(peak);
        }
    }
    return peaks.perFrame.size() == size_t(peaks.frames) ? std::optional<Peaks>(peaks) : std::nullopt;
}

} // namespace

// Qt Test runs initTestCase() before the other slots and skips them if it fails, so they can rely
// on m_package and m_project being filled.
class DemoShowTest : public QObject {
    Q_OBJECT

private:
    // The folder and everything made in it are deleted when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_package;
    CueProject m_project;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Its own temporary folder shows whether the command cleans up after itself.
        const QString temporary = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temporary));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary);

        // Neither "shows" nor "new" exists yet, so the command has to create the parent folder as
        // well.
        const QString folder = m_dir.filePath(QStringLiteral("shows/new"));
        const Finished made = runPlayer({QStringLiteral("demo"), folder}, environment);
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        m_package = folder + QStringLiteral("/デモ.qvp");
        // Standard output holds the path and nothing else, so a caller can use it as it is.
        QCOMPARE(made.out, m_package + QLatin1Char('\n'));
        QCOMPARE(entriesOf(temporary), QStringList());
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("デモ.qvp")});

        const Finished checked = runPlayer({QStringLiteral("check"), m_package});
        QCOMPARE(checked.exitCode, 0);
        QCOMPARE(checked.out, QStringLiteral("OK \"デモ\" playlists=2 cues=8\n"));

        auto opened = ProjectPackageReader::read(m_package);
        QVERIFY(opened);
        m_project = opened->project;
    }

    void documentShowsWhatTheApplicationCanDo()
    {
        QCOMPARE(m_project.playlists.size(), 2);
        QCOMPARE(m_project.playlists.at(0).name, QStringLiteral("本編"));
        QCOMPARE(m_project.playlists.at(1).name, QStringLiteral("休憩"));
        // The first playlist is the active one, and the project's own cue list must be equal to
        // that playlist's cues.
        QCOMPARE(m_project.activePlaylistID, std::optional<QUuid>(m_project.playlists.at(0).id));
        QCOMPARE(m_project.cues, m_project.playlists.at(0).cues);

        const QRegularExpression colour(QStringLiteral("^#[0-9A-F]{6}$"));
        QSet<QString> colours;
        QList<Cue> trimmed;
        QList<double> gains;
        for (const CuePlaylist& playlist : std::as_const(m_project.playlists)) {
            QVERIFY(!playlist.cues.isEmpty());
            for (const Cue& cue : playlist.cues) {
                QVERIFY(!cue.name.isEmpty() && cue.name != Cue::defaultName);
                QVERIFY2(!cue.notes.isEmpty(), qPrintable(cue.name));
                QVERIFY2(colour.match(cue.colorHex).hasMatch(), qPrintable(cue.colorHex));
                colours.insert(cue.colorHex);
                if (cue.hasTrim())
                    trimmed.append(cue);
                if (std::abs(cue.volume - 1.0) > 1e-9)
                    gains.append(cue.volume);
            }
        }
        // The package has eight cues, so eight different colours mean that no two cues share one.
        QCOMPARE(colours.size(), 8);

        QCOMPARE(trimmed.size(), 1);
        const Cue& trim = trimmed.constFirst();
        // The strict comparisons require that something is cut at both ends and that something
        // remains between.
        QVERIFY(trim.trimStart > 0 && trim.trimStart < trim.trimEnd && trim.trimEnd < trim.duration);

        // Sorting makes the check independent of cue order: the quieter gain comes first.
        std::sort(gains.begin(), gains.end());
        QCOMPARE(gains.size(), 2);
        // A level change of -6 dB is a factor of 10^(-6/20), about 0.501, and +6 dB below is about
        // 1.995.
        QVERIFY(std::abs(gains.at(0) - std::pow(10.0, -6.0 / 20)) < 1e-6);
        QVERIFY(std::abs(gains.at(1) - std::pow(10.0, 6.0 / 20)) < 1e-6);
    }

    void everyCueSoundsAsIntended_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("shortest");
        QTest::addColumn<double>("longest");
        // The length of speech depends on the synthesizer, so the bounds are wide here, while the
        // other rows allow at most 0.01 s either way.
        QTest::newRow("count-in voice") << QStringLiteral("カウントイン") << 1.5 << 8.0;
        QTest::newRow("chords") << QStringLiteral("オープニング") << 47.99 << 48.01;
        QTest::newRow("steady pad") << QStringLiteral("場面転換のパッド") << 59.99 << 60.01;
        // A loop repeats its length error on every pass, hence the narrower bounds: 0.0001 s is
        // less than five frames at 48 kHz.
        QTest::newRow("rhythm loop of two bars") << QStringLiteral("リズムループ") << 3.9999 << 4.0001;
        QTest::newRow("quiet chime") << QStringLiteral("小さなチャイム") << 4.99 << 5.01;
        QTest::newRow("trimmed ending") << QStringLiteral("エンディング") << 29.99 << 30.01;
        QTest::newRow("intermission music") << QStringLiteral("休憩中のBGM") << 119.99 << 120.01;
        QTest::newRow("chime") << QStringLiteral("後半開始のチャイム") << 4.99 << 5.01;
    }

    void everyCueSoundsAsIntended()
    {
        QFETCH(QString, name);
        QFETCH(double, shortest);
        QFETCH(double, longest);
        const std::optional<Cue> cue = cueNamed(m_project, name);
        QVERIFY(cue);
        const std::optional<Peaks> peaks =
            decodeWhole(QDir(ProjectPackageLayout::audioFolder(m_package)).filePath(cue->fileName));
        QVERIFY(peaks);
        const double seconds = double(peaks->frames) / peaks->sampleRate;
        QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds)));
        // The duration stored in the document must agree with the decoded audio to within a
        // microsecond, which is less than one frame at 48 kHz.
        QVERIFY(std::abs(cue->duration - seconds) < 1e-6);

        // Audible, and not clipped at the cue's own gain.
        const double loudest = peaks->within(0, seconds);
        QVERIFY2(loudest * cue->volume > 0.05, qPrintable(QString::number(loudest)));
        // For the cue raised by 6 dB this limits the peak in the file itself to about 0.501, since
        // 0.501 times 1.995 reaches 1.0.
        QVERIFY2(loudest * cue->volume < 1.0, qPrintable(QString::number(loudest * cue->volume)));

        // Trimming removes only the quiet surroundings of the music.
        if (cue->hasTrim()) {
            // The sound outside the trim must be at least ten times (20 dB) weaker than the music.
            // The 0.01 s margins keep the music's edge from being counted as outside.
            const double inside = peaks->within(cue->trimStart, cue->trimEnd);
            QVERIFY(peaks->within(0, cue->trimStart - 0.01) < inside / 10);
            QVERIFY(peaks->within(cue->trimEnd + 0.01, seconds) < inside / 10);
        }
    }

    void failuresExplainAndLeaveNothingBehind_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("programsOnPath");
        QTest::addColumn<bool>("ffmpegFails");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QStringList both{QStringLiteral("ffmpeg"), QStringLiteral("espeak-ng")};
        const QStringList intoFolder{QStringLiteral("FOLDER")};
        // Wrong arguments end with 2 and the usage; the rows below, where the arguments are right
        // but the work cannot be done, end with 1.
        QTest::newRow("no folder") << QStringList{} << both << false << 2 << QStringLiteral("usage:");
        QTest::newRow("two folders") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << both << false << 2
                                     << QStringLiteral("usage:");
        QTest::newRow("an option") << QStringList{QStringLiteral("--voice"), QStringLiteral("en")} << both << false
                                   << 2 << QStringLiteral("usage:");
        // With neither program on the path it is ffmpeg that gets reported, so the next row has to
        // supply ffmpeg to reach the espeak-ng message.
        QTest::newRow("ffmpeg missing") << intoFolder << QStringList{} << false << 1
                                        << QStringLiteral("ffmpeg is not installed");
        QTest::newRow("espeak-ng missing") << intoFolder << QStringList{QStringLiteral("ffmpeg")} << false << 1
                                           << QStringLiteral("espeak-ng is not installed");
        QTest::newRow("ffmpeg fails") << intoFolder << both << true << 1 << QStringLiteral("cannot synthesize this");
    }

    void failuresExplainAndLeaveNothingBehind()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, programsOnPath);
        QFETCH(bool, ffmpegFails);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString temporary = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(temporary));
        // The lookup uses the test's own PATH, so both programs must be installed. The new folder
        // becomes the PATH of the child alone.
        for (const QString& program : programsOnPath)
            QVERIFY(QFile::link(QStandardPaths::findExecutable(program), QDir(bin).filePath(program)));
        if (ffmpegFails) {
            // An ffmpeg that cannot make the sounds, as a build without the generators would be.
            QFile::remove(QDir(bin).filePath(QStringLiteral("ffmpeg")));
            QFile failing(QDir(bin).filePath(QStringLiteral("ffmpeg")));
            QVERIFY(failing.open(QIODevice::WriteOnly));
            failing.write("#!/bin/sh\necho 'cannot synthesize this' >&2\nexit 1\n");
            // Closing writes out the buffered script, and Linux refuses to execute a file that is
            // still open for writing.
            failing.close();
            QVERIFY(failing.setPermissions(failing.permissions() | QFileDevice::ExeOwner));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), bin);
        environment.insert(QStringLiteral("TMPDIR"), temporary);

        const QString folder = dir.filePath(QStringLiteral("shows"));
        // The rows cannot know this run's temporary folder, so they carry the word FOLDER, which
        // is replaced here in the fetched copy.
        arguments.replaceInStrings(QStringLiteral("FOLDER"), folder);
        const Finished result = runPlayer(QStringList{QStringLiteral("demo")} + arguments, environment);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        // The test itself does not create this folder, so finding it would mean that the failed
        // command left it behind.
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(entriesOf(temporary), QStringList());
    }

    void existingPackageIsLeftAsItIs()
    {
        const QByteArray document = readFile(ProjectPackageLayout::projectFile(m_package));
        // The parent folder of the package is the one initTestCase() passed, so the command meets
        // its own earlier result.
        const Finished again = runPlayer({QStringLiteral("demo"), QFileInfo(m_package).path()});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("already exists")), qPrintable(again.err));
        QCOMPARE(readFile(ProjectPackageLayout::projectFile(m_package)), document);
    }

    // What scripts/run does before opening the window when no show is given.
    void preparationMakesTheDemoOnceAndRemakesABrokenOne()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The script keeps the demo under the user's data folder; this moves that into the
        // temporary one, so a real demo is not touched.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        const QString script = QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/demo-show");
        const QStringList arguments{QStringLiteral(QUORVEL_PLAYER_BINARY)};
        const QString package = data.filePath(QStringLiteral("Quorvel Player/Demo/デモ.qvp"));
        const QString document = ProjectPackageLayout::projectFile(package);

        const Finished first = runProgram(script, arguments, environment);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QCOMPARE(first.out, package + QLatin1Char('\n'));
        const QByteArray made = readFile(document);
        QVERIFY(!made.isEmpty());

        // Fresh identities every time it is made: the same document means it was reused.
        const Finished second = runProgram(script, arguments, environment);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.out, package + QLatin1Char('\n'));
        // Reusing the demo is silent: the path is printed as before, but nothing goes to the error
        // stream.
        QCOMPARE(second.err, QString());
        QCOMPARE(readFile(document), made);

        QFile broken(document);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A lone brace is not valid JSON. The package still exists but can no longer be opened, so
        // testing for its presence would not be enough to notice.
        broken.write("{");
        broken.close();
        const Finished third = runProgram(script, arguments, environment);
        QVERIFY2(third.exitCode == 0, qPrintable(third.err));
        QCOMPARE(third.out, package + QLatin1Char('\n'));
        QCOMPARE(runPlayer({QStringLiteral("check"), package}).exitCode, 0);
        // The broken package must be replaced, not set aside under another name in the same
        // folder.
        QCOMPARE(entriesOf(QFileInfo(package).path()), QStringList{QStringLiteral("デモ.qvp")});
    }
};

QTEST_GUILESS_MAIN(DemoShowTest)
#include "tst_demo_show.moc"
