// GO latency: from the call of play() on the main thread to the first block with sound handed to
// the output, over 200 starts per case, for a prepared cue (prepareToPlay before) and an
// unprepared one (play straight after opening the file), with WAV, FLAC and MP3 cues. The output
// is a real-time paced stream of 480-frame periods at 48 kHz (10 ms), like a sound card; a start
// lands at a random phase of it. The worst lateness of the output's own thread against its
// schedule is printed beside each case: on a loaded machine it, not the engine, dominates. Goals: prepared within one period + 1 ms at p99; unprepared
// within 20 ms at p99.
//
// Usage: bench_engine_go_latency [STARTS]   (default 200; build with CMAKE_BUILD_TYPE=Release)

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "BenchSupport.h"
#include "ProbeBackend.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

using namespace quorvel::audio;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 480;
constexpr double kPeriodMs = 1000.0 * kPeriod / kRate;

void ffmpeg(const QStringList& arguments)
{
    (void)bench::run(QStringList{"ffmpeg", "-v", "error", "-y"} + arguments);
}

// Lets the engine's timer run (it frees retired voices) for about `ms` milliseconds.
void idle(int ms)
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

struct Result {
    std::vector<double> latencyMs;
    std::vector<double> playCallMs;
    double worstBlockLatenessMs = 0;
};

Result measure(AudioEngine& engine, ProbeBackend& backend, const QString& path, bool prepared, int starts,
               std::mt19937& random)
{
    Result result;
    std::uniform_int_distribution<int> phase(0, 10000);
    for (int i = 0; i < starts; ++i) {
        auto created = AudioFilePlayer::create(engine, path);
        if (!created)
            bench::fail("cannot open the cue");
        AudioFilePlayer& player = *created.value();
        if (prepared && !player.prepareToPlay())
            bench::fail("prepareToPlay failed");
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));  // any phase of the period
        SoundProbe& probe = backend.probe();
        probe.arm();
        (void)probe.takeWorstLatenessMs();
        const auto start = Clock::now();
        if (!player.play())
            bench::fail("play failed");
        const auto returned = Clock::now();
        const auto deadline = start + std::chrono::seconds(2);
        while (probe.soundAt() == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (probe.soundAt() == 0)
            bench::fail("no sound within 2 s");
        const std::int64_t heard = probe.soundAt();
        result.latencyMs.push_back(double(heard - start.time_since_epoch().count()) / 1e6);
        result.playCallMs.push_back(std::chrono::duration<double, std::milli>(returned - start).count());
        result.worstBlockLatenessMs = std::max(result.worstBlockLatenessMs, probe.takeWorstLatenessMs());
        player.stop();
        created.value().reset();
        idle(25);  // silent again and the voice freed
    }
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("cue.wav"));
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20", "-ac", "2", "-c:a", "pcm_s16le",
            wav});
    const QString flac = dir.filePath(QStringLiteral("cue.flac"));
    const QString mp3 = dir.filePath(QStringLiteral("cue.mp3"));
    ffmpeg({"-i", wav, flac});
    ffmpeg({"-i", wav, "-b:a", "192k", mp3});

    ProbeBackend backend;
    AudioEngine engine(backend, kRate, kPeriod);
    // The output stream stays open for the engine's life; open it before measuring, as the
    // application does with its first cue.
    {
        auto warmUp = AudioFilePlayer::create(engine, wav);
        if (!warmUp || !warmUp.value()->prepareToPlay())
            bench::fail("cannot open the output");
    }
    idle(50);

    std::mt19937 random(7);
    std::printf("GO latency, %d starts each, output period %.1f ms (goal: prepared p99 <= %.1f ms, unprepared p99 <= "
                "20 ms)\n",
                starts, kPeriodMs, kPeriodMs + 1.0);
    std::printf("%-6s %-10s %8s %8s %8s %8s %10s %12s  %s\n", "format", "cue", "p50 ms", "p90 ms", "p99 ms", "max ms",
                "play() p99", "worst late", "p99 / period");
    bool met = true;
    for (const auto& [name, path] : {std::pair{"WAV", wav}, std::pair{"FLAC", flac}, std::pair{"MP3", mp3}}) {
        for (const bool prepared : {true, false}) {
            const Result result = measure(engine, backend, path, prepared, starts, random);
            const double p99 = bench::percentile(result.latencyMs, 99);
            const double goal = prepared ? kPeriodMs + 1.0 : 20.0;
            met = met && p99 <= goal;
            std::printf("%-6s %-10s %8.2f %8.2f %8.2f %8.2f %10.2f %12.2f  %.2f %s\n", name,
                        prepared ? "prepared" : "unprepared", bench::percentile(result.latencyMs, 50),
                        bench::percentile(result.latencyMs, 90), p99, bench::percentile(result.latencyMs, 100),
                        bench::percentile(result.playCallMs, 99), result.worstBlockLatenessMs, p99 / kPeriodMs,
                        p99 <= goal ? "ok" : "MISSED");
        }
    }
    std::printf("%s\n", met ? "all goals met" : "some goals missed");
    return 0;
}
