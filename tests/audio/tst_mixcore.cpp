// The mixing core on its own: queues, the segmented ring, ramps, voices and mixers, driven
// directly on the test thread with signals whose samples name their source frame.
#include "GainRamp.h"
#include "GenerationStamp.h"
#include "OutputMixer.h"
#include "SampleRing.h"
#include "SpscQueue.h"
#include "Voice.h"

#include <QtTest>

#include <cmath>
#include <vector>

using namespace quorvel::audio;

namespace {

// Stereo frames whose left sample is the frame number and right sample its negative.
std::vector<float> staircase(int first, int count)
{
    std::vector<float> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(float(first + i));
        frames.push_back(-float(first + i));
    }
    return frames;
}

// Writes frames [first, first + count) of the staircase into the ring.
void feed(SampleRing& ring, int first, int count)
{
    const std::vector<float> frames = staircase(first, count);
    QCOMPARE(ring.write(frames.data(), count), count);
}

MixerCommand make(MixerCommand::Type type, Voice* voice = nullptr)
{
    MixerCommand command;
    command.type = type;
    command.voice = voice;
    return command;
}

MixerCommand seekTo(Voice* voice, std::uint32_t generation)
{
    MixerCommand command = make(MixerCommand::Type::seek, voice);
    command.generation = generation;
    return command;
}

MixerCommand volume(Voice* voice, double value, std::int64_t frames)
{
    MixerCommand command = make(MixerCommand::Type::setVolume, voice);
    command.volume = value;
    command.rampFrames = frames;
    return command;
}

std::vector<float> renderBlock(AudioRenderer& renderer, int frames, int channels = 2)
{
    std::vector<float> block(std::size_t(frames * channels), 123.0f);  // garbage the mixer must clear
    renderer.render(block.data(), frames, channels);
    return block;
}

} // namespace

class MixcoreTest : public QObject {
    Q_OBJECT

private slots:
    void queueKeepsOrderAcrossWrapAndRefusesWhenFull()
    {
        SpscQueue<int> queue(3);  // rounds up to 4
        QCOMPARE(queue.capacity(), std::size_t(4));
        int next = 0;
        int expected = 0;
        for (int round = 0; round < 5; ++round) {
            while (queue.push(next))
                ++next;
            QCOMPARE(next - expected, 4);  // exactly full
            int value = -1;
            for (int i = 0; i < 3; ++i) {
                QVERIFY(queue.pop(value));
                QCOMPARE(value, expected++);
            }
        }
        int value = -1;
        QVERIFY(queue.pop(value));
        QVERIFY(!queue.pop(value));
        QVERIFY(queue.front() == nullptr);
    }

    void ringNeverServesAnotherGenerationsFrames()
    {
        SampleRing ring(16);
        ring.beginSegment(1);
        feed(ring, 0, 10);

        // A consumer still on generation 1 reads it; one already on 2 waits for the decoder.
        QVERIFY(ring.peek(2).waiting);
        SampleRing::Region region = ring.peek(1);
        QCOMPARE(region.frames, 10);
        QCOMPARE(region.data[0], 0.0f);
        ring.consume(4);

        // The decoder seeks: generation 2 starts at frame 1000 of the file.
        ring.beginSegment(2);
        QCOMPARE(ring.freeFrames(), 16 - 6);  // unread old frames still hold space
        feed(ring, 1000, 5);
        // Generation 1 is superseded: its consumer gets nothing more, the new frames least of all.
        QVERIFY(ring.peek(1).waiting);
        QCOMPARE(ring.fill(1).frames, std::uint64_t(0));

        // Generation 2 drops the rest of generation 1 and starts at its own first frame.
        region = ring.peek(2);
        QCOMPARE(region.frames, 5);
        QCOMPARE(region.data[0], 1000.0f);
        QCOMPARE(ring.freeFrames(), 16 - 5);
    }

    void ringWrapsAndEndsItsSegment()
    {
        SampleRing ring(8);
        ring.beginSegment(7);
        feed(ring, 0, 6);
        ring.consume(0);
        SampleRing::Region region = ring.peek(7);
        ring.consume(region.frames);
        feed(ring, 6, 8);  // wraps around the end of the storage
        QCOMPARE(ring.freeFrames(), 0);
        QCOMPARE(ring.write(staircase(99, 1).data(), 1), 0);
        ring.endSegment();
        QCOMPARE(ring.fill(7).frames, std::uint64_t(8));
        QVERIFY(ring.fill(7).endReached);

        region = ring.peek(7);
        QCOMPARE(region.frames, 2);  // up to the end of the storage
        QCOMPARE(region.data[0], 6.0f);
        ring.consume(2);
        region = ring.peek(7);
        QCOMPARE(region.frames, 6);
        QCOMPARE(region.data[0], 8.0f);
        QVERIFY(!region.ended);
        ring.consume(6);
        QVERIFY(ring.peek(7).ended);
        QCOMPARE(ring.framesWrittenInSegment(), std::uint64_t(14));
    }

    void ringGoesBackOnlyOverTheFramesItKept()
    {
        SampleRing ring(16, 4);  // 12 frames for the producer, the last 4 read kept
        ring.beginSegment(1);
        feed(ring, 0, 12);
        QCOMPARE(ring.freeFrames(), 0);
        ring.consume(ring.peek(1).frames);
        feed(ring, 12, 12);  // overwrites all but the 4 frames read last
        QVERIFY(!ring.rewind(1, 5));
        QVERIFY(!ring.rewind(2, 4));
        QVERIFY(ring.rewind(1, 4));
        QCOMPARE(ring.peek(1).data[0], 8.0f);
        QCOMPARE(ring.freeFrames(), 0);
        // Not back past the start of the segment being read.
        ring.consume(ring.peek(1).frames);
        ring.beginSegment(2);
        feed(ring, 100, 2);
        ring.consume(ring.peek(2).frames);
        QVERIFY(!ring.rewind(2, 3));
        QVERIFY(ring.rewind(2, 2));
        QCOMPARE(ring.peek(2).data[0], 100.0f);
    }

    void rampArrivesExactly_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("target");
        QTest::addColumn<int>("frames");
        QTest::newRow("fade in") << 0.0 << 1.0 << 4800;
        QTest::newRow("fade out") << 1.0 << 0.0 << 96000;
        QTest::newRow("above unity") << 0.5 << 3.1622776 << 480;
        QTest::newRow("one frame") << 1.0 << 0.25 << 1;
        QTest::newRow("odd length") << 0.3 << 0.7 << 12345;
    }

    void rampArrivesExactly()
    {
        QFETCH(double, start);
        QFETCH(double, target);
        QFETCH(int, frames);
        GainRamp ramp(start);
        ramp.rampTo(target, frames);
        double previous = ramp.next();
        QCOMPARE(previous, start);
        for (int k = 1; k < frames; ++k) {
            const double gain = ramp.next();
            QVERIFY2(gain != target || start == target, qPrintable(QString("target reached early at %1").arg(k)));
            QVERIFY((target > start) ? gain > previous : gain < previous);
            if (k == frames / 2)
                QVERIFY(std::abs(gain - (start + (target - start) * k / frames)) < 1e-12);
            previous = gain;
        }
        QCOMPARE(ramp.next(), target);  // frame `frames` is the first at the target
        QVERIFY(!ramp.isRamping());
        QCOMPARE(ramp.next(), target);
    }

    void rampRestartsFromWhereItIsAndSetEndsIt()
    {
        GainRamp ramp(1.0);
        ramp.rampTo(0.0, 100);
        for (int i = 0; i < 25; ++i)
            (void)ramp.next();
        QCOMPARE(ramp.current(), 0.75);
        ramp.rampTo(1.0, 10);  // back up from 0.75
        QCOMPARE(ramp.next(), 0.75);
        QCOMPARE(ramp.next(), 0.775);
        ramp.set(0.5);
        QVERIFY(!ramp.isRamping());
        QCOMPARE(ramp.next(), 0.5);
    }

    void voiceAppliesRampPerSampleAndMetersBeforeVolume()
    {
        Voice voice(4096);
        voice.apply(seekTo(&voice, 1));
        voice.ring().beginSegment(1);
        feed(voice.ring(), 0, 2000);
        voice.apply(volume(&voice, 0.0, 0));
        voice.apply(make(MixerCommand::Type::play));
        voice.apply(volume(&voice, 2.0, 1000));  // above unity: no clipping

        std::vector<float> out(2 * 1500, 0.0f);
        voice.render(out.data(), 1500, 2);
        for (int k : {0, 1, 500, 999, 1000, 1499}) {
            const double gain = k < 1000 ? 2.0 * k / 1000.0 : 2.0;
            QCOMPARE(out[2 * k], float(k * float(gain)));
            QCOMPARE(out[2 * k + 1], -float(k * float(gain)));
        }
        // Peaks are those of the signal itself, before the voice's volume.
        QCOMPARE(voice.telemetry().takePeak(0), 1499.0f);
        QCOMPARE(voice.telemetry().takePeak(1), 1499.0f);
        QCOMPARE(voice.telemetry().takePeak(0), 0.0f);
        QCOMPARE(voice.telemetry().position(), GenerationStamp::pack(1, 1500));
        QCOMPARE(voice.telemetry().underrunFrames(), std::uint64_t(0));
    }

    // Changes written over sound the stream already queued take effect at the span's first frame,
    // voice by voice: a start is added to the queued sound, a stop, pause or jump takes out what
    // that voice added (a paused voice goes back to the first frame taken out), a volume change
    // renders that voice's frames again with the new volume; voices the batch leaves alone keep
    // their queued sound. Voices A (frame k sounds as k), B (10000 + k) and C (20000 + k); A and B
    // have played 300 frames, and the newest 200 (their frames 100...299) are written over.
    void everyChangeIsWrittenOverTheQueuedSpan_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        QTest::addColumn<double>("gainA");   // A's part of the span: A's frame (100 + k) times this ...
        QTest::addColumn<double>("fadeA");   // ... less this times k / 200
        QTest::addColumn<int>("jumpA");      // A jumped: its part is (jumpA + k) instead
        QTest::addColumn<bool>("keepsB");
        QTest::addColumn<bool>("startsC");
        QTest::addColumn<float>("nextFrame");  // the next block's first frame
        QTest::newRow("a start") << "start C" << true << 1.0 << 0.0 << -1 << true << true
                                 << float(300 + 10300 + 20200);
        QTest::newRow("a pause of one") << "pause A" << true << 0.0 << 0.0 << -1 << true << false << float(10300);
        QTest::newRow("a stop of one") << "stop A" << true << 0.0 << 0.0 << -1 << true << false << float(10300);
        QTest::newRow("a pause of all") << "pause A, pause B" << true << 0.0 << 0.0 << -1 << false << false << 0.0f;
        QTest::newRow("a stop of all and a start") << "stop A, stop B, start C" << true << 0.0 << 0.0 << -1 << false
                                                   << true << float(20200);
        QTest::newRow("a jump") << "jump A" << true << 0.0 << 0.0 << 5000 << true << false << float(5200 + 10300);
        QTest::newRow("a volume at once") << "halve A" << true << 0.5 << 0.0 << -1 << true << false
                                          << float(150 + 10300);
        QTest::newRow("a fade") << "fade A" << true << 1.0 << 1.0 << -1 << true << false << float(10300);
        QTest::newRow("nothing heard changes") << "halve C" << false << 1.0 << 0.0 << -1 << true << false
                                               << float(300 + 10300);
    }

    void everyChangeIsWrittenOverTheQueuedSpan()
    {
        QFETCH(QString, change);
        QFETCH(bool, written);
        QFETCH(double, gainA);
        QFETCH(double, fadeA);
        QFETCH(int, jumpA);
        QFETCH(bool, keepsB);
        QFETCH(bool, startsC);
        QFETCH(float, nextFrame);
        OutputMixer mixer;
        Voice a(4096);
        Voice b(4096);
        Voice c(4096);
        const int firstFrames[] = {0, 10000, 20000};
        Voice* voices[] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            voices[i]->apply(seekTo(voices[i], 1));
            voices[i]->ring().beginSegment(1);
            feed(voices[i]->ring(), firstFrames[i], 1000);
            QVERIFY(mixer.send(make(MixerCommand::Type::attach, voices[i])));
        }
        QVERIFY(mixer.send(make(MixerCommand::Type::play, &a)));
        QVERIFY(mixer.send(make(MixerCommand::Type::play, &b)));
        const std::vector<float> queued = renderBlock(mixer, 300);

        std::vector<MixerCommand> batch;
        for (const QString& step : change.split(QStringLiteral(", "))) {
            Voice* voice = step.endsWith(QLatin1Char('A')) ? &a : step.endsWith(QLatin1Char('B')) ? &b : &c;
            if (step.startsWith(QLatin1String("start")))
                batch.push_back(make(MixerCommand::Type::play, voice));
            if (step.startsWith(QLatin1String("pause")) || step.startsWith(QLatin1String("stop")))
                batch.push_back(make(MixerCommand::Type::pause, voice));
            if (step.startsWith(QLatin1String("stop")))
                batch.push_back(make(MixerCommand::Type::detach, voice));
            if (step.startsWith(QLatin1String("halve")))
                batch.push_back(volume(voice, 0.5, 0));
            if (step.startsWith(QLatin1String("fade")))
                batch.push_back(volume(voice, 0.0, 200));
            if (step.startsWith(QLatin1String("jump"))) {
                voice->ring().beginSegment(2);
                feed(voice->ring(), 5000, 1000);
                batch.push_back(seekTo(voice, 2));
                batch.push_back(make(MixerCommand::Type::keepPlaying, voice));
            }
        }
        QVERIFY(mixer.sendAll(batch.data(), batch.size()));
        QVERIFY(mixer.hasQueuedChanges());
        std::vector<float> span(queued.begin() + 2 * 100, queued.end());
        QCOMPARE(mixer.renderChangesOver(span.data(), 200, 2), written);
        QVERIFY(!mixer.hasQueuedChanges());
        QCOMPARE(mixer.changesRenderedOver(), std::uint64_t(written ? 1 : 0));
        for (int k = 0; k < 200; ++k) {
            const double partA = jumpA >= 0 ? double(jumpA + k) : double(100 + k) * (gainA - fadeA * k / 200.0);
            const double expected = partA + (keepsB ? 10100 + k : 0) + (startsC ? 20000 + k : 0);
            QCOMPARE(span[std::size_t(2 * k)], float(expected));
            QCOMPARE(span[std::size_t(2 * k + 1)], -float(expected));
        }
        Voice* retired = nullptr;
        QCOMPARE(mixer.takeRetired(retired), change.contains(QLatin1String("stop")));
        // The next block goes on from there: a new volume as it arrived in the span, a jump from
        // the frame after those written over.
        const std::vector<float> next = renderBlock(mixer, 10);
        QCOMPARE(next[0], nextFrame);
        // A paused voice is back at the first frame taken out, and so is its ring: it resumes
        // there without a new start of its decoder.
        if (change.startsWith(QLatin1String("pause A"))) {
            QCOMPARE(a.telemetry().position(), GenerationStamp::pack(1, 100));
            QCOMPARE(a.telemetry().takenBackGeneration(), 0u);
            QVERIFY(mixer.send(make(MixerCommand::Type::play, &a)));
            const std::vector<float> resumed = renderBlock(mixer, 10);
            QCOMPARE(resumed[0], float(100 + (keepsB ? 10310 : 0)));
        }
    }

    void voiceMarksTheEndInTheBlockOfTheLastFrame()
    {
        Voice voice(4096);
        voice.apply(seekTo(&voice, 3));
        voice.ring().beginSegment(3);
        feed(voice.ring(), 0, 960);
        voice.ring().endSegment();
        voice.apply(make(MixerCommand::Type::play));

        std::vector<float> out(2 * 480, 0.0f);
        voice.render(out.data(), 480, 2);
        QCOMPARE(voice.telemetry().endedGeneration(), 0u);
        std::fill(out.begin(), out.end(), 0.0f);
        voice.render(out.data(), 480, 2);  // exactly the last frames: ended in this block
        QCOMPARE(voice.telemetry().endedGeneration(), 3u);
        QVERIFY(!voice.isPlaying());
        QCOMPARE(out[2 * 479], 959.0f);
        std::fill(out.begin(), out.end(), 0.0f);
        voice.render(out.data(), 480, 2);
        QVERIFY(std::all_of(out.begin(), out.end(), [](float sample) { return sample == 0.0f; }));
        QCOMPARE(voice.telemetry().underrunFrames(), std::uint64_t(0));
    }

    void voiceCountsUnderrunsAndFoldsToMono()
    {
        Voice voice(4096);
        voice.apply(seekTo(&voice, 1));
        voice.ring().beginSegment(1);
        std::vector<float> frames{0.5f, 0.25f, 0.5f, 0.25f};
        QCOMPARE(voice.ring().write(frames.data(), 2), 2);
        voice.apply(make(MixerCommand::Type::play));
        std::vector<float> out(10, 0.0f);
        voice.render(out.data(), 10, 1);
        QCOMPARE(out[0], 0.375f);
        QCOMPARE(out[1], 0.375f);
        QCOMPARE(out[2], 0.0f);
        QCOMPARE(voice.telemetry().underrunFrames(), std::uint64_t(8));
        QVERIFY(voice.isPlaying());  // starved, not ended
    }

    void mixerAppliesCommandsAtTheBlockStartAndSums()
    {
        OutputMixer mixer(16);
        Voice first(4096);
        Voice second(4096);
        for (Voice* voice : {&first, &second}) {
            voice->apply(seekTo(voice, 1));
            voice->ring().beginSegment(1);
            feed(voice->ring(), 0, 2000);
            QVERIFY(mixer.send(make(MixerCommand::Type::attach, voice)));
        }
        QVERIFY(mixer.send(make(MixerCommand::Type::play, &first)));
        std::vector<float> block = renderBlock(mixer, 100);
        QCOMPARE(block[2 * 99], 99.0f);
        QCOMPARE(block[2 * 99 + 1], -99.0f);

        QVERIFY(mixer.send(make(MixerCommand::Type::play, &second)));
        QVERIFY(mixer.send(volume(&second, 0.5, 0)));
        block = renderBlock(mixer, 100);
        // first is at frame 100 + k, second at frame k with half volume.
        QCOMPARE(block[0], 100.0f);
        QCOMPARE(block[2 * 10], 110.0f + 5.0f);
        QCOMPARE(mixer.framesRendered(), std::uint64_t(200));
        Voice* retired = nullptr;
        QVERIFY(!mixer.takeRetired(retired));
    }

    void handOverKeepsEveryFrameOnce()
    {
        OutputMixer from(16);
        OutputMixer to(16);
        Voice voice(4096);
        voice.apply(seekTo(&voice, 1));
        voice.ring().beginSegment(1);
        feed(voice.ring(), 0, 3000);
        QVERIFY(from.send(make(MixerCommand::Type::attach, &voice)));
        QVERIFY(from.send(make(MixerCommand::Type::play, &voice)));
        QVERIFY(from.send(volume(&voice, 0.0, 1000)));
        (void)renderBlock(from, 300);
        QVERIFY(from.send(make(MixerCommand::Type::detach, &voice)));
        const std::vector<float> gap = renderBlock(from, 300);
        QVERIFY(std::all_of(gap.begin(), gap.end(), [](float sample) { return sample == 0.0f; }));
        Voice* retired = nullptr;
        QVERIFY(from.takeRetired(retired));
        QCOMPARE(retired, &voice);

        QVERIFY(to.send(make(MixerCommand::Type::attach, &voice)));
        const std::vector<float> block = renderBlock(to, 300);
        // Frame 300 follows frame 299, and the ramp goes on from 0.7.
        QCOMPARE(block[0], float(300 * float(0.7)));
        QCOMPARE(block[2 * 299], float(599 * float(1.0 - 599 / 1000.0)));
        QCOMPARE(voice.telemetry().position(), GenerationStamp::pack(1, 600));
    }

    void fullMixerHandsAVoiceStraightBack()
    {
        OutputMixer mixer(256);
        std::vector<std::unique_ptr<Voice>> voices;
        for (int i = 0; i <= OutputMixer::maxVoices; ++i) {
            voices.push_back(std::make_unique<Voice>(16));
            QVERIFY(mixer.send(make(MixerCommand::Type::attach, voices.back().get())));
        }
        (void)renderBlock(mixer, 16);
        Voice* retired = nullptr;
        QVERIFY(mixer.takeRetired(retired));
        QCOMPARE(retired, voices.back().get());
        QVERIFY(!mixer.takeRetired(retired));
        QCOMPARE(int(mixer.reclaimAfterStop().size()), OutputMixer::maxVoices);
    }

    void commandsForAVoiceTheMixerDoesNotHoldAreIgnored()
    {
        OutputMixer mixer(16);
        Voice stranger(64);
        QVERIFY(mixer.send(make(MixerCommand::Type::play, &stranger)));
        QVERIFY(mixer.send(make(MixerCommand::Type::detach, &stranger)));
        (void)renderBlock(mixer, 16);
        QVERIFY(!stranger.isPlaying());
        Voice* retired = nullptr;
        QVERIFY(!mixer.takeRetired(retired));
    }
};

QTEST_GUILESS_MAIN(MixcoreTest)
#include "tst_mixcore.moc"
