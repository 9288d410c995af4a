// The engine and its player objects rendered offline: what must be exact (frames, seeks, ramps,
// the end of the file, meters, channel handling) checked sample by sample on real files decoded by
// FFmpeg. Signals name their source frame (a staircase) wherever a test must prove which frame
// reached the output.
#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "AudioFixtures.h"
#include "DecodingWarmUp.h"
#include "NullBackend.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "SampleRing.h"
#include "VoiceDecoder.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <numbers>

using namespace quorvel;
using namespace quorvel::audio;

namespace {

constexpr int kRate = 48000;
constexpr float kStep = 1.0f / 1048576.0f;  // staircase: frame n is n / 2^20 on the left, its negative on the right

float stair(std::int64_t frame)
{
    return float(frame) * kStep;
}

std::vector<float> pull(OfflineOutputStream* stream, int frames)
{
    if (!stream || !stream->renderFrames(frames))
        return {};
    return stream->takeRenderedSamples();
}

bool allZero(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min(to, samples.size());
    return std::all_of(samples.begin() + std::ptrdiff_t(from), samples.begin() + std::ptrdiff_t(to),
                       [](float sample) { return sample == 0.0f; });
}

} // namespace

class AudioEngineTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_stairs;      // 4 s stereo staircase at 48 kHz
    QString m_stairsMono;  // 1 s mono staircase at 48 kHz
    QString m_half;        // 2 s stereo DC at 0.5
    QString m_quarter;     // 2 s stereo DC at 0.25
    QString m_short;       // 0.25 s stereo staircase
    QString m_surround;    // 5.1 constants
    QString m_resampled;   // 1 s stereo DC at 0.5, 44.1 kHz

    std::unique_ptr<OfflineBackend> m_backend;
    std::unique_ptr<AudioEngine> m_engine;

    std::unique_ptr<AudioFilePlayer> open(const QString& path)
    {
        auto created = AudioFilePlayer::create(*m_engine, path);
        if (!created) {
            qWarning("%s", qPrintable(created.error().description()));
            return nullptr;
        }
        return std::move(created.value());
    }

    OfflineOutputStream* stream(const std::optional<std::string>& uid = std::nullopt)
    {
        return m_backend->stream(uid);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        auto path = [this](const char* name) { return m_dir.filePath(QString::fromLatin1(name)); };
        m_stairs = path("stairs.wav");
        m_stairsMono = path("stairs-mono.wav");
        m_half = path("half.wav");
        m_quarter = path("quarter.wav");
        m_short = path("short.wav");
        m_surround = path("surround.wav");
        m_resampled = path("resampled.wav");
        auto staircaseSignal = [](std::int64_t n, int c) { return c == 0 ? stair(n) : -stair(n); };
        QVERIFY(fixtures::writeFloatWave(m_stairs, kRate, 2, 4 * kRate, staircaseSignal));
        QVERIFY(fixtures::writeFloatWave(m_stairsMono, kRate, 1, kRate, staircaseSignal));
        QVERIFY(fixtures::writeFloatWave(m_short, kRate, 2, kRate / 4, staircaseSignal));
        QVERIFY(fixtures::writeFloatWave(m_half, kRate, 2, 2 * kRate, [](std::int64_t, int) { return 0.5f; }));
        QVERIFY(fixtures::writeFloatWave(m_quarter, kRate, 2, 2 * kRate, [](std::int64_t, int) { return 0.25f; }));
        QVERIFY(fixtures::writeFloatWave(m_resampled, 44100, 2, 44100, [](std::int64_t, int) { return 0.5f; }));
        // FL, FR, FC, LFE, BL, BR
        QVERIFY(fixtures::writeFloatWave(m_surround, kRate, 6, kRate / 2, [](std::int64_t, int c) {
            constexpr float levels[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.05f, 0.06f};
            return levels[c];
        }));
    }

    void init()
    {
        m_backend = std::make_unique<OfflineBackend>();
        m_engine = std::make_unique<AudioEngine>(*m_backend, kRate, 480);
    }

    void cleanup()
    {
        m_engine.reset();
        m_backend.reset();
    }

    void playsEveryFrameOnceInOrder()
    {
        auto player = open(m_stairs);
        QVERIFY(player);
        QCOMPARE(player->duration(), 4.0);
        QCOMPARE(player->numberOfChannels(), 2);
        QVERIFY(player->prepareToPlay());
        QVERIFY(!player->isPlaying());
        QVERIFY(player->play());
        QVERIFY(player->isPlaying());
        const std::vector<float> out = pull(stream(), 3000);
        QCOMPARE(out.size(), std::size_t(6000));
        for (int n = 0; n < 3000; ++n) {
            QCOMPARE(out[2 * n], stair(n));
            QCOMPARE(out[2 * n + 1], -stair(n));
        }
        QCOMPARE(player->currentTime(), 3000.0 / kRate);
    }

    // The voice the engine makes ahead when the output opens goes to one player only; the next
    // player gets a voice of its own.
    void playersAfterTheOutputOpenedEachHaveTheirOwnVoice()
    {
        QVERIFY(m_engine->openOutput(std::nullopt));
        auto half = open(m_half);
        auto quarter = open(m_quarter);
        QVERIFY(half && quarter);
        QVERIFY(half->play());
        QVERIFY(quarter->play());
        const std::vector<float> out = pull(stream(), 1000);
        QCOMPARE(out.size(), std::size_t(2000));
        for (float sample : out)
            QCOMPARE(sample, 0.75f);
        quarter->pause();
        const std::vector<float> after = pull(stream(), 100);
        for (float sample : after)
            QCOMPARE(sample, 0.5f);
    }

    // The generated files open and decode (a broken one would leave the first cue to pay for the
    // warm-up), and nothing of them is left behind.
    void decodingWarmUpDecodesAndCleansUp()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(DecodingWarmUp::run(folder.path(), kRate));
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void seeksBeforePlayAreSampleAccurate_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("firstFrame");
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("one frame") << 1.0 / kRate << 1;
        QTest::newRow("1.5 s") << 1.5 << 72000;
        QTest::newRow("odd frame") << 12345.0 / kRate << 12345;
        QTest::newRow("before the start") << -3.0 << 0;
    }

    void seeksBeforePlayAreSampleAccurate()
    {
        QFETCH(double, seconds);
        QFETCH(int, firstFrame);
        auto player = open(m_stairs);
        QVERIFY(player);
        player->setCurrentTime(seconds);
        QCOMPARE(player->currentTime(), firstFrame / double(kRate));
        QVERIFY(player->play());
        const std::vector<float> out = pull(stream(), 1000);
        for (int n : {0, 1, 479, 480, 999})
            QCOMPARE(out[2 * n], stair(firstFrame + n));
        QCOMPARE(player->currentTime(), (firstFrame + 1000) / double(kRate));
    }

    void seekDuringPlaybackNeverPlaysOldSound()
    {
        auto player = open(m_stairs);
        QVERIFY(player);
        QVERIFY(player->play());
        (void)pull(stream(), 1000);
        player->setCurrentTime(2.0);
        QCOMPARE(player->currentTime(), 2.0);
        std::vector<float> out = pull(stream(), 960);
        for (int n = 0; n < 960; ++n)
            QCOMPARE(out[2 * n], stair(96000 + n));
        QCOMPARE(player->currentTime(), 2.0 + 960.0 / kRate);

        // Backwards, twice before the output renders: only the last position sounds.
        player->setCurrentTime(3.5);
        player->setCurrentTime(0.5);
        out = pull(stream(), 480);
        QCOMPARE(out[0], stair(24000));
        QCOMPARE(out[2 * 479], stair(24479));
    }

    void aJumpDecodesBesideTheOldSoundStillQueued()
    {
        // A playing voice that jumps must have its new position's first frames decoded while its
        // ring still holds the old sound the renderer has not let go of: then the jump can be
        // written over the queued sound whole. Nothing reads the ring here.
        auto reader = AudioFileReader::open(m_stairs);
        QVERIFY(reader);
        SampleRing ring(kRate);
        VoiceDecoder decoder(std::move(reader.value()), ring, kRate);
        QVERIFY(decoder.start(1, 0));
        QVERIFY(decoder.waitUntilReady(1, std::uint64_t(kRate / 2), std::chrono::seconds(5)));
        QTest::qWait(100);  // as full as the decoder makes it
        QVERIFY(ring.fill(1).frames > std::uint64_t(kRate / 2));
        QVERIFY(ring.freeFrames() >= 4096);
        decoder.seek(2, 2 * kRate);
        QVERIFY(decoder.waitUntilReady(2, 4096, std::chrono::seconds(5)));
        const SampleRing::Region region = ring.peek(2);
        QVERIFY(region.frames > 0);
        QCOMPARE(region.data[0], stair(2 * kRate));
    }

    void rampsArriveExactly_data()
    {
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("startFrame");  // frames rendered before the ramp is set
        QTest::addColumn<int>("rampFrames");
        QTest::newRow("fade in 0.1 s") << 0.0f << 1.0f << 0.1 << 0 << 4800;
        QTest::newRow("fade out mid-block") << 1.0f << 0.0f << 0.25 << 1234 << 12000;
        QTest::newRow("rounded length") << 0.2f << 0.9f << 0.0100104 << 480 << 480;
        QTest::newRow("above unity") << 1.0f << 2.5f << 0.05 << 960 << 2400;
    }

    void rampsArriveExactly()
    {
        QFETCH(float, from);
        QFETCH(float, to);
        QFETCH(double, seconds);
        QFETCH(int, startFrame);
        QFETCH(int, rampFrames);
        auto player = open(m_half);
        QVERIFY(player);
        player->setVolume(from);
        QVERIFY(player->play());
        const std::vector<float> before = pull(stream(), startFrame);
        QVERIFY(std::all_of(before.begin(), before.end(), [&](float sample) { return sample == 0.5f * from; }));
        player->setVolume(to, seconds);
        QCOMPARE(player->volume(), to);
        const std::vector<float> out = pull(stream(), rampFrames + 500);
        auto expected = [&](int k) {
            return 0.5f * float(double(from) + (double(to) - double(from)) * (double(k) / rampFrames));
        };
        for (int k : {0, 1, rampFrames / 3, rampFrames / 2, rampFrames - 1}) {
            QCOMPARE(out[2 * std::size_t(k)], expected(k));
            QCOMPARE(out[2 * std::size_t(k) + 1], expected(k));
        }
        QVERIFY(out[2 * std::size_t(rampFrames - 1)] != 0.5f * to);
        for (int k = rampFrames; k < rampFrames + 500; ++k)
            QCOMPARE(out[2 * std::size_t(k)], 0.5f * to);  // no clipping above full scale either
    }

    void immediateVolumeEndsARamp()
    {
        auto player = open(m_half);
        QVERIFY(player);
        player->setVolume(0.0f);
        player->setVolume(1.0f, 1.0);
        QVERIFY(player->play());
        (void)pull(stream(), 1000);
        player->setVolume(0.25f);
        const std::vector<float> out = pull(stream(), 48000);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float sample) { return sample == 0.125f; }));
    }

    void crossfadeRampsRunInTheSameFrames()
    {
        auto outgoing = open(m_half);
        auto incoming = open(m_quarter);
        QVERIFY(outgoing && incoming);
        QVERIFY(outgoing->play());
        (void)pull(stream(), 700);
        incoming->setVolume(0.0f);
        QVERIFY(incoming->play());
        outgoing->setVolume(0.0f, 0.1);
        incoming->setVolume(1.0f, 0.1);
        const std::vector<float> out = pull(stream(), 5000);
        for (int k : {0, 100, 2400, 4799}) {
            const double progress = k / 4800.0;
            const float expected = 0.5f * float(1.0 - progress) + 0.25f * float(progress);
            QCOMPARE(out[2 * std::size_t(k)], expected);
        }
        QCOMPARE(out[2 * 4800], 0.25f);
    }

    // Commands sent inside a batch reach the output together: a block rendered while the batch is
    // open hears none of them, the next one all of them from its first frame.
    void batchedCommandsTakeEffectInOneBlock()
    {
        auto outgoing = open(m_half);
        auto incoming = open(m_stairs);
        QVERIFY(outgoing && incoming);
        QVERIFY(outgoing->play());
        (void)pull(stream(), 480);
        {
            const AudioEngine::CommandBatch batch(*m_engine);
            incoming->setVolume(0.0f);
            QVERIFY(incoming->play());
            const std::vector<float> meanwhile = pull(stream(), 480);
            QVERIFY(std::all_of(meanwhile.begin(), meanwhile.end(), [](float s) { return s == 0.5f; }));
            outgoing->pause();
            incoming->setVolume(2.0f);
        }
        const std::vector<float> out = pull(stream(), 480);
        for (std::size_t k = 0; k < 480; ++k)
            QCOMPARE(out[2 * k], 2.0f * stair(std::int64_t(k)));
    }

    void armedEndCutsOnItsFrame_data()
    {
        QTest::addColumn<int>("startFrame");  // the position the player starts from
        QTest::addColumn<int>("armAfter");    // frames played before the end is armed
        QTest::addColumn<int>("endFrame");    // file frame from which the sound is silent
        QTest::addColumn<int>("fadeFrames");
        QTest::newRow("5 ms fade ending mid-block") << 0 << 480 << 12345 << 240;
        QTest::newRow("from a seek position") << 24000 << 100 << 29000 << 240;
        QTest::newRow("hard cut") << 0 << 0 << 7000 << 0;
        QTest::newRow("end already played") << 0 << 2000 << 1000 << 240;
    }

    void armedEndCutsOnItsFrame()
    {
        QFETCH(int, startFrame);
        QFETCH(int, armAfter);
        QFETCH(int, endFrame);
        QFETCH(int, fadeFrames);
        auto player = open(m_stairs);
        QVERIFY(player);
        player->setCurrentTime(double(startFrame) / kRate);
        QVERIFY(player->play());
        if (armAfter > 0)
            (void)pull(stream(), armAfter);
        const double end = double(endFrame) / kRate;
        player->armEnd(end, double(fadeFrames) / kRate);
        QCOMPARE(player->hasPlayedTo(end), startFrame + armAfter >= endFrame);

        const int frames = std::max(endFrame - startFrame - armAfter, 0) + 1000;
        const std::vector<float> out = pull(stream(), frames);
        for (int k = 0; k < frames; ++k) {
            const std::int64_t fileFrame = startFrame + armAfter + k;
            const std::int64_t left = endFrame - fileFrame;
            // The frame fadeFrames before the end still has the full gain; the end frame has none.
            const double factor = left <= 0 ? 0.0 : left >= fadeFrames ? 1.0 : double(left) / fadeFrames;
            QCOMPARE(out[2 * std::size_t(k)], stair(fileFrame) * float(factor));
        }
        QVERIFY(player->hasPlayedTo(end));
        // The player runs on silently past the end.
        QVERIFY(player->isPlaying());
        QCOMPARE(player->currentTime(), double(startFrame + armAfter + frames) / kRate);
    }

    void armedEndHoldsAgainstTheVolumeAndSeeksUntilArmedAgain()
    {
        auto player = open(m_half);
        QVERIFY(player);
        QVERIFY(player->play());
        (void)pull(stream(), 480);
        player->armEnd(0.1, 0.005);
        QVERIFY(allZero(pull(stream(), 6000), 2 * (4800 - 480)));
        // Neither a volume set at once nor a ramp brings the sound back.
        player->setVolume(1.0f);
        QVERIFY(allZero(pull(stream(), 480)));
        player->setVolume(2.0f, 0.002);
        QVERIFY(allZero(pull(stream(), 480)));

        // Nor does a seek: an ended sound is not heard again until it is armed anew (or started
        // afresh), and then from where the seek put it.
        player->setVolume(1.0f);
        player->setCurrentTime(0.5);
        QVERIFY(allZero(pull(stream(), 960)));
        player->armEnd(2.0, 0.0);
        std::vector<float> out = pull(stream(), 6000 - 960);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float sample) { return sample == 0.5f; }));

        // The later of two arms is the one that counts.
        player->armEnd(0.75, 0.0);
        player->armEnd(0.7, 0.0);
        QVERIFY(!player->hasPlayedTo(0.7));
        out = pull(stream(), 4800);
        QVERIFY(std::all_of(out.begin(), out.begin() + 2 * 3600, [](float sample) { return sample == 0.5f; }));
        QVERIFY(allZero(out, 2 * 3600));
        QVERIFY(player->hasPlayedTo(0.7));
        QVERIFY(!player->hasPlayedTo(0.8));
    }

    void volumeSettlesOnceItsRampHasRun()
    {
        auto player = open(m_half);
        QVERIFY(player);
        QVERIFY(player->isVolumeSettled());
        player->setVolume(0.0f, 0.1);
        QVERIFY(!player->isVolumeSettled());
        QVERIFY(player->play());
        (void)pull(stream(), 4799);
        QVERIFY(!player->isVolumeSettled());
        (void)pull(stream(), 1);
        QVERIFY(player->isVolumeSettled());

        // A paused player's ramp waits for the next start.
        player->pause();
        player->setVolume(1.0f, 0.01);
        (void)pull(stream(), 960);
        QVERIFY(!player->isVolumeSettled());
        QVERIFY(player->play());
        (void)pull(stream(), 480);
        QVERIFY(player->isVolumeSettled());

        // A volume set at once has arrived with the next block.
        player->setVolume(0.5f);
        QVERIFY(!player->isVolumeSettled());
        (void)pull(stream(), 1);
        QVERIFY(player->isVolumeSettled());
    }

    void endOfFileIsSignalledOnceOnTheMainThread()
    {
        auto player = open(m_short);
        QVERIFY(player);
        QSignalSpy finished(player.get(), &AudioFilePlayer::finishedPlaying);
        QVERIFY(player->play());
        const std::vector<float> out = pull(stream(), 12480);
        QCOMPARE(out[2 * 11999], stair(11999));
        QVERIFY(allZero(out, 2 * 12000));
        QTRY_COMPARE(finished.count(), 1);  // through the engine's own timer
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!player->isPlaying());
        QCOMPARE(player->currentTime(), player->duration());
        QVERIFY(!player->play());  // nothing left to play
        (void)pull(stream(), 960);
        m_engine->poll();
        QCOMPARE(finished.count(), 1);

        // From the start again it plays and ends once more (a block past its end, by when the
        // decoder has surely marked it).
        player->setCurrentTime(0.2);
        QVERIFY(player->play());
        (void)pull(stream(), 2400 + 480);
        m_engine->poll();
        QCOMPARE(finished.count(), 2);
    }

    void pauseStopAndSeekDoNotSignalTheEnd()
    {
        auto player = open(m_short);
        QVERIFY(player);
        QSignalSpy finished(player.get(), &AudioFilePlayer::finishedPlaying);
        QVERIFY(player->play());
        (void)pull(stream(), 6000);
        player->pause();
        QVERIFY(!player->isPlaying());
        QVERIFY(allZero(pull(stream(), 12000)));
        QCOMPARE(player->currentTime(), 6000.0 / kRate);
        m_engine->poll();

        QVERIFY(player->play());  // resumes where it paused
        const std::vector<float> resumed = pull(stream(), 480);
        QCOMPARE(resumed[0], stair(6000));
        player->setCurrentTime(0.0);  // a seek just before the end would have come
        (void)pull(stream(), 5000);
        m_engine->poll();
        player->stop();
        QVERIFY(!player->isPlaying());
        QCOMPARE(player->currentTime(), 5000.0 / kRate);
        (void)pull(stream(), 12000);
        m_engine->poll();
        QCOMPARE(finished.count(), 0);

        // After stop the player starts again from where it stopped.
        QVERIFY(player->play());
        const std::vector<float> restarted = pull(stream(), 480);
        QCOMPARE(restarted[0], stair(5000));
    }

    void metersReadTheSignalBeforeTheVolume_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("rightDb");
        QTest::newRow("mono") << 1 << -10.0;
        QTest::newRow("stereo") << 2 << -20.0;
    }

    void metersReadTheSignalBeforeTheVolume()
    {
        QFETCH(int, channels);
        QFETCH(double, rightDb);
        // A 1 kHz sine at −10 dBFS (the right channel of the stereo file at −20 dBFS).
        const QString path = m_dir.filePath(QStringLiteral("sine-%1.wav").arg(channels));
        QVERIFY(fixtures::writeFloatWave(path, kRate, channels, kRate, [](std::int64_t n, int c) {
            const double amplitude = std::pow(10.0, (c == 0 ? -10.0 : -20.0) / 20.0);
            return float(amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * double(n) / kRate));
        }));
        auto player = open(path);
        QVERIFY(player);
        QCOMPARE(player->numberOfChannels(), channels);
        player->updateMeters();
        QCOMPARE(player->peakPowerForChannel(0), AudioFilePlayer::silentPower);
        player->setVolume(0.1f);
        QVERIFY(player->play());
        (void)pull(stream(), 4800);
        player->updateMeters();
        QVERIFY2(std::abs(player->peakPowerForChannel(0) - -10.0f) <= 0.1f,
                 qPrintable(QString::number(player->peakPowerForChannel(0))));
        QVERIFY2(std::abs(player->peakPowerForChannel(1) - rightDb) <= 0.1,
                 qPrintable(QString::number(player->peakPowerForChannel(1))));
        QCOMPARE(player->peakPowerForChannel(2), AudioFilePlayer::silentPower);
        // Nothing rendered since: silence.
        player->pause();
        (void)pull(stream(), 480);
        player->updateMeters();
        QCOMPARE(player->peakPowerForChannel(0), AudioFilePlayer::silentPower);
        QCOMPARE(player->peakPowerForChannel(1), AudioFilePlayer::silentPower);
    }

    void monoIsHeardOnBothSides()
    {
        auto player = open(m_stairsMono);
        QVERIFY(player);
        QCOMPARE(player->numberOfChannels(), 1);
        player->setCurrentTime(0.5);
        QVERIFY(player->play());
        const std::vector<float> out = pull(stream(), 480);
        for (int n : {0, 240, 479}) {
            QCOMPARE(out[2 * n], stair(24000 + n));
            QCOMPARE(out[2 * n + 1], stair(24000 + n));
        }
    }

    void moreChannelsFoldToTwo()
    {
        auto player = open(m_surround);
        QVERIFY(player);
        QCOMPARE(player->numberOfChannels(), 6);
        QVERIFY(player->play());
        const std::vector<float> out = pull(stream(), 480);
        // Centre and surrounds at −3 dB into their side, the LFE left out.
        const double minus3 = std::sqrt(0.5);
        const double left = 0.1 + minus3 * 0.3 + minus3 * 0.05;
        const double right = 0.2 + minus3 * 0.3 + minus3 * 0.06;
        QVERIFY2(std::abs(out[200] - left) < 1e-5, qPrintable(QString::number(out[200])));
        QVERIFY2(std::abs(out[201] - right) < 1e-5, qPrintable(QString::number(out[201])));
    }

    void resampledFileKeepsItsLengthAndEnds()
    {
        auto player = open(m_resampled);
        QVERIFY(player);
        QCOMPARE(player->duration(), 1.0);
        QSignalSpy finished(player.get(), &AudioFilePlayer::finishedPlaying);
        player->setVolume(2.0f);
        QVERIFY(player->play());
        const std::vector<float> out = pull(stream(), 60000);
        qint64 sounding = 0;
        for (std::size_t n = 0; n < out.size() / 2; ++n)
            if (std::abs(out[2 * n]) > 1e-3f)
                sounding = qint64(n) + 1;
        QVERIFY2(std::abs(sounding - kRate) <= 2, qPrintable(QString::number(sounding)));
        QVERIFY(std::abs(out[2 * 24000] - 1.0f) < 1e-3f);
        m_engine->poll();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(player->currentTime(), 1.0);
    }

    void changingTheDeviceMovesTheSoundWithoutLosingFrames()
    {
        auto player = open(m_stairs);
        QVERIFY(player);
        QVERIFY(player->setCurrentDevice(QStringLiteral("stage")));
        QVERIFY(player->play());
        QVERIFY(stream("stage"));
        (void)pull(stream("stage"), 1000);
        QVERIFY(player->setCurrentDevice(QStringLiteral("booth")));
        QCOMPARE(player->currentDevice(), std::optional<QString>(QStringLiteral("booth")));
        QVERIFY(allZero(pull(stream("stage"), 480)));  // let go at the next block
        m_engine->poll();
        QVERIFY(player->isPlaying());
        const std::vector<float> out = pull(stream("booth"), 480);
        QCOMPARE(out[0], stair(1000));
        QCOMPARE(out[2 * 479], stair(1479));
        QVERIFY(allZero(pull(stream("stage"), 480)));

        // Back to the default device: booth lets go at its next block.
        QVERIFY(player->setCurrentDevice(std::nullopt));
        QVERIFY(allZero(pull(stream("booth"), 480)));
        m_engine->poll();
        QCOMPARE(pull(stream(), 480)[0], stair(1480));
    }

    void aLostDeviceStopsThePlayerWithoutTheEndSignal()
    {
        auto player = open(m_stairs);
        QVERIFY(player);
        QSignalSpy finished(player.get(), &AudioFilePlayer::finishedPlaying);
        QVERIFY(player->play());
        (void)pull(stream(), 480);
        stream()->markFailed();
        m_engine->poll();
        QVERIFY(!player->isPlaying());
        QCOMPARE(finished.count(), 0);
        // Playing again opens a new stream to the device.
        QVERIFY(player->play());
        QCOMPARE(pull(stream(), 480)[0], stair(480));
    }

    void playsToTheEndThroughRealTimeOutputs()
    {
        // Render threads of their own, racing the decoders and the main thread.
        NullBackend backend;
        AudioEngine engine(backend, kRate, 480);
        auto created = AudioFilePlayer::create(engine, m_short);
        QVERIFY(created);
        AudioFilePlayer& player = *created.value();
        QSignalSpy finished(&player, &AudioFilePlayer::finishedPlaying);
        QVERIFY(player.prepareToPlay());
        QVERIFY(player.play());
        QTRY_VERIFY(player.currentTime() > 0.05);
        QVERIFY(player.setCurrentDevice(QStringLiteral("booth")));
        player.setCurrentTime(0.1);
        QVERIFY(player.currentTime() >= 0.1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.currentTime(), player.duration());
    }

    void playFailsWhenItCannotStart()
    {
        m_backend->setDeviceUnavailable("gone");
        auto player = open(m_stairs);
        QVERIFY(player);
        QVERIFY(player->setCurrentDevice(QStringLiteral("gone")));
        QVERIFY(!player->prepareToPlay());
        QVERIFY(!player->play());
        QVERIFY(!player->isPlaying());
        QVERIFY(player->setCurrentDevice(std::nullopt));
        player->setCurrentTime(player->duration());
        QVERIFY(!player->play());  // at the end: nothing to play

        const QString text = m_dir.filePath(QStringLiteral("notes.wav"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are not samples");
        file.close();
        QVERIFY(!AudioFilePlayer::create(*m_engine, text));
        QVERIFY(!AudioFilePlayer::create(*m_engine, m_dir.filePath(QStringLiteral("missing.wav"))));
    }
};

QTEST_GUILESS_MAIN(AudioEngineTest)
#include "tst_audio_engine.moc"
