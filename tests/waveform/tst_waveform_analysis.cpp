/*
 * Checks waveform analysis against audio files whose peaks can be worked out by hand: which bucket
 * a frame falls into, how time windows are clipped, how peaks are scaled for display, when an
 * analysis stops and which cache files are accepted. Analysis tests write a WAV file, run it
 * through the analyzer and compare the returned buckets, while the scaling, resampling and cache
 * tests call those functions directly with literal data. A slot with a _data partner runs once per
 * row of its table. The rows share one temporary directory, so a file written for one row is still
 * there for the next.
 */
#include "WaveformAnalyzer.h"
#include "WaveformCache.h"
#include "WaveformDisplaySampler.h"
#include "WaveformFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {

// Stands for "no end" in the test tables, whose columns hold plain doubles; endOrNone() turns it
// into an empty optional.
constexpr double none = std::numeric_limits<double>::quiet_NaN();

// Needs std::isnan because NaN compares unequal even to itself, so end == none would be false for
// every row.
std::optional<double> endOrNone(double end)
{
    return std::isnan(end) ? std::nullopt : std::optional<double>(end);
}

// The one bucket that holds a non-zero value, or -1 when all are zero.
int onlyNonZeroIndex(const QList<float>& values)
{
    int found = -1;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i] != 0.0f) {
            // A second non-zero value gives -2, which no table row expects, so a spike smeared
            // over two buckets fails both the rows that name a bucket and those that expect -1.
            if (found != -1)
                return -2;
            found = i;
        }
    }
    return found;
}

// A failed analysis is logged and gives an empty list, so callers see it as a wrong size; they
// compare sizes before they index.
QList<float> analyzed(const QString& path, double start = 0.0, std::optional<double> end = std::nullopt)
{
    auto result = WaveformAnalyzer::analyze(path, 2048, start, end, {});
    if (!result) {
        qWarning("analysis failed: %s", qPrintable(result.error().fileError.description()));
        return {};
    }
    return result.value();
}

} // namespace

class WaveformAnalysisTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and data row, so a missing temporary directory fails there and not
    // later as a puzzling write error.
    void init() { QVERIFY(m_dir.isValid()); }

    void shortFilesGiveOneBucketPerFrame_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<float>("reference");
        // The reference is the 96th percentile of the peaks (k + 1) / frames.
        QTest::newRow("1 frame") << 1 << 1.0f;
        // The rank is round((n - 1) * 0.96). Here round(0.96) = 1 picks the larger of two peaks,
        // and with 5 frames round(3.84) = 4 picks the largest again.
        QTest::newRow("2 frames") << 2 << 1.0f;
        QTest::newRow("5 frames") << 5 << 1.0f;
        // round(99 * 0.96) = 95, and the peak at index 95 is 96 / 100.
        QTest::newRow("100 frames") << 100 << 0.96f;
        // round(2046 * 0.96) = 1964, and the peak at index 1964 is 1965 / 2047. One frame below
        // 2048, this is the longest file that still gets a bucket for each frame.
        QTest::newRow("2047 frames") << 2047 << 1965.0f / 2047.0f;
    }

    void shortFilesGiveOneBucketPerFrame()
    {
        QFETCH(int, frames);
        QFETCH(float, reference);
        // Frame k peaks at (k + 1) / frames, alternately on the left (positive) and the right
        // (negative) channel; the other channel is quieter.
        const QString path = m_dir.filePath(QStringLiteral("short.wav"));
        // With the peak negative on odd frames, a bucket is right only if it takes the magnitude
        // and looks at both channels; a signed maximum would pick the quieter channel.
        QVERIFY(fixtures::writeFloatWave(path, frames, 2, 44100, [frames](qint64 k, int c) {
            const float peak = float(k + 1) / float(frames);
            if (k % 2 == 0)
                return c == 0 ? peak : -0.5f * peak;
            return c == 1 ? -peak : 0.25f * peak;
        }));

        const QList<float> samples = analyzed(path);
        QCOMPARE(samples.size(), frames);
        for (int k = 0; k < frames; ++k) {
            // Peaks above the reference are cut to 1. With 100 frames, frame 0 gives 0.01 / 0.96 =
            // 0.0104, while frames 95 to 99 all reach 1.
            const float expected = std::min(1.0f, float(k + 1) / float(frames) / reference);
            QVERIFY2(std::fabs(samples[k] - expected) < 1e-5f, qPrintable(QStringLiteral("bucket %1: %2, expected %3")
                .arg(k).arg(samples[k]).arg(expected)));
        }
    }

    void spikeLandsInItsBucket_data()
    {
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<qint64>("spikeFrame");
        QTest::addColumn<int>("bucket");  // -1: the spike falls between examined frames
        // 10000 frames: 2048 buckets of about 4.88 frames, every frame examined.
        QTest::newRow("first frame") << qint64(10000) << qint64(0) << 0;
        // The bucket is the whole part of frame * 2048 / frames: frame 4 gives 0.82, so bucket 0,
        // and frame 5 gives 1.02, so bucket 1.
        QTest::newRow("end of first bucket") << qint64(10000) << qint64(4) << 0;
        QTest::newRow("start of second bucket") << qint64(10000) << qint64(5) << 1;
        QTest::newRow("middle") << qint64(10000) << qint64(5000) << 1024;
        // 9999 * 2048 / 10000 = 2047.8. Read in blocks of 4096 frames, the file ends with a block
        // of 1808, which must still be counted from its true position.
        QTest::newRow("last frame, in a short last block") << qint64(10000) << qint64(9999) << 2047;
        // 2048 * 512 * 2 frames: every second frame of each block is examined.
        const qint64 strided = 2048 * 512 * 2;
        // Each bucket spans 1024 frames here, so frame 4098 lies in bucket 4. It is also the third
        // frame of the second block of 4096, an even offset, and so is examined.
        QTest::newRow("stride: examined frame") << strided << qint64(4098) << 4;
        QTest::newRow("stride: skipped frame") << strided << qint64(4097) << -1;
        // The very last frame has an odd offset and is skipped, so the last one that can show up
        // is two before the end: 2097150 / 1024 = 2047.99.
        QTest::newRow("stride: last examined frame") << strided << strided - 2 << 2047;
    }

    void spikeLandsInItsBucket()
    {
        QFETCH(qint64, frames);
        QFETCH(qint64, spikeFrame);
        QFETCH(int, bucket);
        const QString path = m_dir.filePath(QStringLiteral("spike.wav"));
        // The spike is negative, so it appears as 1.0 only if its magnitude is taken before
        // scaling.
        QVERIFY(fixtures::writeSpikeWave(path, frames, 8000, spikeFrame, -0.3f));

        const QList<float> samples = analyzed(path);
        QCOMPARE(samples.size(), 2048);
        QCOMPARE(onlyNonZeroIndex(samples), bucket);
        // Rows that expect no spike carry -1, which must not be used as an index.
        if (bucket >= 0)
            QCOMPARE(samples[bucket], 1.0f);  // a lone peak is its own reference
    }

    void silentFileGivesZeros()
    {
        const QString path = m_dir.filePath(QStringLiteral("silence.wav"));
        QVERIFY(fixtures::writeFloatWave(path, 24000, 2, 8000, [](qint64, int) { return 0.0f; }));
        // Without any positive peak there is no reference to divide by; the buckets must stay 0
        // and not become NaN.
        QCOMPARE(analyzed(path), QList<float>(2048, 0.0f));
    }

    void windows_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");  // NaN: none
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bucket");  // of the spike at 1.5 s; -1: not in the window
        // A window that holds no frames still gives one silent bucket, not an empty list, so
        // callers can tell it from a failure.
        QTest::newRow("start beyond the end") << 5.0 << none << 1 << -1;
        QTest::newRow("window beyond the end") << 3.0 << 4.0 << 1 << -1;
        QTest::newRow("end before start") << 1.0 << 0.5 << 1 << -1;
        // The end is cut to the file's 2 s, leaving 8000 frames. The spike is 4000 frames in: 4000
        // * 2048 / 8000 = 1024.
        QTest::newRow("end beyond the file") << 1.0 << 10.0 << 2048 << 1024;
        // 0.2 s is 1600 frames, fewer than 2048, so each frame gets its own bucket and the spike
        // sits at 12000 - 11200 = 800.
        QTest::newRow("around the spike") << 1.4 << 1.6 << 1600 << 800;
        QTest::newRow("before the spike") << 0.0 << 1.0 << 2048 << -1;
        // The start is raised to 0, so the window has 12800 frames: 12000 * 2048 / 12800 = 1920.
        QTest::newRow("negative start") << -3.0 << 1.6 << 2048 << 1920;
        // 6000 frames remain after frame 10000, and the spike is 2000 in: 2000 * 2048 / 6000 =
        // 682.7, cut down to 682.
        QTest::newRow("rest of the file") << 1.25 << none << 2048 << 682;
    }

    void windows()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, count);
        QFETCH(int, bucket);
        // 2 s at 8000 Hz, silent but for frame 12000 (1.5 s).
        const QString path = m_dir.filePath(QStringLiteral("window.wav"));
        QVERIFY(fixtures::writeSpikeWave(path, 16000, 8000, 12000, 0.5f));

        const QList<float> samples = analyzed(path, start, endOrNone(end));
        QCOMPARE(samples.size(), count);
        QCOMPARE(onlyNonZeroIndex(samples), bucket);
    }

    void cancellationIsAskedBeforeEachBlock()
    {
        const QString path = m_dir.filePath(QStringLiteral("blocks.wav"));
        QVERIFY(fixtures::writeSpikeWave(path, 4096 * 10 + 5, 8000, 3, 1.0f));

        int asked = 0;
        // 40965 frames make ten full blocks of 4096 and one of 5, hence 11 questions. The limit of
        // 1000 is not reached, so the callback just counts.
        auto complete = WaveformAnalyzer::analyze(path, 2048, 0.0, std::nullopt, [&asked] { return ++asked > 1000; });
        QVERIFY(complete);
        QCOMPARE(asked, 11);

        asked = 0;
        // True on the third question alone: if the analyzer went on and asked again, it would hear
        // false, and the count would pass 3.
        auto cancelled = WaveformAnalyzer::analyze(path, 2048, 0.0, std::nullopt, [&asked] { return ++asked == 3; });
        QVERIFY(!cancelled);
        QCOMPARE(cancelled.error().kind, WaveformAnalysisError::Kind::cancelled);
        QCOMPARE(asked, 3);
    }

    void unreadableFilesFail_data()
    {
        QTest::addColumn<QByteArray>("contents");  // empty: no file
        // This row must stay first, because the next one leaves broken.wav in the shared
        // directory.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not audio") << QByteArray("plain text, not a sound file\n");
    }

    void unreadableFilesFail()
    {
        QFETCH(QByteArray, contents);
        const QString path = m_dir.filePath(QStringLiteral("broken.wav"));
        if (!contents.isEmpty()) {
            // The inner scope closes the file, and so flushes it, before the analyzer opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        auto result = WaveformAnalyzer::analyze(path, 2048, 0.0, std::nullopt, {});
        QVERIFY(!result);
        QCOMPARE(result.error().kind, WaveformAnalysisError::Kind::unreadable);
    }

    void normalizeForDisplay_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<QList<float>>("expected");
        QTest::newRow("empty") << QList<float>{} << QList<float>{};
        QTest::newRow("all zero") << QList<float>{0, 0, 0} << QList<float>{0, 0, 0};
        QTest::newRow("percentile of five is the largest") << QList<float>{0.1f, 0.2f, 0, 0.4f, 0.5f}
                                                           << QList<float>{0.2f, 0.4f, 0, 0.8f, 1.0f};
        // 25 positive values: index round(24 * 0.96) = 23, the second largest.
        QList<float> ramp;
        QList<float> rampExpected;
        for (int i = 1; i <= 25; ++i) {
            ramp.append(float(i) / 100.0f);
            rampExpected.append(std::min(1.0f, float(i) / 24.0f));
        }
        QTest::newRow("loudest few reach the top") << ramp << rampExpected;
        // One isolated peak: the reference is a quarter of it, not the quiet rest.
        QList<float> isolated(99, 0.01f);
        // The percentile alone would pick 0.01 and push the whole list to 1. A quarter of the
        // maximum is larger, so the reference is 0.25 and the rest becomes 0.01 / 0.25 = 0.04.
        isolated.append(1.0f);
        QList<float> isolatedExpected(99, 0.04f);
        isolatedExpected.append(1.0f);
        QTest::newRow("isolated peak") << isolated << isolatedExpected;
        // The reference does not go below 1e-6, so near-silence is not blown up to full height:
        // 1e-8 / 1e-6 = 0.01.
        QTest::newRow("smallest reference") << QList<float>{1e-8f, 0} << QList<float>{0.01f, 0};
        QTest::newRow("negative limited to zero") << QList<float>{-0.5f, 0.5f} << QList<float>{0, 1};
    }

    void normalizeForDisplay()
    {
        QFETCH(QList<float>, values);
        QFETCH(QList<float>, expected);
        const QList<float> result = WaveformAnalyzer::normalizeForDisplay(values);
        // A mismatch returns from the test here, so the loop below cannot index past the end of
        // expected.
        QCOMPARE(result.size(), expected.size());
        for (int i = 0; i < result.size(); ++i)
            QVERIFY2(std::fabs(result[i] - expected[i]) < 1e-6f, qPrintable(QString::number(i)));
    }

    void resample_data()
    {
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<float>>("expected");
        // First and last values stay at the ends, and those between are spaced evenly: the middle
        // of three lies at position 0.5.
        QTest::newRow("enlarge by interpolation") << QList<float>{0, 1} << 3 << QList<float>{0, 0.5f, 1};
        // Each output is the maximum of its group, {1, 5} and {2, 4}; interpolation would lose the
        // 5.
        QTest::newRow("reduce keeps the peaks") << QList<float>{1, 5, 2, 4} << 2 << QList<float>{5, 4};
        QTest::newRow("reduce unevenly") << QList<float>{1, 9, 2, 3, 8} << 2 << QList<float>{9, 8};
        // With one value there is no neighbour to interpolate towards, so it is repeated.
        QTest::newRow("single value") << QList<float>{0.7f} << 4 << QList<float>{0.7f, 0.7f, 0.7f, 0.7f};
        QTest::newRow("same count") << QList<float>{0.3f, 0.1f} << 2 << QList<float>{0.3f, 0.1f};
        QTest::newRow("empty input") << QList<float>{} << 5 << QList<float>{};
        QTest::newRow("zero count") << QList<float>{1, 2} << 0 << QList<float>{};
        QTest::newRow("negative count") << QList<float>{1, 2} << -3 << QList<float>{};
        QTest::newRow("enlarge three to five") << QList<float>{0, 1, 0} << 5 << QList<float>{0, 0.5f, 1, 0.5f, 0};
    }

    void resample()
    {
        QFETCH(QList<float>, values);
        QFETCH(int, count);
        QFETCH(QList<float>, expected);
        QCOMPARE(WaveformDisplaySampler::resample(values, count), expected);
    }

    void cacheFileLayout()
    {
        QCOMPARE(WaveformCache::cachePath(QStringLiteral("/a/take1.wav")), QStringLiteral("/a/take1.wav.waveform.json"));
        // 0.1f is written in its short form, not as the longer decimal its double conversion would
        // give.
        QCOMPARE(WaveformCache::encode({0.0f, 0.5f, 1.0f, 0.1f}),
            QByteArray(R"({"version":2,"samples":[0,0.5,1,0.1]})"));

        // Every value reads back as the same float.
        QList<float> samples;
        // Dividing by 3 gives values without a short decimal form, and 1e-7f adds one far smaller
        // than its neighbours.
        for (int i = 0; i < 2048; ++i)
            samples.append(i == 7 ? 1e-7f : float(i) / 2047.0f / 3.0f);
        // Its own directory, because the listing below must not see files left by other tests. The
        // audio file is not created either; saving needs just its path.
        QTemporaryDir dir;
        const QString audio = dir.filePath(QStringLiteral("take1.wav"));
        WaveformCache::save(samples, audio);
        QCOMPARE(WaveformCache::read(audio, 2048), std::optional(samples));
        // Written in place of a temporary file, which is gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("take1.wav.waveform.json")});
    }

    void cacheValidity_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("valid");
        const auto numbers = [](int count) {
            QByteArray list;
            for (int i = 0; i < count; ++i)
                list += (i > 0 ? "," : "") + QByteArray("0.25");
            return "[" + list + "]";
        };
        QTest::newRow("current") << "{\"version\":2,\"samples\":" + numbers(2048) + "}" << true;
        QTest::newRow("keys in other order") << "{\"samples\":" + numbers(2048) + ", \"version\": 2}" << true;
        QTest::newRow("version 1") << "{\"version\":1,\"samples\":" + numbers(2048) + "}" << false;
        QTest::newRow("2047 samples") << "{\"version\":2,\"samples\":" + numbers(2047) + "}" << false;
        QTest::newRow("2049 samples") << "{\"version\":2,\"samples\":" + numbers(2049) + "}" << false;
        QTest::newRow("no version") << "{\"samples\":" + numbers(2048) + "}" << false;
        QTest::newRow("no samples") << QByteArray("{\"version\":2}") << false;
        // mid(1) drops the opening bracket of the 2047 numbers, so the list has 2048 entries and
        // is wrong only in the type of the first.
        QTest::newRow("not a number") << "{\"version\":2,\"samples\":[\"x\"," + numbers(2047).mid(1) + "}" << false;
        // The cut removes the closing bracket and the last numbers, so the text is not complete
        // JSON.
        QTest::newRow("corrupt") << "{\"version\":2,\"samples\":" + numbers(2048).chopped(40) << false;
        QTest::newRow("not an object") << numbers(2048) << false;
    }

    void cacheValidity()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, valid);
        const QString audio = m_dir.filePath(QStringLiteral("cached.wav"));
        QFile file(WaveformCache::cachePath(audio));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        // Closed before reading, as buffered bytes might not be on disk yet.
        file.close();

        const auto samples = WaveformCache::read(audio, 2048);
        QCOMPARE(samples.has_value(), valid);
        if (valid)
            QCOMPARE(*samples, QList<float>(2048, 0.25f));
    }

    void cacheWriteFailureIsIgnored()
    {
        // The audio file's folder does not exist: nothing is written and nothing breaks.
        const QString audio = m_dir.filePath(QStringLiteral("missing/take.wav"));
        WaveformCache::save(QList<float>(2048, 0.5f), audio);
        QVERIFY(!QFile::exists(WaveformCache::cachePath(audio)));
        QVERIFY(!WaveformCache::read(audio, 2048));
    }

private:
    // Lives as long as the test object, and deletes the directory with all the files in it when
    // destroyed.
    QTemporaryDir m_dir;
};

// Runs the slots under a QCoreApplication, without a GUI. The .moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(WaveformAnalysisTest)
#include "tst_waveform_analysis.moc"
