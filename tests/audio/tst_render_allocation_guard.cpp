// Renders through the engine with an allocator that aborts on any allocation or free inside a
// render call: ramps, seeks, an armed end, the end of a file, and a voice moving between two
// outputs. A first case proves that the guard does abort.
#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "AudioFixtures.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "RenderThreadScope.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace quorvel;
using namespace quorvel::audio;

namespace {
constexpr char kAllocateInRender[] = "--allocate-in-render";

float stair(std::int64_t frame)
{
    return float(frame) / 1048576.0f;
}
} // namespace

class RenderAllocationGuardTest : public QObject {
    Q_OBJECT

private slots:
    void guardAbortsOnAnAllocationWhileRendering()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kAllocateInRender)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(child.readAllStandardError().contains("render guard"));
    }

    void renderingNeverAllocates()
    {
        QTemporaryDir dir;
        const QString stairs = dir.filePath(QStringLiteral("stairs.wav"));
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(fixtures::writeFloatWave(stairs, 48000, 2, 48000 * 3,
                                         [](std::int64_t n, int c) { return c == 0 ? stair(n) : -stair(n); }));
        QVERIFY(fixtures::writeFloatWave(tone, 44100, 1, 44100 / 2, [](std::int64_t n, int) {
            return float(0.3 * std::sin(double(n) * 0.05));
        }));

        OfflineBackend backend;
        AudioEngine engine(backend, 48000, 480);
        auto first = AudioFilePlayer::create(engine, stairs);
        auto second = AudioFilePlayer::create(engine, tone);
        QVERIFY(first && second);
        AudioFilePlayer& a = *first.value();
        AudioFilePlayer& b = *second.value();

        QVERIFY(a.setCurrentDevice(QStringLiteral("stage")));
        QVERIFY(b.setCurrentDevice(QStringLiteral("stage")));
        a.setVolume(0.0f);
        QVERIFY(a.play());
        a.setVolume(1.5f, 0.05);
        QVERIFY(b.play());
        OfflineOutputStream* stage = backend.stream("stage");
        QVERIFY(stage);
        QVERIFY(stage->renderFrames(4800));
        a.setCurrentTime(1.0);
        b.setVolume(0.0f, 0.2);
        QVERIFY(stage->renderFrames(4800));
        b.setCurrentTime(0.4);  // runs to its end during the next renders
        b.armEnd(0.45, 0.005);  // and falls silent on the way
        QVERIFY(stage->renderFrames(9600));
        engine.poll();
        QVERIFY(!b.isPlaying());

        // The first voice moves to another output and goes on from the same frame.
        QVERIFY(a.setCurrentDevice(QStringLiteral("booth")));
        QVERIFY(stage->renderFrames(480));
        engine.poll();
        OfflineOutputStream* booth = backend.stream("booth");
        QVERIFY(booth);
        a.pause();
        a.play();
        QVERIFY(booth->renderFrames(960));
        QCOMPARE(booth->renderedSamples().at(0), 1.5f * stair(48000 + 14400));
        a.stop();
        QVERIFY(booth->renderFrames(480));
        engine.poll();
        QCOMPARE(a.currentTime(), 1.0 + (14400 + 960) / 48000.0);
    }
};

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], kAllocateInRender) == 0) {
        quorvel::audio::RenderThreadScope scope;
        volatile int* leaked = new int(1);
        return *leaked;  // not reached: the guard aborts first
    }
    QCoreApplication app(argc, argv);
    RenderAllocationGuardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_render_allocation_guard.moc"
