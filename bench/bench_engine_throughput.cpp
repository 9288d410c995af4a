// Offline render throughput: 8 cues played at once through the engine's offline output (each
// decoded, converted to 48 kHz stereo and mixed, as the render subcommand does) against
// `ffmpeg -i FILE -f null -` decoding the same 8 files one after the other. Files: 60 s, 44.1 kHz
// stereo, in MP3, FLAC and WAV. Ratio = ffmpeg's time / the engine's time (above 1: the engine is
// faster). Goal: at least 0.8 for MP3. The median of RUNS runs of each is reported. The engine
// decodes its 8 voices on 8 threads while ffmpeg runs one file at a time, so the CPU time of both
// (all threads; ffmpeg's as child processes) is compared as well.
//
// Usage: bench_engine_throughput [RUNS] [SECONDS]   (default 3 and 60; Release build)

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "BenchSupport.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace quorvel::audio;

namespace {

constexpr int kVoices = 8;
constexpr int kRate = 48000;

void ffmpeg(const QStringList& arguments)
{
    (void)bench::run(QStringList{"ffmpeg", "-v", "error", "-y"} + arguments);
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Timing ffmpegSeconds(const QStringList& files)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    for (const QString& file : files)
        ffmpeg({"-i", file, "-f", "null", "-"});
    return Timing{double(timer.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpu};
}

Timing engineSeconds(const QStringList& files, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds(RUSAGE_SELF);
    OfflineBackend backend;
    AudioEngine engine(backend, kRate, kRate / 100);
    std::vector<std::unique_ptr<AudioFilePlayer>> players;
    for (const QString& file : files) {
        auto created = AudioFilePlayer::create(engine, file);
        if (!created)
            bench::fail("cannot open a file");
        players.push_back(std::move(created.value()));
        players.back()->setVolume(1.0f / kVoices);
        if (!players.back()->play())
            bench::fail("play failed");
    }
    OfflineOutputStream* stream = backend.stream();
    const std::int64_t total = std::int64_t(seconds * kRate) + kRate / 10;
    for (std::int64_t done = 0; done < total; done += kRate) {
        if (!stream->renderFrames(std::min<std::int64_t>(kRate, total - done)))
            bench::fail("render failed");
        stream->takeRenderedSamples();
    }
    engine.poll();
    for (const auto& player : players)
        if (player->isPlaying())
            bench::fail("a cue did not reach its end");
    players.clear();
    return Timing{double(timer.nsecsElapsed()) / 1e9, cpuSeconds(RUSAGE_SELF) - cpu};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 60.0;
    QTemporaryDir dir;
    std::printf("Offline throughput: %d voices of %.0f s, 44.1 kHz stereo, mixed at %d Hz; median of %d runs\n",
                kVoices, seconds, kRate, runs);
    std::printf("%-6s %10s %10s %8s %12s %12s %10s %12s\n", "format", "ffmpeg s", "engine s", "ratio",
                "ffmpeg cpu s", "engine cpu s", "cpu ratio", "x real time");
    bool met = true;
    for (const char* format : {"mp3", "flac", "wav"}) {
        QStringList files;
        for (int i = 0; i < kVoices; ++i) {
            const QString file = dir.filePath(QStringLiteral("cue%1.%2").arg(i).arg(QLatin1String(format)));
            const QString tone = QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                                     .arg(220 + 55 * i)
                                     .arg(seconds);
            QStringList arguments{"-f", "lavfi", "-i", tone, "-ac", "2"};
            if (QLatin1String(format) == QLatin1String("mp3"))
                arguments << "-b:a" << "192k";
            ffmpeg(arguments << file);
            files << file;
        }
        std::vector<double> baseline;
        std::vector<double> ours;
        std::vector<double> baselineCpu;
        std::vector<double> oursCpu;
        for (int run = 0; run < runs; ++run) {
            const Timing theirs = ffmpegSeconds(files);
            const Timing mine = engineSeconds(files, seconds);
            baseline.push_back(theirs.wall);
            baselineCpu.push_back(theirs.cpu);
            ours.push_back(mine.wall);
            oursCpu.push_back(mine.cpu);
        }
        const double ratio = bench::median(baseline) / bench::median(ours);
        if (QLatin1String(format) == QLatin1String("mp3"))
            met = ratio >= 0.8;
        std::printf("%-6s %10.3f %10.3f %8.2f %12.3f %12.3f %10.2f %12.0f\n", format, bench::median(baseline), bench::median(ours),
                    ratio, bench::median(baselineCpu), bench::median(oursCpu), bench::median(baselineCpu) / bench::median(oursCpu),
                    seconds / bench::median(ours));
    }
    std::printf("goal (MP3 ratio >= 0.8): %s\n", met ? "met" : "MISSED");
    return 0;
}
