/*
 * Checks how the model answers load(): from memory, from the cache file beside the audio, or by an
 * analysis on the global thread pool whose result arrives through the event loop. A test typically
 * loads a file, waits until isLoading() turns false and compares the samples with a direct call of
 * the analyzer. Tests about overtaken requests use PoolBlocker to keep analyses queued, so that
 * their order does not depend on timing. Since a finished whole-file analysis leaves a cache file,
 * the absence of that file shows that an analysis was cancelled.
 */
#include "WaveformAnalyzer.h"
#include "WaveformCache.h"
#include "WaveformFixtures.h"
#include "WaveformModel.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <limits>
#include <memory>

using namespace quorvel;

namespace {

// An upper limit for slow machines; the waiting macros return as soon as their condition holds.
constexpr int timeoutMs = 30000;

// Holds the only thread of the global pool so that analyses queue behind it until release().
class PoolBlocker {
public:
    // Waits for earlier jobs first, since lowering the thread limit does not stop threads already
    // running. The job then sleeps on the semaphore and fills the one slot left.
    PoolBlocker()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->waitForDone();
        m_threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        // The job holds its own shared pointer to the semaphore, so its lifetime does not hang on
        // the blocker's.
        pool->start([gate = m_gate] { gate->acquire(); });
    }
    // Releases before waiting, or the wait would never end. This also covers a test that returns
    // early on a failed check, and the thread limit is restored for the tests after it.
    ~PoolBlocker()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    // May be called more than once: the destructor calls it again after a test has done so, and
    // the flag keeps that from adding a second permit.
    void release()
    {
        if (!m_released)
            m_gate->release();
        m_released = true;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    int m_threads = 1;
    bool m_released = false;
};

// The expected result, computed on the calling thread without the model. A failure gives an empty
// list, so tests that rely on it also check the size or compare it with known samples.
QList<float> analyzed(const QString& path, double start = 0.0, std::optional<double> end = std::nullopt)
{
    auto result = WaveformAnalyzer::analyze(path, WaveformModel::targetSampleCount, start, end, {});
    return result ? result.value() : QList<float>{};
}

// The checks return from this helper only; a failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Delivers what pool threads have finished: their results arrive as posted events.
void settle()
{
    // The order matters: a job still running while events are processed could post its result too
    // late to be delivered here.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

class WaveformModelTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new directory for each test and row, so no cache file carries over. Assigning it
        // deletes the previous one.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // 3 s at 8000 Hz: a decaying tone, and a second file with a different shape.
        m_first = m_dir->filePath(QStringLiteral("first.wav"));
        m_second = m_dir->filePath(QStringLiteral("second.wav"));
        // 24000 frames are more than 2048, so both files give the full number of samples and their
        // cache files are valid.
        QVERIFY(fixtures::writeFloatWave(m_first, 24000, 2, 8000, [](qint64 i, int c) {
            return float(std::sin(double(i) * 0.05) * (1.0 - double(i) / 24000.0) * (c == 0 ? 1.0 : 0.5));
        }));
        QVERIFY(fixtures::writeFloatWave(m_second, 24000, 1, 8000, [](qint64 i, int) {
            // Rises from silence to full level, with the sign changing every 100 frames; the first
            // file fades instead, so their waveforms cannot be confused.
            return float(double(i) / 24000.0 * ((i / 100) % 2 == 0 ? 1.0 : -1.0));
        }));
    }

    // Runs after failed tests too, so no analysis is still using the directory when init()
    // replaces it.
    void cleanup() { settle(); }

    void wholeFileIsAnalysedAndStoredOnDisk()
    {
        WaveformModel model;
        QVERIFY(!model.isLoading());
        model.load(m_first);
        // Holds even if the analysis is already done, because its result needs the event loop,
        // which has not run since load().
        QVERIFY(model.isLoading());
        QVERIFY(model.samples().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);

        const QList<float> expected = analyzed(m_first);
        QCOMPARE(expected.size(), 2048);
        QCOMPARE(model.samples(), expected);
        QCOMPARE(WaveformCache::read(m_first, 2048), std::optional(expected));
    }

    void wholeFileRequestsUseTheDiskCache_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");  // NaN: none
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("start 0") << 0.0 << nan;
        QTest::newRow("negative start") << -2.0 << nan;
        // -0.0 equals 0.0 in a comparison but differs in its bits and its printed form, so a
        // request key built from those would miss.
        QTest::newRow("negative zero") << -0.0 << nan;
        // Non-finite times count as not given, so this is a whole-file request as well.
        QTest::newRow("non-finite start and end") << nan << inf;
    }

    void wholeFileRequestsUseTheDiskCache()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        // A valid cache file of the model's own format that no analysis of this file could give.
        writeFile(WaveformCache::cachePath(m_first), WaveformCache::encode(QList<float>(2048, 0.5f)));

        WaveformModel model;
        // NaN alone becomes an empty optional here; the infinite end reaches load() as it is.
        model.load(m_first, start, std::isnan(end) ? std::nullopt : std::optional<double>(end));
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        QCOMPARE(model.samples(), QList<float>(2048, 0.5f));
    }

    void windowsBypassTheDiskCache()
    {
        const QByteArray cache = WaveformCache::encode(QList<float>(2048, 0.5f));
        writeFile(WaveformCache::cachePath(m_first), cache);

        WaveformModel model;
        model.load(m_first, 0.5, 2.0);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        // The planted cache holds 0.5 throughout, so a window answered from it would show at once.
        QCOMPARE(model.samples(), analyzed(m_first, 0.5, 2.0));

        model.load(m_first, 1.0);  // to the end of the file, but not from its start
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        QCOMPARE(model.samples(), analyzed(m_first, 1.0));

        // The windows must not be written to the cache file either: it has no field for a time
        // range, so a later whole-file request would take them for the whole file.
        QFile file(WaveformCache::cachePath(m_first));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), cache);
    }

    void invalidCacheIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QByteArray quarter = "[0.25";
        for (int i = 1; i < 2048; ++i)
            quarter += ",0.25";
        quarter += "]";
        QTest::newRow("version 1") << "{\"version\":1,\"samples\":" + quarter + "}";
        // The first six characters are "[0.25,", so this removes one value and puts the bracket
        // back, leaving 2047.
        QTest::newRow("2047 samples") << "{\"version\":2,\"samples\":" + quarter.sliced(6).prepend("[") + "}";
        // Loses the closing bracket and the last values, so it does not parse.
        QTest::newRow("corrupt JSON") << "{\"version\":2,\"samples\":" + quarter.chopped(100);
    }

    void invalidCacheIsReplaced()
    {
        QFETCH(QByteArray, contents);
        writeFile(WaveformCache::cachePath(m_first), contents);

        WaveformModel model;
        model.load(m_first);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        const QList<float> expected = analyzed(m_first);
        QCOMPARE(model.samples(), expected);
        // The bad file was overwritten, so the next model can read it and need not analyse again.
        QCOMPARE(WaveformCache::read(m_first, 2048), std::optional(expected));
    }

    void shortFileIsAnalysedOnEveryNewModel()
    {
        const QString path = m_dir->filePath(QStringLiteral("short.wav"));
        QVERIFY(fixtures::writeFloatWave(path, 1000, 1, 8000, [](qint64 i, int) { return float(i % 7) / 10.0f; }));
        const QList<float> expected = analyzed(path);
        // Fewer frames than 2048 give one sample each, so the count is 1000.
        QCOMPARE(expected.size(), 1000);

        WaveformModel first;
        first.load(path);
        QTRY_VERIFY_WITH_TIMEOUT(!first.isLoading(), timeoutMs);
        QCOMPARE(first.samples(), expected);

        // Its cache file holds 1000 samples, which never validates; a stand-in with other values
        // shows whether the next model reads it.
        QVERIFY(QFile::exists(WaveformCache::cachePath(path)));
        writeFile(WaveformCache::cachePath(path), WaveformCache::encode(QList<float>(1000, 0.5f)));
        // A new model, because the first one could answer from its memory without looking at the
        // disk.
        WaveformModel second;
        second.load(path);
        QTRY_VERIFY_WITH_TIMEOUT(!second.isLoading(), timeoutMs);
        QCOMPARE(second.samples(), expected);
    }

    void repeatedRequestsComeFromMemory()
    {
        WaveformModel model;
        model.load(m_first);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        const QList<float> whole = model.samples();
        model.load(m_first, 1.0, 2.0);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        const QList<float> window = model.samples();

        // The same request again changes nothing and starts nothing.
        QSignalSpy samplesSpy(&model, &WaveformModel::samplesChanged);
        QSignalSpy loadingSpy(&model, &WaveformModel::isLoadingChanged);
        // The spies were attached after both loads had finished, so they count signals of this
        // call alone.
        model.load(m_first, 1.0, 2.0);
        QCOMPARE(samplesSpy.count(), 0);
        QCOMPARE(loadingSpy.count(), 0);

        // Earlier requests of an unchanged file come back at once, even with its cache file gone.
        QVERIFY(QFile::remove(WaveformCache::cachePath(m_first)));
        model.load(m_first);
        QVERIFY(!model.isLoading());
        QCOMPARE(model.samples(), whole);
        // Going back and forth between the two requests shows that both are kept, not just the
        // latest.
        model.load(m_first, 1.0, 2.0);
        QVERIFY(!model.isLoading());
        QCOMPARE(model.samples(), window);
    }

    // A cue deleted and another file imported under the freed name: the path is the same, the
    // file is not. The window must show the new file's waveform (trims are set against it), at
    // once and not only after a restart, also when the new file has the old one's size.
    void aFileReplacedAtItsPathIsAnalysedAgain_data()
    {
        QTest::addColumn<bool>("sameSize");
        QTest::newRow("another size") << false;
        QTest::newRow("the same size") << true;
    }
    void aFileReplacedAtItsPathIsAnalysedAgain()
    {
        QFETCH(bool, sameSize);
        WaveformModel model;
        model.load(m_first);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        const QList<float> old = model.samples();
        QCOMPARE(old, analyzed(m_first));

        // Deleted as the store deletes a cue's file: the audio and its cache move away together.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("undo"))));
        QVERIFY(QFile::rename(m_first, m_dir->filePath(QStringLiteral("undo/first.wav"))));
        QVERIFY(QFile::rename(WaveformCache::cachePath(m_first), m_dir->filePath(QStringLiteral("undo/first.wav.waveform.json"))));
        if (sameSize) {
            // Frames, channels and rate match the first file, so the size is the same: 44 + 24000
            // * 2 * 4 = 192044 bytes. The mono file of the other row has 96044.
            QVERIFY(fixtures::writeFloatWave(m_first, 24000, 2, 8000, [](qint64 i, int) {
                return float(double(i % 4000) / 4000.0);
            }));
        } else {
            QVERIFY(QFile::copy(m_second, m_first));
        }
        const QList<float> replacement = analyzed(m_first);
        // If both waveforms were equal, the checks below would also pass with the stale one.
        QVERIFY(replacement != old);

        model.load(m_first);
        // Loading again means that the samples in memory were not taken for the new file.
        QVERIFY(model.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        QCOMPARE(model.samples(), replacement);
        // A window of the new file is the new file's too.
        model.load(m_first, 1.0, 2.0);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        QCOMPARE(model.samples(), analyzed(m_first, 1.0, 2.0));
    }

    void failedRequestIsTriedAgain()
    {
        const QString path = m_dir->filePath(QStringLiteral("later.wav"));
        WaveformModel model;
        model.load(path);
        QVERIFY(model.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        // A failure ends the loading like a success does, but leaves no samples and no cache file.
        QVERIFY(model.samples().isEmpty());
        QVERIFY(!QFile::exists(WaveformCache::cachePath(path)));

        QVERIFY(QFile::copy(m_second, path));
        // The same arguments as before: the failed request must not count as already answered.
        model.load(path);
        QVERIFY(model.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        QCOMPARE(model.samples(), analyzed(m_second));
    }

    void finishedResultOfAnOlderRequestIsDropped()
    {
        WaveformModel model;
        model.load(m_first);
        // The first analysis ends, but its result has not been delivered yet.
        QThreadPool::globalInstance()->waitForDone();
        // Declared after the model, so it is destroyed first. The second analysis queues behind it
        // and cannot finish during the checks below.
        PoolBlocker blocker;
        model.load(m_second);
        // Delivers the first file's result, if at all, while the second is still held back;
        // samples appearing now could only be the outdated ones.
        QCoreApplication::processEvents();
        QVERIFY(model.samples().isEmpty());
        QVERIFY(model.isLoading());

        blocker.release();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        settle();
        QCOMPARE(model.samples(), analyzed(m_second));
    }

    void supersededAnalysisIsCancelled()
    {
        WaveformModel model;
        {
            PoolBlocker blocker;
            model.load(m_first);
            // Neither analysis has started yet, so the first is cancelled while it is still
            // queued.
            model.load(m_second);
            blocker.release();
            QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        }
        // Gives a late result of the first request the chance to arrive and do harm before the
        // samples are checked.
        settle();
        QCOMPARE(model.samples(), analyzed(m_second));
        QVERIFY(!model.isLoading());
        // The first analysis stopped before reading anything, so it left no cache file.
        QVERIFY(!QFile::exists(WaveformCache::cachePath(m_first)));
        QVERIFY(QFile::exists(WaveformCache::cachePath(m_second)));
    }

    void returningToACancelledRequestAnalysesItAgain()
    {
        WaveformModel model;
        {
            PoolBlocker blocker;
            model.load(m_first);
            model.load(m_second);
            // The first request was cancelled by the second, so this one needs an analysis of its
            // own; waiting for the cancelled one would bring no samples.
            model.load(m_first);
            blocker.release();
            QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), timeoutMs);
        }
        settle();
        QCOMPARE(model.samples(), analyzed(m_first));
        // The request in the middle was cancelled as well, before it could store anything.
        QVERIFY(!QFile::exists(WaveformCache::cachePath(m_second)));
    }

    void destroyingTheModelCancelsItsAnalysis()
    {
        {
            PoolBlocker blocker;
            auto model = std::make_unique<WaveformModel>();
            model->load(m_first);
            // The model goes while its analysis is still queued. The blocker's destructor then
            // lets the queue run and waits for it, so the job gets its turn without a model.
            model.reset();
        }
        settle();
        // An analysis that had run to its end would have left this file.
        QVERIFY(!QFile::exists(WaveformCache::cachePath(m_first)));
    }

private:
    // Held by pointer so that init() can replace it for each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_first;
    QString m_second;
};

// The QCoreApplication it creates is needed for the posted results to be delivered.
QTEST_GUILESS_MAIN(WaveformModelTest)
#include "tst_waveform_model.moc"
