// The trim editor's preview player rendered offline on virtual time: its start, the 5 ms fade that
// lands on the trim end, pause and resume, seeks and gain follow-up, checked in the sound.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "TrimPreviewController.h"
#include "VirtualPlaybackScheduler.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::audio;

namespace {
constexpr int kRate = 48000;
constexpr float kLevel = 0.5f;
} // namespace

class TrimPreviewControllerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_file;
    std::unique_ptr<OfflineBackend> m_backend;
    std::unique_ptr<AudioEngine> m_engine;
    std::unique_ptr<VirtualPlaybackScheduler> m_scheduler;
    std::unique_ptr<TrimPreviewController> m_preview;

    // Advances virtual time; the left channel rendered meanwhile.
    std::vector<float> run(double seconds)
    {
        m_scheduler->advance(seconds);
        std::vector<float> left;
        if (OfflineOutputStream* stream = m_backend->stream(std::nullopt)) {
            const std::vector<float> samples = stream->takeRenderedSamples();
            for (std::size_t i = 0; i < samples.size(); i += 2)
                left.push_back(samples[i]);
        }
        return left;
    }

    // Starts the preview and waits until its file is open (or has failed to open).
    bool startPreview(const QString& file, double position, double end, double cueGain, double masterGain,
                      const QString& device)
    {
        m_preview->start(file, position, end, cueGain, masterGain, device);
        return QTest::qWaitFor([this] { return !m_preview->isStarting(); }, 5000);
    }

    static qsizetype lastSounding(const std::vector<float>& left)
    {
        for (qsizetype i = qsizetype(left.size()) - 1; i >= 0; --i)
            if (left[std::size_t(i)] != 0.0f)
                return i;
        return -1;
    }

private slots:
    void initTestCase()
    {
        m_file = m_folder.filePath("level.wav");
        QVERIFY(fixtures::writeFloatWave(m_file, kRate, 2, 12 * kRate, [](std::int64_t, int) { return kLevel; }));
    }

    void init()
    {
        m_backend = std::make_unique<OfflineBackend>();
        m_engine = std::make_unique<AudioEngine>(*m_backend, kRate, 480);
        m_scheduler = std::make_unique<VirtualPlaybackScheduler>(*m_engine, *m_backend);
        m_preview = std::make_unique<TrimPreviewController>(*m_engine, *m_scheduler);
    }

    void cleanup()
    {
        m_preview.reset();
        m_scheduler.reset();
        m_engine.reset();
        m_backend.reset();
    }

    void playsUpToTheTrimEndAndFadesOnIt()
    {
        QSignalSpy positions(m_preview.get(), &TrimPreviewController::currentTimeChanged);
        QVERIFY(startPreview(m_file, 1.0, 1.5, 1.0, 1.0, QString()));
        QVERIFY(m_preview->isPlaying());
        QCOMPARE(m_preview->currentTime(), 1.0);

        const std::vector<float> left = run(1.0);
        // Full level in the middle, silence from exactly 0.5 s after the start.
        QCOMPARE(left.at(kRate / 4), kLevel);
        QCOMPARE(lastSounding(left), qsizetype(kRate / 2 - 1));
        QVERIFY(left.at(kRate / 2 - 1) < 0.01f);
        QVERIFY(!m_preview->isPlaying());
        QVERIFY(!m_preview->isPaused());
        QVERIFY(std::abs(m_preview->currentTime() - 1.5) < 0.001);
        // About twenty positions a second were published on the way.
        QVERIFY(positions.count() >= 9);
    }

    // The cut is the player object's own, so neither an output that renders whole blocks ahead nor a
    // main thread busy over the trim end moves it: silence from exactly 0.5 s of sound on.
    void trimEndIsExactWhateverTheMainThreadDoes_data()
    {
        QTest::addColumn<int>("blockFrames");
        QTest::addColumn<double>("busy");
        QTest::newRow("in step") << 0 << 0.0;
        QTest::newRow("whole blocks") << 480 << 0.0;
        QTest::newRow("busy over the end") << 0 << 0.1;
        QTest::newRow("whole blocks, busy over the end") << 480 << 0.1;
    }

    void trimEndIsExactWhateverTheMainThreadDoes()
    {
        QFETCH(int, blockFrames);
        QFETCH(double, busy);
        m_scheduler->setOutputBlockFrames(blockFrames);
        m_scheduler->advance(0.0023);  // a start in the middle of a block
        run(0);
        QVERIFY(startPreview(m_file, 1.0, 1.5, 1.0, 1.0, QString()));
        std::vector<float> left = run(0.45);
        m_scheduler->advanceWhileBusy(busy);
        const std::vector<float> rest = run(0.3);
        left.insert(left.end(), rest.begin(), rest.end());

        // The start ramp's first frame is silent; the sound lasts exactly 0.5 s from it.
        const auto firstSound = std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; });
        QVERIFY(firstSound != left.end());
        const qsizetype start = qsizetype(firstSound - left.begin()) - 1;
        QCOMPARE(lastSounding(left), start + kRate / 2 - 1);
        QVERIFY(!m_preview->isPlaying());
    }

    void aStartJustBeforeTheEndFadesAtOnce()
    {
        QVERIFY(startPreview(m_file, 1.497, 1.5, 1.0, 1.0, QString()));
        QVERIFY(m_preview->isPlaying());
        const std::vector<float> left = run(0.1);
        QVERIFY(lastSounding(left) < qsizetype(kRate * 0.005));
        QVERIFY(!m_preview->isPlaying());
    }

    void pauseAndResumeKeepThePosition()
    {
        QVERIFY(startPreview(m_file, 2.0, 5.0, 1.0, 1.0, QString()));
        run(0.5);
        m_preview->pause();
        QVERIFY(m_preview->isPaused());
        QVERIFY(!m_preview->isPlaying());
        QVERIFY(std::abs(m_preview->currentTime() - 2.5) < 0.011);
        const double paused = m_preview->currentTime();
        QCOMPARE(lastSounding(run(0.5)), qsizetype(-1));

        // An end at or behind the position leaves it paused.
        m_preview->resume(paused);
        QVERIFY(m_preview->isPaused());
        m_preview->resume(5.0);
        QVERIFY(m_preview->isPlaying());
        run(0.2);
        QVERIFY(std::abs(m_preview->currentTime() - (paused + 0.2)) < 0.06);
    }

    void gainsFollowAtOnceAndNonFiniteCountsAsUnity()
    {
        QVERIFY(startPreview(m_file, 0.0, 10.0, 2.0, 0.5, QString()));
        QCOMPARE(run(0.1).back(), kLevel);
        m_preview->setMasterGain(0.25);
        QCOMPARE(run(0.1).back(), kLevel * 0.5f);
        m_preview->setCueGain(std::nan(""));
        QCOMPARE(run(0.1).back(), kLevel * 0.25f);
        QCOMPARE(TrimPreviewController::previewVolume(40.0, 2.0), float(31.622776601683793));
        QCOMPARE(TrimPreviewController::previewVolume(INFINITY, -1.0), 0.0f);
    }

    void seeksAreLimitedWhilePlayingAndExactWhenIdle_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("expected");
        QTest::newRow("before the start") << true << -1.0 << 0.0;
        QTest::newRow("beyond the end") << true << 12.0 << 10.0;
        QTest::newRow("inside") << true << 4.25 << 4.25;
        QTest::newRow("idle takes the value as it is") << false << -3.5 << -3.5;
    }

    void seeksAreLimitedWhilePlayingAndExactWhenIdle()
    {
        QFETCH(bool, playing);
        QFETCH(double, to);
        QFETCH(double, expected);
        if (playing)
            QVERIFY(startPreview(m_file, 1.0, 10.0, 1.0, 1.0, QString()));
        m_preview->seek(to, 10.0);
        QCOMPARE(m_preview->currentTime(), expected);
        if (!playing)
            return;
        run(0.05);
        if (expected >= 10.0) {
            QVERIFY(!m_preview->isPlaying());  // sent to the end, it ends there
        } else {
            QVERIFY(m_preview->isPlaying());
            QVERIFY(std::abs(m_preview->currentTime() - (expected + 0.05)) < 0.011);
        }
    }

    void anUnreadableFileStartsNothing()
    {
        const QString broken = m_folder.filePath("broken.wav");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not audio") > 0);
        file.close();
        QVERIFY(startPreview(broken, 0.0, 1.0, 1.0, 1.0, QString()));
        QVERIFY(!m_preview->isPlaying());
        QVERIFY(!m_preview->isPaused());
        QCOMPARE(lastSounding(run(0.1)), qsizetype(-1));
    }

    // The file is opened on a worker thread: a file that takes as long as it likes to open (a
    // pipe with no writer blocks its opening) leaves the main thread free, and a stop meanwhile
    // keeps the late start from sounding.
    void aStartDoesNotWaitForItsFileToOpen()
    {
        const QString pipe = m_folder.filePath("slow.wav");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Whatever fails below, the open is let go (Linux opens a pipe for reading and writing at
        // once), so that the controller's end does not wait for it forever.
        const auto releaseOpen = qScopeGuard([&pipe] {
            const int any = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
            if (any >= 0)
                ::close(any);
        });
        // Were the file opened here, this call would never return.
        m_preview->start(pipe, 0.0, 1.0, 1.0, 1.0, QString());
        QVERIFY(m_preview->isStarting());
        QVERIFY(!m_preview->isPlaying());

        // The main thread turns its event loop while the open waits.
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        ticker.start(10);
        QTRY_VERIFY(turns >= 5);
        QVERIFY(m_preview->isStarting());
        // A writer can open the pipe only while someone reads it: the worker is in the open.
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY2(writer >= 0, "the file is not being opened off the main thread");

        // Something that is no audio file: the open fails and the start gives up silently.
        QCOMPARE(::write(writer, "not audio", 9), ssize_t(9));
        ::close(writer);
        QTRY_VERIFY(!m_preview->isStarting());
        QVERIFY(!m_preview->isPlaying());
        QVERIFY(lastSounding(run(0.1)) < 0);
    }

    // A stop while the file is being opened: the start is dropped and nothing sounds.
    void aStopWhileOpeningDropsTheStart()
    {
        m_preview->start(m_file, 1.0, 2.0, 1.0, 1.0, QString());
        m_preview->stop();
        QVERIFY(!m_preview->isStarting());
        QTest::qWait(200);
        QVERIFY(!m_preview->isPlaying());
        QVERIFY(lastSounding(run(0.2)) < 0);
    }
};

QTEST_GUILESS_MAIN(TrimPreviewControllerTest)
#include "tst_trim_preview_controller.moc"
