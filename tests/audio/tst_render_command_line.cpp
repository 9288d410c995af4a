// The render subcommand end to end: a package with real audio files, rendered offline, and the
// WAV file read back with the FFmpeg reader.
#include "AudioFileReader.h"
#include "AudioFixtures.h"
#include "CommandLineCapture.h"
#include "RenderCommandLine.h"
#include "StoreFixtures.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

using namespace quorvel;

namespace {

// Dividing by 2^20 only shifts the exponent, so the values stay exact for frames up to 2^24 and a
// sample tells which source frame it came from.
float stair(std::int64_t frame)
{
    return float(frame) / 1048576.0f;
}

// The exit code stays at -1 unless a run sets it, a value that none of the tests expects.
struct CommandOutput {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the subcommand inside the test process with the program name and "render" put in front, as
// on a real command line. A run that yields no exit code is returned as -1.
CommandOutput render(const QStringList& arguments)
{
    const CapturedCommand captured = captureCommand([&](QTextStream& out, QTextStream& err) {
        return RenderCommandLine::run(QStringList{"quorvel-player", "render"} + arguments, out, err);
    });
    return {captured.exitCode.value_or(-1), QString::fromUtf8(captured.out), captured.err};
}

struct Rendered {
    double sampleRate = 0;
    int channels = 0;
    std::vector<float> left;
    std::vector<float> right;
};

// Gives nothing when the file does not open, is not stereo or cannot be read in full, so callers
// check the optional before they look at samples.
std::optional<Rendered> readBack(const QString& path)
{
    auto reader = AudioFileReader::open(path);
    if (!reader)
        return std::nullopt;
    Rendered rendered;
    rendered.sampleRate = reader.value()->sampleRate();
    rendered.channels = reader.value()->channelCount();
    const qint64 length = reader.value()->lengthInFrames();
    // Both vectors get their final size before their data pointers are taken, because a later
    // resize could move the storage.
    rendered.left.resize(size_t(length));
    rendered.right.resize(size_t(length));
    float* channels[2] = {rendered.left.data(), rendered.right.data()};
    // The channel count is tested first: the array holds two pointers, so a file with another
    // layout must not reach read().
    if (rendered.channels != 2 || !reader.value()->read(channels, length))
        return std::nullopt;
    return rendered;
}

} // namespace

class RenderCommandLineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_package;

private slots:
    // Qt Test calls this once before the tests, and a failure here keeps them from running. The
    // package it writes is shared, so each test writes its output to a file name of its own.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_package = m_dir.filePath(QStringLiteral("Show.qvp"));
        // Cue 1: a 1 s staircase trimmed to 0.25...0.5 s at gain 0.5; cue 2: 0.5 s of mono 0.5
        // at gain 2 (above unity); master 0.8. The second playlist holds one 44.1 kHz cue.
        const Cue stairs(makeRandomUuid(), QStringLiteral("階段"), QStringLiteral("stairs.wav"), 1.0, {},
                         Cue::defaultColorHex, 0.5, false, Cue::defaultOutputChannels, 0.25, 0.5);
        // No trim end is given, so the cue plays all 24000 frames of its file.
        const Cue mono(makeRandomUuid(), QStringLiteral("モノ"), QStringLiteral("mono.wav"), 0.5, {},
                       Cue::defaultColorHex, 2.0, false, Cue::defaultOutputChannels, 0);
        const Cue other(makeRandomUuid(), QStringLiteral("別"), QStringLiteral("other.wav"), 0.3, {},
                        Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0);
        const CuePlaylist main{makeRandomUuid(), QStringLiteral("本編"), {stairs, mono}};
        const CuePlaylist encore{makeRandomUuid(), QStringLiteral("アンコール"), {other}};
        // The three fade settings are 2 s, longer than either cue. The sample checks still expect
        // the full gain from the first frame on, so a render that applied these fades would fail.
        const CueProject project(QStringLiteral("Show"), main.cues, 0.8, 2, 2, 2, {main, encore}, main.id,
                                 std::nullopt, QStringLiteral("off"), ProjectWorkspaceState{}, std::nullopt);
        QVERIFY(fixtures::writePackage(m_package, project, {}));
        const QString audio = m_package + QStringLiteral("/Audio/");
        // The right channel is the left one negated, so swapped or mixed channels show up in the
        // comparison.
        QVERIFY(fixtures::writeFloatWave(audio + "stairs.wav", 48000, 2, 48000,
                                         [](std::int64_t n, int c) { return c == 0 ? stair(n) : -stair(n); }));
        QVERIFY(fixtures::writeFloatWave(audio + "mono.wav", 48000, 1, 24000, [](std::int64_t, int) { return 0.5f; }));
        // 13230 frames at 44100 Hz are the 0.3 s that the cue states.
        QVERIFY(fixtures::writeFloatWave(audio + "other.wav", 44100, 2, 13230, [](std::int64_t, int) { return 0.25f; }));
    }

    // The trimmed 0.25 s and the following 0.5 s make 0.75 s, which is 36000 frames at 48000 Hz.
    // Without options the playlist is the project's active one.
    void rendersTheActivePlaylistBackToBack()
    {
        const QString wav = m_dir.filePath(QStringLiteral("active.wav"));
        const CommandOutput result = render({m_package, "--out", wav});
        QCOMPARE(result.exitCode, 0);
        // The only thing printed on success is the length in seconds with six decimals.
        QCOMPARE(result.out, QStringLiteral("0.750000\n"));
        const auto rendered = readBack(wav);
        QVERIFY(rendered);
        QCOMPARE(rendered->sampleRate, 48000.0);
        QCOMPARE(rendered->left.size(), size_t(36000));
        // Cue 1 from frame 12000 at 0.8 × 0.5, then cue 2 at once at 0.8 × 2 on both sides.
        for (int n : {0, 1, 5000, 11999}) {
            // QCOMPARE lets floats differ by a relative 1e-5. Neighbouring steps of the staircase
            // differ by at least 4e-5 here (1 in 24000), so a render that is one frame off still
            // fails.
            QCOMPARE(rendered->left[size_t(n)], 0.4f * stair(12000 + n));
            QCOMPARE(rendered->right[size_t(n)], -0.4f * stair(12000 + n));
        }
        // These are the first, a middle and the last frame of cue 2. The product 0.5 × 2 × 0.8 =
        // 0.8 also shows that the cue gain is not cut at 1, which would give 0.4.
        for (int n : {12000, 20000, 35999}) {
            QCOMPARE(rendered->left[size_t(n)], 0.8f);
            QCOMPARE(rendered->right[size_t(n)], 0.8f);
        }
    }

    // The requested rate equals that of the only file in the list, so the frame count stays 0.3 ×
    // 44100 = 13230.
    void rendersANamedPlaylistAtAnotherRate()
    {
        const QString wav = m_dir.filePath(QStringLiteral("encore.wav"));
        const CommandOutput result = render({m_package, "--playlist", QStringLiteral("アンコール"), "--rate", "44100",
                                             "--out", wav});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QStringLiteral("0.300000\n"));
        const auto rendered = readBack(wav);
        QVERIFY(rendered);
        QCOMPARE(rendered->sampleRate, 44100.0);
        QCOMPARE(rendered->left.size(), size_t(13230));
        QCOMPARE(rendered->left[6000], 0.8f * 0.25f);
    }

    // The upper-case words are placeholders that the test replaces with paths in the temporary
    // folder. Exit code 2 stands for a wrong command line and comes with the usage text; 1 stands
    // for a valid command that could not be carried out. Where the message is empty, the test only
    // asks for some error text.
    void reportsFailuresAndUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown playlist") << QStringList{"PACKAGE", "--playlist", "無い", "--out", "OUT"} << 1
                                         << QStringLiteral("無い");
        QTest::newRow("no package") << QStringList{"MISSING", "--out", "OUT"} << 1 << QString();
        QTest::newRow("no output") << QStringList{"PACKAGE"} << 2 << QStringLiteral("usage");
        QTest::newRow("bad rate") << QStringList{"PACKAGE", "--rate", "fast", "--out", "OUT"} << 2
                                  << QStringLiteral("usage");
        QTest::newRow("unknown option") << QStringList{"PACKAGE", "--loud", "--out", "OUT"} << 2
                                        << QStringLiteral("usage");
        QTest::newRow("unwritable output") << QStringList{"PACKAGE", "--out", "NODIR/x.wav"} << 1 << QString();
    }

    void reportsFailuresAndUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString output = m_dir.filePath(QStringLiteral("failed.wav"));
        // The replacement works on parts of strings, so NODIR/x.wav keeps its file name, and it is
        // case-sensitive, so the option --out is left alone.
        arguments.replaceInStrings(QStringLiteral("PACKAGE"), m_package);
        arguments.replaceInStrings(QStringLiteral("MISSING"), m_dir.filePath(QStringLiteral("None.qvp")));
        arguments.replaceInStrings(QStringLiteral("NODIR"), m_dir.filePath(QStringLiteral("no/such/folder")));
        arguments.replaceInStrings(QStringLiteral("OUT"), output);
        const CommandOutput result = render(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY(!result.err.isEmpty());
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // The length goes out only on success, so a caller that reads standard output gets nothing
        // from a failed run.
        QVERIFY(result.out.isEmpty());
        QVERIFY(!QFile::exists(output));
    }

    // Runs the built player as a separate process, which also covers the way from its main
    // function to the subcommand. The other tests call the subcommand directly.
    void theProgramRunsTheSubcommand()
    {
        const QString wav = m_dir.filePath(QStringLiteral("program.wav"));
        QProcess program;
        program.start(QStringLiteral(QUORVEL_PLAYER_BINARY), {"render", m_package, "--out", wav});
        // This is also false when the program could not be started, so a wrong binary path fails
        // here.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray("0.750000\n"));
        QVERIFY(QFile::exists(wav));
    }
};

QTEST_GUILESS_MAIN(RenderCommandLineTest)
#include "tst_render_command_line.moc"
