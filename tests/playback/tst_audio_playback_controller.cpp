// The cue player rendered offline on virtual time: the scheduler advances time and renders the
// offline output in step, so every start, cut, repeat, seek and ramp is checked in the sound
// itself, frame by frame. Staircase files (frame n sounds as n / 2^20) show which frame of which
// file reached the output; constant files show gains.
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CrossfadePlanning.h"
#include "CueProjectStore.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "OutputDeviceHardware.h"
#include "PlaybackCommand.h"
#include "PlaybackSession.h"
#include "TrimPreviewController.h"
#include "Uuid.h"
#include "VirtualPlaybackScheduler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace quorvel;
using namespace quorvel::audio;

namespace {

constexpr int kRate = 48000;
constexpr float kStep = 1.0f / 1048576.0f;

float stair(std::int64_t frame)
{
    return float(frame) * kStep;
}

// Output devices at the machine's edge: a fixed list, a default and a switch that may refuse.
class FakeDeviceHardware final : public OutputDeviceHardware {
public:
    QList<AudioOutputDevice> devices;
    std::optional<QString> defaultUid;
    std::int32_t setStatus = 0;

    QList<AudioOutputDevice> outputDevices() override { return devices; }
    std::optional<QString> defaultOutputDeviceUID() override { return defaultUid; }
    std::int32_t setDefaultOutputDevice(const QString& uid) override
    {
        if (setStatus == 0)
            defaultUid = uid;
        return setStatus;
    }
};

Cue makeCue(const QString& fileName, double duration, double trimStart = 0, std::optional<double> trimEnd = {},
            double volume = 1.0)
{
    return Cue(makeRandomUuid(), fileName, fileName, duration, QString(), Cue::defaultColorHex, volume, false,
               Cue::defaultOutputChannels, trimStart, trimEnd);
}

} // namespace

class AudioPlaybackControllerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_support;
    std::unique_ptr<OfflineBackend> m_backend;
    std::unique_ptr<AudioEngine> m_engine;
    std::unique_ptr<VirtualPlaybackScheduler> m_scheduler;
    std::unique_ptr<FakeDeviceHardware> m_devices;
    std::unique_ptr<CueProjectStore> m_store;
    std::unique_ptr<AudioPlaybackController> m_player;
    // The player reads the project through it, as in the application.
    std::unique_ptr<PlaybackSession> m_session;

    // The store without an open project plays from its support folder's "Audio".
    QString audioFolder() const { return m_support.filePath(CueProjectStore::supportFolderName + "/Audio"); }
    QString audioPath(const QString& fileName) const { return audioFolder() + "/" + fileName; }

    void useCues(const QList<Cue>& cues, double masterVolume = 1.0)
    {
        CueProject project = CueProject::makeNew(QStringLiteral("P"), cues);
        project.masterVolume = masterVolume;
        m_store->editProject(std::nullopt, [&project](CueProject& edited) { edited = project; });
    }

    OfflineOutputStream* output(const std::optional<std::string>& uid = std::nullopt) const
    {
        return m_backend->stream(uid);
    }

    // Advances virtual time and returns the left channel rendered on the default output since the
    // last call.
    std::vector<float> run(double seconds, const std::optional<std::string>& uid = std::nullopt)
    {
        m_scheduler->advance(seconds);
        std::vector<float> left;
        if (OfflineOutputStream* stream = output(uid)) {
            const std::vector<float> samples = stream->takeRenderedSamples();
            for (std::size_t i = 0; i < samples.size(); i += 2)
                left.push_back(samples[i]);
        }
        // Frames the output never rendered read as NaN, which no check accepts.
        left.resize(std::max(left.size(), std::size_t(std::llround(seconds * kRate))), std::nanf(""));
        return left;
    }

    // One channel of everything the default output rendered since the last run(), frames
    // rendered ahead of the clock included.
    std::vector<float> heard(int channel = 0) const
    {
        std::vector<float> samples;
        if (OfflineOutputStream* stream = output()) {
            const std::vector<float>& rendered = stream->renderedSamples();
            for (std::size_t i = std::size_t(channel); i < rendered.size(); i += 2)
                samples.push_back(rendered[i]);
        }
        return samples;
    }

    // Outputs that render whole 480-frame blocks ahead of the clock, like a device, and the
    // default output opened at time 0 (by preparing `cue`), so that output frames and clock
    // frames count alike.
    void renderLikeADevice(const Cue& cue)
    {
        m_scheduler->setOutputBlockFrames(480);
        m_player->prepare(cue, PlaybackStatus::paused);
        QVERIFY(output());
    }

    static bool silentFrom(const std::vector<float>& left, std::size_t from, std::size_t to = SIZE_MAX)
    {
        to = std::min(to, left.size());
        for (std::size_t i = from; i < to; ++i)
            if (left[i] != 0.0f)
                return false;
        return from <= to;
    }

    // The first frame from `from` whose sample differs from stair(first + k), or -1.
    static qint64 firstStairMismatch(const std::vector<float>& left, std::size_t from, std::size_t to,
                                     std::int64_t firstFileFrame)
    {
        to = std::min(to, left.size());
        for (std::size_t k = from; k < to; ++k)
            if (left[k] != stair(firstFileFrame + std::int64_t(k - from)))
                return qint64(k);
        return from < to ? -1 : 0;
    }


    // One pass of a cue as the output must sound it: `frames` frames of the file from
    // `fileStart`, at full gain, or with the 5 ms edge ramps of a trimmed cue (the fade in from
    // silence on the first frame, the fade out landing on silence on the frame after the last).
    struct Pass {
        std::function<float(std::int64_t)> signal;
        std::int64_t fileStart = 0;
        std::int64_t frames = 0;
        bool trimmed = false;
    };

    static std::vector<float> expectedSound(const QList<Pass>& passes)
    {
        constexpr std::int64_t ramp = 240;
        std::vector<float> expected;
        for (const Pass& pass : passes)
            for (std::int64_t j = 0; j < pass.frames; ++j) {
                double gain = 1.0;
                if (pass.trimmed) {
                    const double in = j < ramp ? double(j) / double(ramp) : 1.0;
                    const std::int64_t left = pass.frames - j;
                    gain = in * (left >= ramp ? 1.0 : double(left) / double(ramp));
                }
                expected.push_back(pass.signal(pass.fileStart + j) * float(gain));
            }
        return expected;
    }

    // The first output frame from `from` that differs from `expected`, or -1.
    static qint64 firstMismatch(const std::vector<float>& out, std::size_t from, const std::vector<float>& expected)
    {
        for (std::size_t k = 0; k < expected.size(); ++k)
            if (from + k >= out.size() || out[from + k] != expected[k])
                return qint64(from + k);
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_support.isValid());
        QVERIFY(QDir().mkpath(audioFolder()));
        auto staircase = [](std::int64_t n, int c) { return c == 0 ? stair(n) : -stair(n); };
        auto constant = [](float level) { return [level](std::int64_t, int) { return level; }; };
        QVERIFY(fixtures::writeFloatWave(audioPath("stairs.wav"), kRate, 2, 2 * kRate, staircase));
        QVERIFY(fixtures::writeFloatWave(audioPath("short.wav"), kRate, 2, kRate / 2, staircase));
        QVERIFY(fixtures::writeFloatWave(audioPath("a.wav"), kRate, 2, kRate / 4, constant(0.1f)));
        QVERIFY(fixtures::writeFloatWave(audioPath("b.wav"), kRate, 2, kRate / 4, constant(0.2f)));
        QVERIFY(fixtures::writeFloatWave(audioPath("c.wav"), kRate, 2, kRate / 4, constant(0.3f)));
        QVERIFY(fixtures::writeFloatWave(audioPath("long-half.wav"), kRate, 2, 21 * kRate, constant(0.5f)));
        QVERIFY(fixtures::writeFloatWave(audioPath("long-quarter.wav"), kRate, 2, 21 * kRate, constant(0.25f)));
        QVERIFY(fixtures::writeFloatWave(audioPath("minus10-mono.wav"), kRate, 1, kRate, constant(0.31622776f)));
        // 0.1 s each at −20.0, −20.4 and −20.6 dBFS: steps below and above the meters' 0.5 dB.
        QVERIFY(fixtures::writeFloatWave(audioPath("meter-steps.wav"), kRate, 2, kRate, [](std::int64_t n, int) {
            const double db = n < 4800 ? -20.0 : n < 9600 ? -20.4 : -20.6;
            return float(std::pow(10.0, db / 20.0));
        }));
        // Not a whole number of 480-frame blocks long.
        QVERIFY(fixtures::writeFloatWave(audioPath("odd.wav"), kRate, 2, 24100, staircase));
        // Odd too, and told apart from the staircase by its offset.
        QVERIFY(fixtures::writeFloatWave(audioPath("odd-raised.wav"), kRate, 2, 13331,
                                         [](std::int64_t n, int) { return 0.25f + stair(n); }));
        // One cue on each side, so that an outgoing and an incoming cue can be told apart.
        QVERIFY(fixtures::writeFloatWave(audioPath("left-half.wav"), kRate, 2, 2 * kRate,
                                         [](std::int64_t, int c) { return c == 0 ? 0.5f : 0.0f; }));
        QVERIFY(fixtures::writeFloatWave(audioPath("right-quarter.wav"), kRate, 2, 2 * kRate,
                                         [](std::int64_t, int c) { return c == 1 ? 0.25f : 0.0f; }));
        QFile broken(audioPath("broken.wav"));
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not audio at all") > 0);
    }

    void init()
    {
        m_backend = std::make_unique<OfflineBackend>();
        m_engine = std::make_unique<AudioEngine>(*m_backend, kRate, 480);
        m_scheduler = std::make_unique<VirtualPlaybackScheduler>(*m_engine, *m_backend);
        m_devices = std::make_unique<FakeDeviceHardware>();
        m_store = std::make_unique<CueProjectStore>(m_support.path());
        QCOMPARE(m_store->audioDirectory(), audioFolder());
        m_player = std::make_unique<AudioPlaybackController>(*m_engine, *m_scheduler, *m_devices);
        m_session = std::make_unique<PlaybackSession>(*m_store, *m_player);
    }

    void cleanup()
    {
        m_session.reset();
        m_player.reset();
        m_store.reset();
        m_devices.reset();
        m_scheduler.reset();
        m_engine.reset();
        m_backend.reset();
    }

    void playsTheTrimWindowWithShortFadesAtBothEdges()
    {
        const Cue cue = makeCue("stairs.wav", 2.0, 0.5, 1.5);
        useCues({cue});
        QSignalSpy statusChanges(m_player.get(), &AudioPlaybackController::playbackStatusChanged);
        m_player->togglePlayback(cue);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cue.id));
        QCOMPARE(m_player->duration(), 1.0);
        QCOMPARE(m_player->currentTime(), 0.0);
        QCOMPARE(m_player->playbackPlaylistID(), m_store->project().activePlaylistID);
        QCOMPARE(statusChanges.count(), 1);

        const std::vector<float> out = run(1.2);
        // 5 ms from silence, then the file from the trim start, exactly.
        QCOMPARE(out[0], 0.0f);
        QVERIFY(out[120] > 0.0f && out[120] < stair(24120));
        QCOMPARE(firstStairMismatch(out, 240, 47760, 24240), qint64(-1));
        // 5 ms down to silence that lands on the trim end; nothing after it.
        QVERIFY(out[47880] > 0.0f && out[47880] < stair(24000 + 47880));
        QVERIFY(silentFrom(out, 48000));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(m_player->currentTime(), 1.0);
        QCOMPARE(m_player->meterLevels(), MeterLevels::silent());

        // The player object ran on silently; toggling pauses it, toggling again restarts the cue.
        m_player->togglePlayback(cue);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        m_player->togglePlayback(cue);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        QCOMPARE(m_player->currentTime(), 0.0);
        const std::vector<float> again = run(0.1);
        QCOMPARE(firstStairMismatch(again, 0, 4800, 24000), qint64(-1));
    }

    void untrimmedCueEndsAtTheEndOfItsFile()
    {
        const Cue cue = makeCue("short.wav", 0.5);
        useCues({cue});
        m_player->playOrResume(cue);
        const std::vector<float> out = run(0.7);
        QCOMPARE(firstStairMismatch(out, 0, 24000, 0), qint64(-1));  // no start fade without a trim
        QVERIFY(silentFrom(out, 24000));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(m_player->currentTime(), 0.5);
        // Resuming at the end starts again from the top.
        m_player->playOrResume(cue);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        QCOMPARE(firstStairMismatch(run(0.05), 0, 2400, 0), qint64(-1));
    }

    void trimWindowLimits_data()
    {
        QTest::addColumn<double>("trimStart");
        QTest::addColumn<double>("trimEnd");
        QTest::addColumn<double>("duration");
        QTest::newRow("end 0 plays to the end") << 0.0 << 0.0 << 0.5;
        QTest::newRow("end beyond the file") << 0.1 << 9.0 << 0.4;
        QTest::newRow("start beyond the end") << 0.3 << 0.2 << 0.0;
    }

    void trimWindowLimits()
    {
        QFETCH(double, trimStart);
        QFETCH(double, trimEnd);
        QFETCH(double, duration);
        Cue cue = makeCue("short.wav", 0.5);
        cue.trimStart = trimStart;  // as a document might hold them, unclamped
        cue.trimEnd = trimEnd;
        useCues({cue});
        m_player->togglePlayback(cue);
        QCOMPARE(m_player->duration(), duration);
        (void)run(0.6);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(m_player->currentTime(), duration);
    }

    // The sound stops where the status does, even when the recorded length falls short of the
    // file (an older or hand-edited package): an empty window sounds not at all.
    void soundFollowsTheRecordedLength_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("soundingFrames");
        QTest::newRow("empty window") << 0.0 << 0;
        QTest::newRow("shorter than the file") << 0.25 << 12000;
    }

    void soundFollowsTheRecordedLength()
    {
        QFETCH(double, duration);
        QFETCH(int, soundingFrames);
        const Cue cue = makeCue("short.wav", duration);  // 0.5 s of staircase on disk
        useCues({cue});
        QSignalSpy statusChanges(m_player.get(), &AudioPlaybackController::playbackStatusChanged);
        m_player->togglePlayback(cue);
        const std::vector<float> out = run(0.7);
        QCOMPARE(firstStairMismatch(out, 0, std::size_t(soundingFrames), 0), soundingFrames > 0 ? qint64(-1) : 0);
        QVERIFY(silentFrom(out, std::size_t(soundingFrames)));
        QCOMPARE(statusChanges.count(), 2);  // playing, then stopped
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
    }

    void repeatOneRestartsAtTheTrimStart()
    {
        const Cue trimmed = makeCue("stairs.wav", 2.0, 0.5, 0.75);
        const Cue whole = makeCue("short.wav", 0.5);
        useCues({trimmed, whole});
        m_player->setRepeatMode(RepeatMode::one);

        m_player->togglePlayback(trimmed);
        std::vector<float> out = run(0.6);
        // Each pass: 5 ms in, the window, 5 ms out at the trim end, then again from the trim start.
        for (std::size_t pass : {0, 1}) {
            const std::size_t begin = pass * 12000;
            QCOMPARE(firstStairMismatch(out, begin + 240, begin + 11760, 24240), qint64(-1));
            QCOMPARE(out[begin], 0.0f);
        }
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);

        // Without a trim the file follows itself without a gap.
        m_player->togglePlayback(whole);
        out = run(0.6);
        QCOMPARE(firstStairMismatch(out, 0, 24000, 0), qint64(-1));
        QCOMPARE(firstStairMismatch(out, 24000, 28800, 0), qint64(-1));
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(whole.id));
    }

    void repeatAllWalksTheCapturedPlaylist()
    {
        const Cue a = makeCue("a.wav", 0.25);
        const Cue b = makeCue("b.wav", 0.25);
        const Cue c = makeCue("c.wav", 0.25);
        useCues({a, b, c});
        m_player->setRepeatMode(RepeatMode::all);
        m_player->togglePlayback(b);
        const std::vector<float> out = run(0.25 * 4 - 0.01);
        // b, c, then round to a and b again, back to back.
        const float expected[] = {0.2f, 0.3f, 0.1f, 0.2f};
        for (int segment = 0; segment < 4; ++segment)
            for (int k : {0, 6000, 11000})
                QCOMPARE(out[std::size_t(segment * 12000 + k)], expected[segment]);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(b.id));
        QCOMPARE(m_store->selectedCueID(), std::optional<QUuid>(b.id));

        // Another playlist in front: playback goes on through the captured list, the selection stays.
        m_store->createPlaylist();
        const std::optional<QUuid> selection = m_store->selectedCueID();
        (void)run(0.25);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(c.id));
        QCOMPARE(m_store->selectedCueID(), selection);
    }

    void pauseResumeAndRewindKeepTheirPositions()
    {
        const Cue cue = makeCue("stairs.wav", 2.0);
        useCues({cue});
        m_player->togglePlayback(cue);
        (void)run(0.5);
        QCOMPARE(m_player->currentTime(), 0.5);
        m_player->togglePlayback(cue);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QVERIFY(silentFrom(run(0.3), 0));
        m_player->resume();
        QCOMPARE(firstStairMismatch(run(0.2), 0, 9600, 24000), qint64(-1));

        m_player->stopHoldingPosition(PlaybackStatus::stopped);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(m_player->currentTime(), 0.7);

        m_player->rewind(PlaybackStatus::paused);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QCOMPARE(m_player->currentTime(), 0.0);
        QVERIFY(silentFrom(run(0.1), 0));
        m_player->resume();
        QCOMPARE(firstStairMismatch(run(0.1), 0, 4800, 0), qint64(-1));

        m_player->setRepeatMode(RepeatMode::one);
        m_player->reset();
        QCOMPARE(m_player->currentCueID(), std::nullopt);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(m_player->playbackPlaylistID(), std::nullopt);
        QCOMPARE(m_player->repeatMode(), RepeatMode::one);
        QVERIFY(silentFrom(run(0.1), 0));
    }

    void seeksBeforeAndDuringPlayback()
    {
        const Cue cue = makeCue("stairs.wav", 2.0, 0.5, 1.5);
        const Cue other = makeCue("short.wav", 0.5);
        useCues({cue, other});
        m_player->seekFromWaveform(cue.id, 1.7);
        QCOMPARE(m_player->waveformProgress(cue.id), 1.0);
        m_player->seekFromWaveform(cue.id, -0.2);
        QCOMPARE(m_player->waveformProgress(cue.id), 0.0);
        m_player->seekFromWaveform(cue.id, 0.25);
        QCOMPARE(m_player->waveformProgress(cue.id), 0.25);

        m_player->togglePlayback(cue);
        QVERIFY(m_player->pendingSeekProgress().isEmpty());
        QCOMPARE(m_player->currentTime(), 0.25);
        std::vector<float> out = run(0.1);
        QCOMPARE(firstStairMismatch(out, 240, 4800, 36000 + 240), qint64(-1));

        // During playback the output jumps at once, and the trim end follows the new position.
        m_player->seekFromWaveform(cue.id, 0.9);
        QCOMPARE(m_player->currentTime(), 0.9);
        QCOMPARE(m_player->waveformProgress(cue.id), 0.9);
        out = run(0.2);
        QCOMPARE(firstStairMismatch(out, 0, 4560, 24000 + 43200), qint64(-1));
        QVERIFY(silentFrom(out, 4800));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);

        // prepare drops a pending position instead of using it.
        m_player->seekFromWaveform(other.id, 0.5);
        m_player->prepare(other, PlaybackStatus::paused);
        QVERIFY(m_player->pendingSeekProgress().isEmpty());
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(other.id));
        QCOMPARE(m_player->duration(), 0.5);
        m_player->resume();
        QCOMPARE(firstStairMismatch(run(0.05), 0, 2400, 0), qint64(-1));
    }

    void trimEndIsCutOnItsFrame_data()
    {
        QTest::addColumn<int>("phase");  // where in an output block the cue is started
        QTest::addColumn<bool>("busy");  // the main thread is busy over the trim end
        QTest::newRow("started on a block") << 0 << false;
        QTest::newRow("started mid-block") << 240 << false;
        QTest::newRow("started at a block's end") << 479 << false;
        QTest::newRow("busy main thread") << 0 << true;
        QTest::newRow("mid-block and busy") << 240 << true;
    }

    void trimEndIsCutOnItsFrame()
    {
        QFETCH(int, phase);
        QFETCH(bool, busy);
        const Cue cue = makeCue("stairs.wav", 2.0, 0.5, 1.5);
        useCues({cue});
        renderLikeADevice(cue);
        m_scheduler->advanceFrames(phase);
        m_player->togglePlayback(cue);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        if (busy) {
            m_scheduler->advance(0.9);
            m_scheduler->advanceWhileBusy(0.3);
        }
        m_scheduler->advance(1.4 - m_scheduler->now());

        // The output takes the start with its next block; the window plays from there, and the
        // 5 ms ramp lands on silence exactly where the trim end falls, however late the tasks run.
        const std::vector<float> out = heard();
        const std::size_t onset = phase == 0 ? 0 : 480;
        QVERIFY(silentFrom(out, 0, onset));
        QCOMPARE(firstStairMismatch(out, onset, onset + 47760, 24000), qint64(-1));
        QCOMPARE(out[onset + 47999], stair(71999) * float(1.0 / 240));
        QVERIFY(silentFrom(out, onset + 48000));
        QVERIFY(out.size() > onset + 48000 + 4800);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(m_player->currentTime(), 1.0);
    }

    void stoppedTrimmedCueStaysSilentWhenGainsChange()
    {
        const Cue cue = makeCue("stairs.wav", 2.0, 0.5, 1.0);
        useCues({cue});
        m_player->togglePlayback(cue);
        (void)run(0.6);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        // Its player object runs on past the trim end: no gain change may make that heard.
        m_player->updateMasterGain(0.5);
        m_player->updateCueGain(cue.id, 2.0, 1.0);
        QVERIFY(silentFrom(run(0.2), 0));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
    }

    void repeatOnePlaysEveryFrameBeforeRestarting()
    {
        const Cue cue = makeCue("odd.wav", 24100.0 / kRate);
        useCues({cue});
        m_player->setRepeatMode(RepeatMode::one);
        renderLikeADevice(cue);
        m_scheduler->advanceFrames(240);
        m_player->togglePlayback(cue);
        m_scheduler->advance(0.6);
        const std::vector<float> out = heard();
        QCOMPARE(firstStairMismatch(out, 480, 480 + 24100, 0), qint64(-1));
        // Then, after at most a block or two of silence, the file again from its first frame.
        std::size_t restart = 480 + 24100;
        while (restart < out.size() && out[restart] == 0.0f)
            ++restart;
        QVERIFY2(restart <= 480 + 24100 + 960, qPrintable(QString::number(restart)));
        // Frame 0 of the staircase is itself 0: the file starts one frame before the first sound.
        QCOMPARE(firstStairMismatch(out, restart - 1, restart + 4800, 0), qint64(-1));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
    }


    // The seams the player makes by itself, on an output that renders whole blocks ahead like a
    // device: each pass whole and exactly as long as its cue, the next beginning on the frame
    // after it, with no gap and no overlap; a trimmed cue with its 5 ms edges and nothing more.
    void seamsAreExactToTheFrame_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("firstFile");
        QTest::addColumn<int>("firstTrimStart");  // frames
        QTest::addColumn<int>("firstFrames");     // frames of the window; 0: the whole file
        QTest::addColumn<QString>("secondFile");  // empty: a playlist of one cue
        QTest::addColumn<int>("secondTrimStart");
        QTest::addColumn<int>("secondFrames");
        const int one = int(RepeatMode::one);
        const int all = int(RepeatMode::all);
        QTest::newRow("repeat one, whole odd file") << one << "odd.wav" << 0 << 0 << "" << 0 << 0;
        QTest::newRow("repeat one, odd trim window") << one << "stairs.wav" << 12000 << 12345 << "" << 0 << 0;
        QTest::newRow("repeat one, window starting at the top") << one << "odd.wav" << 0 << 7777 << "" << 0 << 0;
        QTest::newRow("repeat all, whole odd files") << all << "odd.wav" << 0 << 0 << "odd-raised.wav" << 0 << 0;
        QTest::newRow("repeat all, trimmed then whole") << all << "stairs.wav" << 12000 << 12345 << "odd-raised.wav" << 0 << 0;
        QTest::newRow("repeat all, whole then trimmed") << all << "odd-raised.wav" << 0 << 0 << "stairs.wav" << 5001 << 9999;
        QTest::newRow("repeat all, one cue") << all << "odd.wav" << 0 << 0 << "" << 0 << 0;
    }

    void seamsAreExactToTheFrame()
    {
        QFETCH(int, mode);
        QFETCH(QString, firstFile);
        QFETCH(int, firstTrimStart);
        QFETCH(int, firstFrames);
        QFETCH(QString, secondFile);
        QFETCH(int, secondTrimStart);
        QFETCH(int, secondFrames);
        const QHash<QString, std::pair<std::int64_t, std::function<float(std::int64_t)>>> files{
            {"odd.wav", {24100, stair}},
            {"odd-raised.wav", {13331, [](std::int64_t n) { return 0.25f + stair(n); }}},
            {"stairs.wav", {2 * kRate, stair}},
        };
        QList<Cue> cues;
        QList<Pass> cycle;
        const auto add = [&](const QString& file, int trimStart, int frames) {
            const auto& [length, signal] = files.value(file);
            const double seconds = double(length) / kRate;
            if (frames == 0)
                cues.append(makeCue(file, seconds));
            else
                cues.append(makeCue(file, seconds, double(trimStart) / kRate, double(trimStart + frames) / kRate));
            cycle.append(Pass{signal, trimStart, frames == 0 ? length : frames, frames != 0});
        };
        add(firstFile, firstTrimStart, firstFrames);
        if (!secondFile.isEmpty())
            add(secondFile, secondTrimStart, secondFrames);
        useCues(cues);
        m_player->setRepeatMode(RepeatMode(mode));
        renderLikeADevice(cues.first());
        m_scheduler->advanceFrames(240);
        QSignalSpy moves(m_player.get(), &AudioPlaybackController::movedOnToCue);
        m_player->play(cues.first());  // afresh (a resume of the prepared cue would skip the start fade)

        QList<Pass> passes;
        while (passes.size() < 5)
            passes.append(cycle[passes.size() % cycle.size()]);
        std::int64_t total = 0;
        for (const Pass& pass : passes)
            total += pass.frames;
        m_scheduler->advance(double(total + 4800) / kRate);
        // Output frame 480 is the first of the cue (the start goes out with the next block).
        QCOMPARE(firstMismatch(heard(), 480, expectedSound(passes)), qint64(-1));
        QCOMPARE(firstMismatch(heard(1), 480, [&] {
                     std::vector<float> right = expectedSound(passes);
                     // The fixtures' right channel mirrors the staircase; the raised file's does not.
                     std::size_t k = 0;
                     for (const Pass& pass : passes)
                         for (std::int64_t j = 0; j < pass.frames; ++j, ++k)
                             if (pass.signal(1) == stair(1))
                                 right[k] = -right[k];
                     return right;
                 }()),
                 qint64(-1));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        // The published state followed: every advance was announced, and the loaded cue is the
        // one that sounds now.
        const int advances = mode == int(RepeatMode::all) ? 5 : 0;
        QCOMPARE(moves.count(), advances);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cues[5 % cues.size()].id));
    }

    // A cue that has ended stays silent whatever is done to it short of a start: the trimmed-off
    // part of its file is never heard, and a seek only moves it.
    void endedCueMakesNoSound_data()
    {
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<QString>("action");
        for (bool trimmed : {true, false}) {
            const char* kind = trimmed ? "trimmed" : "whole";
            QTest::addRow("%s: seek", kind) << trimmed << "seek";
            QTest::addRow("%s: seek to the start", kind) << trimmed << "seek to the start";
            QTest::addRow("%s: gains", kind) << trimmed << "gains";
            QTest::addRow("%s: seek before its end is handled", kind) << trimmed << "early seek";
        }
    }

    void endedCueMakesNoSound()
    {
        QFETCH(bool, trimmed);
        QFETCH(QString, action);
        const Cue cue = trimmed ? makeCue("stairs.wav", 2.0, 0.0, 0.5) : makeCue("short.wav", 0.5);
        useCues({cue});
        renderLikeADevice(cue);
        m_player->togglePlayback(cue);
        if (action == "early seek") {
            // The output has rendered past the end; the main thread has not noticed yet.
            m_scheduler->advanceWhileBusy(0.52);
            QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        }
        m_scheduler->advance(0.6 - m_scheduler->now());
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        const std::size_t endedAt = heard().size();
        if (action == "seek" || action == "early seek")
            m_player->seekFromWaveform(cue.id, 0.3);
        else if (action == "seek to the start")
            m_player->seekFromWaveform(cue.id, 0.0);
        else if (action == "gains") {
            m_player->updateMasterGain(0.5);
            m_player->updateCueGain(cue.id, 4.0, 1.0);
        }
        m_scheduler->advance(1.5);
        QVERIFY(silentFrom(heard(), 24000));
        QVERIFY(heard().size() > endedAt + 48000);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(m_player->meterLevels(), MeterLevels::silent());
        // Started again, it sounds: from where the seek put it, or from the top.
        m_player->playOrResume(cue);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        const std::size_t restart = heard().size();
        m_scheduler->advance(0.1);
        std::size_t first = restart;
        while (first < heard().size() && heard()[first] == 0.0f)
            ++first;
        QVERIFY(first < heard().size());
    }

    // Pause and stop given in the middle of a block that the output has rendered ahead: the sound
    // stops with that block, and a resume goes on from the frame after the last one heard.
    void pauseAndStopInsideABlock_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("stop");
        QTest::newRow("pause mid-block") << 123 << false;
        QTest::newRow("pause on a block") << 0 << false;
        QTest::newRow("stop mid-block") << 321 << true;
    }

    void pauseAndStopInsideABlock()
    {
        QFETCH(int, phase);
        QFETCH(bool, stop);
        const Cue cue = makeCue("stairs.wav", 2.0);
        useCues({cue});
        renderLikeADevice(cue);
        m_player->togglePlayback(cue);
        m_scheduler->advanceFrames(480 * 20 + phase);
        if (stop)
            m_player->stopHoldingPosition(PlaybackStatus::stopped);
        else
            m_player->pause();
        m_scheduler->advance(0.2);
        const std::vector<float> before = heard();
        std::size_t last = before.size();
        while (last > 0 && before[last - 1] == 0.0f)
            --last;
        // Sound up to a block boundary, then nothing.
        QCOMPARE(last % 480, std::size_t(0));
        QCOMPARE(firstStairMismatch(before, 0, last, 0), qint64(-1));
        m_player->resume();
        m_scheduler->advance(0.2);
        const std::vector<float> after = heard();
        std::size_t resumed = before.size();
        while (resumed < after.size() && after[resumed] == 0.0f)
            ++resumed;
        QCOMPARE(firstStairMismatch(after, resumed, resumed + 4800, std::int64_t(last)), qint64(-1));
    }


    // Panic silences everything, the trim editor's preview too, wherever it comes from.
    void panicStopsTheTrimPreviewToo()
    {
        const Cue cue = makeCue("long-half.wav", 21.0);
        useCues({cue});
        std::unique_ptr<TrimPreviewController> preview = m_player->makeTrimPreview();
        preview->start(audioPath("long-quarter.wav"), 1.0, 20.0, 1.0, 1.0, QString());
        m_player->togglePlayback(cue);
        // The preview opens its file off the main thread first.
        QTRY_VERIFY(preview->isPlaying());
        QCOMPARE(run(0.1)[2400], 0.75f);
        QVERIFY(m_session->carryOut(PlaybackCommand::of(PlaybackCommand::Kind::panic, PlaybackCommandSource::osc)));
        QVERIFY(!preview->isPlaying());
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QVERIFY(silentFrom(run(0.2), 0));
    }

    void repeatOneIgnoresAnEarlyEndOfFile()
    {
        // The record says 0.6 s; the file ends at 0.5 s and says so then. The cue restarts only at
        // its trim end.
        const Cue cue = makeCue("short.wav", 0.6);
        useCues({cue});
        m_player->setRepeatMode(RepeatMode::one);
        m_player->togglePlayback(cue);
        std::vector<float> out = run(0.55);
        QCOMPARE(firstStairMismatch(out, 0, 24000, 0), qint64(-1));
        QVERIFY(silentFrom(out, 24000));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cue.id));
        out = run(0.1);
        QVERIFY(silentFrom(out, 0, 2400));
        QCOMPARE(firstStairMismatch(out, 2400, 4800, 0), qint64(-1));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
    }

    void failuresAreReportedWithTheirTexts()
    {
        const Cue good = makeCue("stairs.wav", 2.0);
        const Cue broken = makeCue("broken.wav", 2.0);
        const Cue missing = makeCue("missing.wav", 2.0);
        useCues({good, broken, missing});
        m_player->togglePlayback(good);
        (void)run(0.1);

        m_player->togglePlayback(broken);
        QCOMPARE(m_player->errorTitle(), std::optional<QString>(QStringLiteral("再生できません")));
        QCOMPARE(m_player->errorMessage(),
                 std::optional<QString>(QStringLiteral("音源ファイルと出力先を確認してください。")));
        QCOMPARE(m_player->currentCueID(), std::nullopt);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::stopped);
        QCOMPARE(m_player->duration(), 0.0);
        QVERIFY(silentFrom(run(0.1), 0));  // the cue that sounded before is gone too

        m_player->clearError();
        QCOMPARE(m_player->errorTitle(), std::nullopt);
        m_player->togglePlayback(good);
        m_player->prepare(missing, PlaybackStatus::paused);
        QCOMPARE(m_player->errorTitle(), std::optional<QString>(QStringLiteral("音源を準備できません")));
        QCOMPARE(m_player->errorMessage(), std::optional<QString>(QStringLiteral("音源ファイルを確認してください。")));
        QCOMPARE(m_player->currentCueID(), std::nullopt);
        QCOMPARE(m_player->playbackPlaylistID(), std::nullopt);

        m_player->clearError();
        m_player->fadePlay(broken, 1.0);
        QCOMPARE(m_player->errorTitle(), std::optional<QString>(QStringLiteral("再生できません")));

        // A crossfade into a file that will not open leaves the outgoing cue playing.
        m_player->clearError();
        m_player->togglePlayback(good);
        m_player->crossfadeToNext(1.0);
        QCOMPARE(m_player->errorTitle(), std::optional<QString>(QStringLiteral("クロスフェードできません")));
        QCOMPARE(m_player->errorMessage(), std::optional<QString>(QStringLiteral("次の音源と出力先を確認してください。")));
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(good.id));
        QCOMPARE(firstStairMismatch(run(0.1), 0, 4800, 0), qint64(-1));
    }

    // Fades and crossfade.

    void effectiveCrossfadeDurationLimits_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("outgoing");
        QTest::addColumn<double>("incoming");
        QTest::addColumn<double>("expected");
        QTest::newRow("outgoing end first") << 3.0 << 1.2 << 10.0 << 1.2;
        QTest::newRow("at most 20 s") << 30.0 << 40.0 << 40.0 << 20.0;
        QTest::newRow("outgoing past its end") << 3.0 << -1.0 << 10.0 << 0.0;
        QTest::newRow("infinite request") << qInf() << 5.0 << 5.0 << 0.0;
        QTest::newRow("undefined request") << qQNaN() << 5.0 << 5.0 << 0.0;
        QTest::newRow("negative request") << -2.0 << 5.0 << 5.0 << 0.0;
        QTest::newRow("short incoming cue") << 4.0 << 6.0 << 2.5 << 2.5;
    }

    void effectiveCrossfadeDurationLimits()
    {
        QFETCH(double, requested);
        QFETCH(double, outgoing);
        QFETCH(double, incoming);
        QFETCH(double, expected);
        QCOMPARE(effectiveCrossfadeDuration(requested, outgoing, incoming), expected);
    }

    void nextCrossfadeCueWraps()
    {
        const Cue a = makeCue("a.wav", 0.25);
        const Cue b = makeCue("b.wav", 0.25);
        QCOMPARE(nextCrossfadeCue(a.id, {a, b})->id, b.id);
        QCOMPARE(nextCrossfadeCue(b.id, {a, b})->id, a.id);
        QVERIFY(!nextCrossfadeCue(a.id, {a}));
        QVERIFY(!nextCrossfadeCue(makeRandomUuid(), {a, b}));
    }

    void fadePlayRampsOverItsLength()
    {
        const Cue cue = makeCue("long-half.wav", 21.0);
        useCues({cue});
        m_player->fadePlay(cue, 2.0);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        std::vector<float> out = run(3.0);
        QCOMPARE(out[0], 0.0f);
        QVERIFY(std::abs(out[48000] - 0.25f) < 1e-4f);
        QVERIFY(out[95999] < 0.5f);
        QVERIFY(std::all_of(out.begin() + 96000, out.end(), [](float s) { return s == 0.5f; }));

        // On the paused cue it fades in from where it stands.
        m_player->pause();
        QCOMPARE(m_player->currentTime(), 3.0);
        m_player->fadePlay(cue, 1.0);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(cue.id));
        out = run(1.5);
        QCOMPARE(out[0], 0.0f);
        QVERIFY(std::abs(out[24000] - 0.25f) < 1e-4f);
        QCOMPARE(out[48000], 0.5f);
        QCOMPARE(m_player->currentTime(), 4.5);
    }

    void fadeStopEndsAtTheTrimEndAndPauses()
    {
        const Cue trimmed = makeCue("long-half.wav", 21.0, 0, 3.0);
        useCues({trimmed});
        m_player->togglePlayback(trimmed);
        (void)run(1.0);
        m_player->fadeStop(5.0);  // only 2 s left before the trim end
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        std::vector<float> out = run(2.5);
        QCOMPARE(out[0], 0.5f);
        QVERIFY(std::abs(out[48000] - 0.25f) < 1e-4f);
        QVERIFY(out[95999] > 0.0f);
        QVERIFY(silentFrom(out, 96000));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QCOMPARE(m_player->currentTime(), 3.0);
        QCOMPARE(m_player->meterLevels(), MeterLevels::silent());
    }

    void fadeStopThenResumeAtFullLevel()
    {
        const Cue cue = makeCue("long-half.wav", 21.0);
        useCues({cue});
        m_player->togglePlayback(cue);
        (void)run(1.0);
        m_player->fadeStop(1.0);
        std::vector<float> out = run(1.5);
        QVERIFY(std::abs(out[24000] - 0.25f) < 1e-4f);
        QVERIFY(silentFrom(out, 48000));
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QCOMPARE(m_player->currentTime(), 2.0);
        m_player->resume();
        out = run(0.5);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.5f; }));
        QCOMPARE(m_player->currentTime(), 2.5);

        // With nothing left to fade it pauses at once.
        m_player->fadeStop(0.0);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
        QVERIFY(silentFrom(run(0.1), 0));
    }

    void crossfadeOfTwentySecondsOverlapsAndEnds()
    {
        const Cue half = makeCue("long-half.wav", 21.0);
        const Cue quarter = makeCue("long-quarter.wav", 21.0);
        useCues({half, quarter});
        m_player->togglePlayback(half);
        QVERIFY(m_player->canCrossfade());
        (void)run(0.5);
        m_player->crossfadeToNext(30.0);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(quarter.id));
        QCOMPARE(m_store->selectedCueID(), std::optional<QUuid>(quarter.id));
        QCOMPARE(m_player->duration(), 21.0);
        QCOMPARE(m_player->currentTime(), 0.0);
        QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        const std::vector<float> out = run(20.5);
        // Outgoing 0.5 → 0 and incoming 0 → 0.25 over exactly 20 s, then the incoming cue alone.
        QCOMPARE(out[0], 0.5f);
        QVERIFY(std::abs(out[480000] - 0.375f) < 1e-4f);
        QVERIFY(out[959999] > 0.25f);
        QVERIFY(std::all_of(out.begin() + 960000, out.end(), [](float s) { return s == 0.25f; }));
        QCOMPARE(m_player->currentTime(), 20.5);
        // From the last cue it goes round to the first.
        QVERIFY(m_player->canCrossfade());
    }

    void secondCrossfadeCutsTheFirstOutgoingCue()
    {
        const Cue a = makeCue("long-half.wav", 21.0);
        const Cue b = makeCue("long-quarter.wav", 21.0);
        const Cue c = makeCue("long-half.wav", 21.0);
        useCues({a, b, c});
        m_player->togglePlayback(a);
        m_player->crossfadeToNext(4.0);
        (void)run(1.0);
        m_player->crossfadeToNext(2.0);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(c.id));
        const std::vector<float> out = run(2.5);
        // a is gone at once; b is back at its full level and fades out while c fades in.
        QCOMPARE(out[0], 0.25f);
        QVERIFY(std::abs(out[48000] - 0.375f) < 1e-4f);
        QVERIFY(std::all_of(out.begin() + 96000, out.end(), [](float s) { return s == 0.5f; }));
    }

    void zeroLengthCrossfadeIsAHardCut()
    {
        const Cue a = makeCue("long-half.wav", 21.0);
        const Cue b = makeCue("long-quarter.wav", 21.0, 1.0, 5.0, 2.0);
        useCues({a, b});
        m_player->togglePlayback(a);
        (void)run(0.5);
        m_player->crossfadeToNext(0.0);
        QCOMPARE(m_player->duration(), 4.0);
        const std::vector<float> out = run(0.5);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.5f; }));  // 0.25 at gain 2
        QCOMPARE(m_player->currentTime(), 0.5);
    }

    // A hard cut mid-block on a device-like output: the outgoing cue sounds to the end of the block
    // that was playing, and from the next frame on the incoming cue from its very first frame of the
    // trim window at its full gain; nothing lost, nothing doubled.
    void hardCutLosesNoFrameOfTheIncomingCue()
    {
        const Cue outgoing = makeCue("left-half.wav", 2.0);
        const Cue incoming = makeCue("stairs.wav", 2.0, 0.5, 1.5, 2.0);
        useCues({outgoing, incoming});
        renderLikeADevice(outgoing);
        m_player->togglePlayback(outgoing);
        m_scheduler->advanceFrames(4800 + 240);
        m_player->crossfadeToNext(0.0);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(incoming.id));
        m_scheduler->advance(0.2);

        const std::vector<float> left = heard(0);
        const std::vector<float> right = heard(1);
        constexpr std::size_t cut = 5280;  // the first block after the command
        QVERIFY(std::all_of(left.begin(), left.begin() + cut, [](float s) { return s == 0.5f; }));
        QVERIFY(std::all_of(right.begin(), right.begin() + cut, [](float s) { return s == 0.0f; }));
        for (std::size_t k = 0; k < 4800; ++k) {
            QCOMPARE(left[cut + k], 2.0f * stair(24000 + std::int64_t(k)));
            QCOMPARE(right[cut + k], -2.0f * stair(24000 + std::int64_t(k)));
        }
    }

    void fadesReachSilenceBeforeTheyEnd_data()
    {
        QTest::addColumn<bool>("crossfade");
        QTest::addColumn<int>("phase");  // where in an output block the command is given
        QTest::newRow("fade-out on a block") << false << 0;
        QTest::newRow("fade-out mid-block") << false << 240;
        QTest::newRow("fade-out at a block's end") << false << 479;
        QTest::newRow("crossfade on a block") << true << 0;
        QTest::newRow("crossfade mid-block") << true << 240;
        QTest::newRow("crossfade at a block's end") << true << 479;
    }

    void fadesReachSilenceBeforeTheyEnd()
    {
        QFETCH(bool, crossfade);
        QFETCH(int, phase);
        const Cue outgoing = makeCue("left-half.wav", 2.0);
        const Cue incoming = makeCue("right-quarter.wav", 2.0);
        useCues({outgoing, incoming});
        renderLikeADevice(outgoing);
        m_player->togglePlayback(outgoing);
        m_scheduler->advanceFrames(4800 + phase);
        constexpr int kFade = 9700;  // not a whole number of blocks
        if (crossfade)
            m_player->crossfadeToNext(double(kFade) / kRate);
        else
            m_player->fadeStop(double(kFade) / kRate);
        m_scheduler->advance(0.4);

        // The ramp starts with the block after the command and runs its full length to silence:
        // the task that ends the transition never cuts it short.
        const std::vector<float> left = heard(0);
        const std::size_t rampStart = phase == 0 ? 4800 : 5280;
        QVERIFY(std::all_of(left.begin(), left.begin() + std::ptrdiff_t(rampStart), [](float s) { return s == 0.5f; }));
        const auto ramped = [](int k) { return 0.5f * float(1.0 + (0.0 - 1.0) * (double(k) / kFade)); };
        for (int k : {1, kFade / 2, kFade - 1})
            QCOMPARE(left[rampStart + std::size_t(k)], ramped(k));
        QVERIFY(silentFrom(left, rampStart + kFade));
        if (crossfade) {
            const std::vector<float> right = heard(1);
            QCOMPARE(right[rampStart + kFade], 0.25f);
            QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(incoming.id));
            QCOMPARE(m_player->playbackStatus(), PlaybackStatus::playing);
        } else {
            QCOMPARE(m_player->playbackStatus(), PlaybackStatus::paused);
            QCOMPARE(m_player->meterLevels(), MeterLevels::silent());
        }
    }

    void crossfadeNeedsANextCue()
    {
        const Cue only = makeCue("long-half.wav", 21.0);
        useCues({only});
        m_player->togglePlayback(only);
        QVERIFY(!m_player->canCrossfade());
        m_player->crossfadeToNext(2.0);
        QCOMPARE(m_player->currentCueID(), std::optional<QUuid>(only.id));
        QCOMPARE(m_player->errorTitle(), std::nullopt);
        const std::vector<float> out = run(0.2);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.5f; }));
    }

    // Gains and meters.

    void gainsShapeTheSoundAndTheMeters()
    {
        const Cue cue = makeCue("minus10-mono.wav", 1.0, 0, std::nullopt, 2.0);
        const Cue other = makeCue("a.wav", 0.25);
        useCues({cue, other}, 0.5);
        m_player->togglePlayback(cue);
        std::vector<float> out = run(0.15);
        QCOMPARE(out[100], 0.31622776f);  // 2.0 × 0.5
        const MeterLevels levels = m_player->meterLevels();
        QVERIFY(std::abs(levels.leftPre - -3.9794f) < 0.01f);
        QVERIFY(std::abs(levels.leftPost - -10.0f) < 0.01f);
        QCOMPARE(levels.rightPre, levels.leftPre);  // a mono file shows on both sides
        QCOMPARE(levels.rightPost, levels.leftPost);

        m_player->updateMasterGain(0.25);
        out = run(0.01);
        QCOMPARE(out[0], 0.31622776f * 0.5f);
        m_player->updateCueGain(other.id, 0.0, 1.0);  // not loaded: nothing changes
        QCOMPARE(run(0.01)[0], 0.31622776f * 0.5f);

        // After an edit in the store the player follows at once, through the session.
        m_store->updateCue(cue.id, std::nullopt, [](Cue& edited) { edited.volume = 0.0; });
        out = run(0.2);
        QVERIFY(silentFrom(out, 0));
        QCOMPARE(m_player->meterLevels().leftPre, MeterLevels::silence);
        QCOMPARE(m_player->meterLevels().leftPost, MeterLevels::silence);
    }

    void metersPublishSteadyLevelsOnce()
    {
        const Cue cue = makeCue("meter-steps.wav", 1.0);
        useCues({cue});
        QSignalSpy changes(m_player.get(), &AudioPlaybackController::meterLevelsChanged);
        m_player->togglePlayback(cue);
        (void)run(0.1);
        QCOMPARE(changes.count(), 1);
        const float first = m_player->meterLevels().leftPre;
        QVERIFY(std::abs(first - -20.0f) < 0.01f);
        (void)run(0.1);  // −20.4: less than half a decibel away
        QCOMPARE(changes.count(), 1);
        QCOMPARE(m_player->meterLevels().leftPre, first);
        (void)run(0.1);  // −20.6
        QCOMPARE(changes.count(), 2);
        QVERIFY(std::abs(m_player->meterLevels().leftPre - -20.6f) < 0.01f);

        // Hidden meters keep what they showed.
        m_player->setMeterUpdatesEnabled(false);
        (void)run(0.3);
        QCOMPARE(changes.count(), 2);
        m_player->pause();
        QCOMPARE(m_player->meterLevels(), MeterLevels::silent());
    }

    void metersFloorAtMinus80_data()
    {
        QTest::addColumn<double>("signalDb");
        QTest::addColumn<double>("cueGain");
        QTest::addColumn<double>("masterGain");
        QTest::addColumn<float>("pre");
        QTest::addColumn<float>("post");
        QTest::newRow("just above the floor, too close to publish") << -79.8 << 1.0 << 1.0 << -80.0f << -80.0f;
        QTest::newRow("half a decibel above the floor") << -79.4 << 1.0 << 1.0 << -79.4f << -79.4f;
        QTest::newRow("below the floor") << -86.0 << 1.0 << 1.0 << -80.0f << -80.0f;
        QTest::newRow("below the floor whatever the gain") << -85.0 << 10.0 << 1.0 << -80.0f << -80.0f;
        QTest::newRow("cue gain takes it below") << -60.0 << 0.001 << 1.0 << -80.0f << -80.0f;
        QTest::newRow("master takes it below") << -70.0 << 1.0 << 0.1 << -70.0f << -80.0f;
    }

    void metersFloorAtMinus80()
    {
        QFETCH(double, signalDb);
        QFETCH(double, cueGain);
        QFETCH(double, masterGain);
        QFETCH(float, pre);
        QFETCH(float, post);
        const QString fileName = QStringLiteral("level%1.wav").arg(signalDb);
        const float level = float(std::pow(10.0, signalDb / 20.0));
        QVERIFY(fixtures::writeFloatWave(audioPath(fileName), kRate, 2, kRate / 2,
                                         [level](std::int64_t, int) { return level; }));
        const Cue cue = makeCue(fileName, 0.5, 0, std::nullopt, cueGain);
        useCues({cue}, masterGain);
        m_player->togglePlayback(cue);
        (void)run(0.25);
        const MeterLevels levels = m_player->meterLevels();
        QVERIFY2(std::abs(levels.leftPre - pre) < 0.01f, qPrintable(QString::number(levels.leftPre)));
        QVERIFY2(std::abs(levels.leftPost - post) < 0.01f, qPrintable(QString::number(levels.leftPost)));
        QCOMPARE(levels.rightPre, levels.leftPre);
        QCOMPARE(levels.rightPost, levels.leftPost);
    }

    // Output devices.


    // A picked device that goes missing for a moment gets the show back when it returns: the
    // sound stays bound to it meanwhile (the engine plays it on the default device and says so),
    // the panel shows the fallback, and a refresh that lists it again brings the choice back.
    void aPickedDeviceThatReturnsGetsTheShowBack()
    {
        m_devices->devices = {{1, "laptop", "Laptop"}, {2, "usb", "USB"}};
        m_devices->defaultUid = "laptop";
        m_player->refreshOutputDevices();
        m_player->selectOutputDevice("usb");
        QTRY_VERIFY(!m_player->isSelectingOutputDevice());
        const Cue cue = makeCue("long-half.wav", 21.0);
        const Cue other = makeCue("long-quarter.wav", 21.0);
        useCues({cue, other});
        m_player->togglePlayback(cue);
        QCOMPARE(run(0.1, "usb")[100], 0.5f);

        QSignalSpy selections(m_player.get(), &AudioPlaybackController::selectedOutputDeviceUIDChanged);
        m_devices->devices = {{1, "laptop", "Laptop"}};
        m_devices->defaultUid = "laptop";  // as the server moves its default away from a lost device
        m_player->refreshOutputDevices();
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("laptop"));
        // Still bound to the missing device, the sounding cue and the next one alike.
        QCOMPARE(run(0.1, "usb")[100], 0.5f);
        m_player->togglePlayback(other);
        QCOMPARE(run(0.1, "usb")[100], 0.25f);
        QVERIFY(m_backend->stream("laptop") == nullptr || silentFrom(run(0.1, "laptop"), 0));

        m_devices->devices = {{1, "laptop", "Laptop"}, {3, "usb", "USB"}};
        m_devices->defaultUid = "laptop";
        m_player->refreshOutputDevices();
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("usb"));
        // Made the system default again on the pick's worker.
        QTRY_COMPARE(m_devices->defaultUid, std::optional<QString>("usb"));
        QCOMPARE(selections.count(), 2);
        QCOMPARE(run(0.1, "usb")[100], 0.25f);

        // A pick of another device ends it: the old one is not returned to.
        m_player->selectOutputDevice("laptop");
        QTRY_VERIFY(!m_player->isSelectingOutputDevice());
        m_devices->devices = {{1, "laptop", "Laptop"}};
        m_player->refreshOutputDevices();
        m_devices->devices = {{1, "laptop", "Laptop"}, {3, "usb", "USB"}};
        m_player->refreshOutputDevices();
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("laptop"));
    }

    void devicesAreChosenAndFollowedByTheSoundingCue()
    {
        m_devices->devices = {{1, "dev-a", "A"}, {2, "dev-b", "B"}};
        m_devices->defaultUid = "dev-b";
        m_player->refreshOutputDevices();
        QCOMPARE(m_player->outputDevices().size(), 2);
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("dev-b"));

        const Cue cue = makeCue("long-half.wav", 21.0);
        useCues({cue});
        m_player->togglePlayback(cue);
        QCOMPARE(run(0.1, "dev-b")[100], 0.5f);

        // The server is asked on a worker thread; the choice follows on the main thread.
        QSignalSpy picked(m_player.get(), &AudioPlaybackController::outputDeviceSelectionFinished);
        m_player->selectOutputDevice("dev-a");
        QVERIFY(m_player->isSelectingOutputDevice());
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("dev-b"));
        QVERIFY(picked.wait(5000));
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("dev-a"));
        QCOMPARE(m_devices->defaultUid, std::optional<QString>("dev-a"));
        (void)run(0.1, "dev-a");  // the move takes a moment
        QCOMPARE(run(0.1, "dev-a")[100], 0.5f);

        m_player->selectOutputDevice("dev-z");
        QCOMPARE(picked.size(), 2);
        QCOMPARE(m_player->errorTitle(), std::optional<QString>(QStringLiteral("出力先が見つかりません")));
        QCOMPARE(m_player->errorMessage(),
                 std::optional<QString>(QStringLiteral("機器を接続し直して、再読み込みしてください。")));
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("dev-a"));

        m_devices->setStatus = -1;
        m_player->selectOutputDevice("dev-b");
        QVERIFY(picked.wait(5000));
        QCOMPARE(m_player->errorTitle(), std::optional<QString>(QStringLiteral("出力先を変更できません")));
        QCOMPARE(m_player->errorMessage(), std::optional<QString>(QStringLiteral("機器の接続状態を確認してください。")));
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("dev-a"));

        // The chosen device unplugged: the system default takes over, or the first device.
        m_devices->devices = {{3, "dev-b", "B"}, {4, "dev-c", "C"}};
        m_devices->defaultUid.reset();
        m_player->refreshOutputDevices();
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("dev-b"));
        // A reset keeps the list and the selection.
        const QList<AudioOutputDevice> listed = m_player->outputDevices();
        QCOMPARE(listed.size(), qsizetype(2));
        m_player->reset();
        QCOMPARE(m_player->selectedOutputDeviceUID(), QStringLiteral("dev-b"));
        QCOMPARE(m_player->outputDevices(), listed);
        // No devices at all: an empty list and no selection.
        m_devices->devices.clear();
        m_player->refreshOutputDevices();
        QCOMPARE(m_player->selectedOutputDeviceUID(), QString());
        QVERIFY(m_player->outputDevices().isEmpty());
    }
};

QTEST_GUILESS_MAIN(AudioPlaybackControllerTest)
#include "tst_audio_playback_controller.moc"
