// Timing of the cue player through the real-time path: the real AudioPlaybackController with its
// Qt-timer scheduler, a real project package (files made by ffmpeg, imported by the store) and an
// engine whose output is paced in real time like the null output (480-frame periods at 48 kHz)
// and records every block with the time it was handed over. The main thread is kept busy by a
// UI-like load: a timer every 16 ms that burns 2-12 ms of CPU at random, like layout and paint.
//
// Measured over RUNS runs each, from the recorded sound:
//  - trim end: the last frame with sound of a trimmed cue against the ideal trim-end frame (where
//    the file's trim-end frame lands, from the file frame the samples carry);
//  - fade-out end and crossfade end (the outgoing cue): the frame where the sound reaches silence
//    or is cut, against the frame where its ramp began plus the fade length; a cut before silence
//    is counted with the gain the sound had when it stopped;
//  - command to sound: togglePlayback on a prepared cue, and crossfadeToNext to the first frame of
//    the incoming cue's ramp.
// Goal: every end within 1 ms at p99 (absolute error). Latencies are reported, without a goal.
//
// Usage: bench_playback_timing [RUNS]   (default 100; build with CMAKE_BUILD_TYPE=Release)

#include "AudioEngine.h"
#include "AudioPlaybackController.h"
#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "DefaultOutputOnly.h"
#include "PlaybackSession.h"
#include "RecordingBackend.h"
#include "TimerPlaybackScheduler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 480;
constexpr double kFrameMs = 1000.0 / kRate;
constexpr double kGoalMs = 1.0;
// The level files sound at 0.5 on the left; the right carries the file frame as n / 2^20, so the
// ratio of the two names the file frame whatever gain is applied.
constexpr float kLevel = 0.5f;
constexpr double kFrameScale = 524288.0;  // 2^20 × 0.5

// Runs the event loop (with its load) for `seconds`.
void wait(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(std::llround(seconds * 1000)), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The first frame in [from, to) where `test` holds for (left, right), or -1.
std::int64_t firstFrame(const BlockRecorder& out, std::int64_t from, std::int64_t to,
                        const std::function<bool(float, float)>& test)
{
    for (std::int64_t frame = std::max<std::int64_t>(from, 0); frame < to; ++frame)
        if (test(out.sample(frame, 0), out.sample(frame, 1)))
            return frame;
    return -1;
}

std::int64_t lastFrame(const BlockRecorder& out, std::int64_t to, const std::function<bool(float, float)>& test)
{
    for (std::int64_t frame = to - 1; frame >= 0; --frame)
        if (test(out.sample(frame, 0), out.sample(frame, 1)))
            return frame;
    return -1;
}

// Signed errors of the ends in ms (negative: early), and the gain at every cut before silence.
struct EndSeries {
    std::vector<double> errorMs;
    std::vector<double> gainAtEarlyCut;
};

void printHeader()
{
    std::printf("%-30s %8s %8s %8s %8s %8s %8s  %s\n", "measure", "p50 ms", "p90 ms", "p99 ms", "max ms", "early",
                "late", "goal");
}

// Percentiles of the absolute error; early and late runs counted apart.
bool printEnds(const char* name, const EndSeries& series)
{
    std::vector<double> magnitude;
    int early = 0;
    int late = 0;
    for (double error : series.errorMs) {
        magnitude.push_back(std::abs(error));
        early += error < -kFrameMs / 2;
        late += error > kFrameMs / 2;
    }
    const double p99 = bench::percentile(magnitude, 99);
    const bool met = p99 <= kGoalMs;
    std::printf("%-30s %8.3f %8.3f %8.3f %8.3f %8d %8d  %s\n", name, bench::percentile(magnitude, 50),
                bench::percentile(magnitude, 90), p99, bench::percentile(magnitude, 100), early, late,
                met ? "ok (p99 <= 1 ms)" : "MISSED (p99 > 1 ms)");
    if (!series.gainAtEarlyCut.empty())
        std::printf("%-30s %zu runs cut before silence; gain at the cut: median %.3f, largest %.3f\n", "",
                    series.gainAtEarlyCut.size(), bench::percentile(series.gainAtEarlyCut, 50),
                    bench::percentile(series.gainAtEarlyCut, 100));
    return met;
}

void printLatency(const char* name, const std::vector<double>& latencyMs)
{
    std::printf("%-30s %8.3f %8.3f %8.3f %8.3f %8s %8s  (min %.3f)\n", name, bench::percentile(latencyMs, 50),
                bench::percentile(latencyMs, 90), bench::percentile(latencyMs, 99), bench::percentile(latencyMs, 100), "", "",
                bench::percentile(latencyMs, 0));
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

class Bench {
public:
    Bench(CueProjectStore& store, AudioPlaybackController& player, BlockRecorder& out)
        : m_store(store), m_player(player), m_out(out)
    {
    }

    // A trimmed cue started by togglePlayback: where its sound stops against its trim end.
    double trimEnd(const QUuid& id)
    {
        const double start = double(m_frames(m_random) % (2 * kRate) + kRate / 2) / kRate;  // 0.5 to 2.5 s
        const double end = start + 0.25 + double(m_frames(m_random) % (kRate / 10)) / kRate;
        m_store.updateCue(id, std::nullopt, [&](Cue& cue) {
            cue.trimStart = start;
            cue.trimEnd = end;
        });
        m_out.restart();
        wait(jitter());
        m_player.togglePlayback(m_store.cue(id));
        wait(end - start + 0.12);
        const std::int64_t frames = m_out.recordedFrames();
        const auto sounding = [](float left, float) { return left != 0.0f; };
        const std::int64_t first = firstFrame(m_out, 0, frames, sounding);
        const std::int64_t last = lastFrame(m_out, frames, sounding);
        if (first < 0 || last + 1 >= frames)
            bench::fail(QStringLiteral("trimmed cue: no sound, or sound to the end of the recording"));
        // Where the file's frames sit in the output, read well inside the window at full level.
        const std::int64_t probe = first + kRate / 20;
        const std::int64_t fileFrame =
            std::llround(double(m_out.sample(probe, 1)) / double(m_out.sample(probe, 0)) * kFrameScale);
        const std::int64_t idealEnd = probe - fileFrame + std::llround(end * kRate);
        if (m_player.playbackStatus() != PlaybackStatus::stopped)
            bench::fail(QStringLiteral("trimmed cue: not stopped after its trim end"));
        m_player.reset();
        return double(last + 1 - idealEnd) * kFrameMs;
    }

    // A cue faded out by fadeStop (outgoing), or crossfaded into the next cue (crossfade). Adds the
    // end error and, for the crossfade, the command-to-sound latency of the incoming cue.
    void fadeEnd(const QUuid& id, bool crossfade, EndSeries& ends, std::vector<double>* latencyMs)
    {
        m_out.restart();
        m_player.togglePlayback(m_store.cue(id));
        wait(0.08 + jitter());
        const double fade = 0.15 + double(m_frames(m_random) % (kRate / 10)) / kRate;
        const Clock::time_point called = Clock::now();
        if (crossfade)
            m_player.crossfadeToNext(fade);
        else
            m_player.fadeStop(fade);
        wait(fade + 0.1);
        const std::int64_t frames = m_out.recordedFrames();
        const std::int64_t onset = firstFrame(m_out, 0, frames, [](float left, float) { return left != 0.0f; });
        const std::int64_t below = firstFrame(m_out, onset, frames, [](float left, float) { return left < kLevel; });
        if (onset < 0 || below < 0)
            bench::fail(QStringLiteral("fade: no sound or no ramp"));
        const std::int64_t rampStart = below - 1;  // the ramp's first frame still has the full gain
        const std::int64_t idealSilence = rampStart + std::llround(fade * kRate);
        const std::int64_t silence = firstFrame(m_out, below, frames, [](float left, float) { return left == 0.0f; });
        if (silence < 0)
            bench::fail(QStringLiteral("fade: the sound never stopped"));
        ends.errorMs.push_back(double(silence - idealSilence) * kFrameMs);
        if (silence < idealSilence)
            ends.gainAtEarlyCut.push_back(double(m_out.sample(silence - 1, 0)) / kLevel);
        if (latencyMs) {
            const std::int64_t heard = firstFrame(m_out, 0, frames, [](float, float right) { return right != 0.0f; });
            if (heard < 1)
                bench::fail(QStringLiteral("crossfade: the incoming cue was never heard"));
            // Its ramp's first frame has gain 0: the sound begins one frame before it is heard.
            latencyMs->push_back(msBetween(called, m_out.timeOf(heard - 1)));
        } else if (m_player.playbackStatus() != PlaybackStatus::paused) {
            bench::fail(QStringLiteral("fade-out: not paused after the fade"));
        }
        m_player.reset();
    }

    // togglePlayback on a cue prepared before: from the call to its first frame of sound.
    double preparedStart(const QUuid& id)
    {
        const Cue cue = *m_store.cue(id);
        m_player.prepare(cue, PlaybackStatus::paused);
        m_out.restart();
        wait(0.02 + jitter());
        const Clock::time_point called = Clock::now();
        m_player.togglePlayback(cue);
        wait(0.04);
        const std::int64_t frames = m_out.recordedFrames();
        const std::int64_t heard = firstFrame(m_out, 0, frames, [](float left, float) { return left != 0.0f; });
        if (heard < 0)
            bench::fail(QStringLiteral("prepared cue: no sound"));
        m_player.reset();
        return msBetween(called, m_out.timeOf(heard));
    }

private:
    // A random wait of up to one load period, so that commands land at any phase of the load and
    // of the output's periods.
    double jitter() { return double(m_frames(m_random) % 800) / 48000.0; }

    CueProjectStore& m_store;
    AudioPlaybackController& m_player;
    BlockRecorder& m_out;
    std::mt19937 m_random{29};
    std::uniform_int_distribution<std::int64_t> m_frames{0, 1 << 30};
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QTemporaryDir dir;
    if (!dir.isValid())
        bench::fail(QStringLiteral("no temporary folder"));

    // 10 s files at 48 kHz, 32-bit float: levels that survive decoding exactly.
    const auto make = [&](const char* name, const char* expression) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        bench::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    QStringLiteral("aevalsrc=%1:s=48000:d=10").arg(QString::fromLatin1(expression)), "-c:a",
                    "pcm_f32le", path});
        return path;
    };
    const QStringList files = {make("trim.wav", "0.5|n/1048576"), make("fade.wav", "0.5|n/1048576"),
                               make("outgoing.wav", "0.5|0"), make("incoming.wav", "0|0.25")};

    CueProjectStore store(dir.filePath(QStringLiteral("support")));
    if (!store.createNewProject(dir.filePath(QStringLiteral("Timing"))))
        bench::fail(QStringLiteral("cannot create the project"));
    store.importAudioFiles(files);
    const QList<Cue> cues = store.project().cues;
    if (cues.size() != 4)
        bench::fail(QStringLiteral("import failed"));
    const QUuid trimmed = cues[0].id;
    const QUuid faded = cues[1].id;
    const QUuid outgoing = cues[2].id;  // the next cue after it is the incoming one

    RecordingBackend backend(10.0);
    audio::AudioEngine engine(backend, kRate, kPeriod);
    TimerPlaybackScheduler scheduler;
    DefaultOutputOnly devices;
    AudioPlaybackController player(engine, scheduler, devices);
    PlaybackSession session(store, player);

    // The output opens with the first cue and stays open, as in the application.
    player.togglePlayback(store.cue(faded));
    wait(0.1);
    player.reset();
    const audio::NullOutputStream* stream = backend.stream();
    if (!stream)
        bench::fail(QStringLiteral("no output opened"));
    BlockRecorder& out = backend.recorder();

    std::mt19937 loadRandom(11);
    std::uniform_int_distribution<int> burn(2000, 12000);
    QTimer load;
    load.setTimerType(Qt::PreciseTimer);
    load.setInterval(16);
    QObject::connect(&load, &QTimer::timeout, [&] {
        const auto until = Clock::now() + std::chrono::microseconds(burn(loadRandom));
        volatile double work = 1.0;
        while (Clock::now() < until)
            work = std::sqrt(work + 1.0);
    });
    load.start();

    const QString loadBefore = loadAverage();
    const Clock::time_point began = Clock::now();
    (void)out.takeWorstLatenessMs();
    const std::uint64_t underflowsBefore = stream->underflowCount();

    Bench bench(store, player, out);
    EndSeries trimEnds;
    EndSeries fadeOutEnds;
    EndSeries crossfadeEnds;
    std::vector<double> toggleLatency;
    std::vector<double> crossfadeLatency;
    for (int run = 0; run < runs; ++run)
        trimEnds.errorMs.push_back(bench.trimEnd(trimmed));
    for (int run = 0; run < runs; ++run)
        bench.fadeEnd(faded, false, fadeOutEnds, nullptr);
    for (int run = 0; run < runs; ++run)
        bench.fadeEnd(outgoing, true, crossfadeEnds, &crossfadeLatency);
    for (int run = 0; run < runs; ++run)
        toggleLatency.push_back(bench.preparedStart(faded));
    load.stop();

    std::printf("Cue player timing, %d runs each; output paced in real time, %d-frame periods at %d Hz (%.1f ms)\n",
                runs, kPeriod, kRate, 1000.0 * kPeriod / kRate);
    std::printf("main-thread load: a 16 ms timer burning 2-12 ms of CPU at random (about 44 %% of the main thread)\n");
    std::printf("machine load average before %s, after %s; %.0f s; output worst lateness %.2f ms, underflows %llu\n",
                qPrintable(loadBefore), qPrintable(loadAverage()), msBetween(began, Clock::now()) / 1000.0,
                out.takeWorstLatenessMs(), static_cast<unsigned long long>(stream->underflowCount() - underflowsBefore));
    std::printf("\nEnds: absolute error against the due frame (early = before it, late = after it)\n");
    printHeader();
    bool met = printEnds("trimmed cue, trim end", trimEnds);
    met = printEnds("fade-out end", fadeOutEnds) && met;
    met = printEnds("crossfade end (outgoing)", crossfadeEnds) && met;
    std::printf("\nCommand to sound (from the call to the first frame handed to the output)\n");
    printHeader();
    printLatency("togglePlayback, prepared cue", toggleLatency);
    printLatency("crossfadeToNext, incoming cue", crossfadeLatency);
    std::printf("\n%s\n", met ? "all end goals met" : "some end goals missed");
    return 0;
}
