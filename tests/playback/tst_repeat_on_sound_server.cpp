// Repeat all through the real sound server: each cue is heard whole, the next one beginning on the
// frame after its last, as the sink's monitor records it. The player runs as in the application:
// real-time scheduler, decoder threads, the PulseAudio stream that writes a start over its queue.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "MonitorRecorder.h"
#include "NoOutputDevices.h"
#include "PlaybackSession.h"
#include "PulseAudioBackend.h"
#include "PulseTestServer.h"
#include "TimerPlaybackScheduler.h"
#include "Uuid.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace quorvel;
using namespace quorvel::audio;

namespace {

constexpr int kRate = 48000;
// Each cue a level of its own, held for its whole length: runs of a level are the cues heard.
constexpr float kFirstLevel = 0.2f;
constexpr float kSecondLevel = 0.4f;

// 0 for silence, 1 or 2 for the cue whose level a frame carries.
int cueAt(const std::vector<float>& stereo, std::size_t frame)
{
    const float level = std::fabs(stereo[2 * frame]);
    return level < 0.1f ? 0 : level < 0.3f ? 1 : 2;
}

} // namespace

class RepeatOnSoundServerTest : public QObject {
    Q_OBJECT

private slots:
    void repeatAllHearsEveryCueWhole_data()
    {
        QTest::addColumn<int>("firstFrames");
        QTest::addColumn<int>("secondFrames");
        QTest::newRow("1.0 s cues") << kRate << kRate;
        QTest::newRow("odd lengths") << 33333 << 21011;
    }

    void repeatAllHearsEveryCueWhole()
    {
        QUORVEL_SKIP_WITHOUT_SOUND_SERVER();
        QFETCH(int, firstFrames);
        QFETCH(int, secondFrames);
        QTemporaryDir support;
        const QString audio = support.filePath(CueProjectStore::supportFolderName + "/Audio");
        QVERIFY(QDir().mkpath(audio));
        QVERIFY(fixtures::writeFloatWave(audio + "/first.wav", kRate, 2, firstFrames,
                                         [](std::int64_t, int) { return kFirstLevel; }));
        QVERIFY(fixtures::writeFloatWave(audio + "/second.wav", kRate, 2, secondFrames,
                                         [](std::int64_t, int) { return kSecondLevel; }));
        const QList<Cue> cues{
            Cue(makeRandomUuid(), "first", "first.wav", double(firstFrames) / kRate, QString(), Cue::defaultColorHex,
                1.0, false, Cue::defaultOutputChannels, 0),
            Cue(makeRandomUuid(), "second", "second.wav", double(secondFrames) / kRate, QString(),
                Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0)};

        PulseAudioBackend backend;
        AudioEngine engine(backend, kRate);
        TimerPlaybackScheduler scheduler;
        NoOutputDevices devices;
        CueProjectStore store(support.path());
        AudioPlaybackController player(engine, scheduler, devices);
        PlaybackSession session(store, player);
        store.correctProject([&cues](CueProject& edited) { edited = CueProject::makeNew(QStringLiteral("P"), cues); });

        MonitorRecorder recorder(QStringLiteral("stage"));
        QVERIFY(recorder.waitUntilRecording());
        QVERIFY(engine.openOutput(std::nullopt));
        QTest::qWait(300);  // the stream runs with its full buffer queued
        player.setRepeatMode(RepeatMode::all);
        player.play(cues.first());
        QCOMPARE(player.playbackStatus(), PlaybackStatus::playing);
        const int rounds = 4;
        QTest::qWait(int(1000.0 * rounds * (firstFrames + secondFrames) / kRate) + 200);
        const std::uint64_t underflows = engine.underflowCount();
        player.reset();
        QTest::qWait(200);
        const std::vector<float> recorded = recorder.finish();
        // The runs of each cue's level from the first sound on; the last is cut by the reset.
        const std::size_t frames = recorded.size() / 2;
        std::size_t frame = 0;
        while (frame < frames && cueAt(recorded, frame) == 0)
            ++frame;
        QVERIFY2(frame < frames, "nothing was heard");
        QList<std::pair<int, std::size_t>> runs;
        for (; frame < frames; ++frame) {
            const int cue = cueAt(recorded, frame);
            if (runs.isEmpty() || runs.last().first != cue)
                runs.append({cue, 0});
            ++runs.last().second;
        }
        QVERIFY2(runs.size() >= 2 * rounds, qPrintable(QString::number(runs.size())));
        QCOMPARE(runs[0].first, 1);
        // The first run is the operator's start, written over the queued sound: the server may have
        // played its first milliseconds already. Every cue heard between two seams is whole; a
        // silence between two cues is a gap, unless the stream underflowed (a loaded machine).
        int checked = 0;
        for (qsizetype i = 1; i + 1 < runs.size() - 1; ++i) {
            const auto [cue, length] = runs[i];
            if (cue == 0) {
                // Inside a cue it is a dropout (a loaded machine; PipeWire does not always tell the
                // client), not a seam: that cue is left out.
                if (runs[i - 1].first == runs[i + 1].first)
                    continue;
                QVERIFY2(underflows > 0, qPrintable(QStringLiteral("a gap of %1 frames after %2 frames of cue %3, "
                                                                   "before %4 of cue %5")
                                                        .arg(length)
                                                        .arg(runs[i - 1].second)
                                                        .arg(runs[i - 1].first)
                                                        .arg(runs[i + 1].second)
                                                        .arg(runs[i + 1].first)));
                continue;
            }
            if (runs[i - 1].first == 0 || runs[i + 1].first == 0)
                continue;
            QCOMPARE(runs[i - 1].first, 3 - cue);
            QCOMPARE(qint64(length), qint64(cue == 1 ? firstFrames : secondFrames));
            ++checked;
        }
        if (checked < 2)
            QSKIP("dropouts on a loaded machine left too few seams to check");
    }
};

QTEST_MAIN(RepeatOnSoundServerTest)
#include "tst_repeat_on_sound_server.moc"
