// What starting the trim preview costs the main thread, against what opening its file costs.
// The file is a 10-minute MP3 (its opening probes the stream and decodes the first frame). The
// preview plays through the null output, paced in real time. For each start the main thread's
// event loop is watched with a 1 ms timer from the click until the preview sounds: its longest
// gap is the stall an operator would feel. The baseline is opening the same file and moving to
// the start position on the main thread, which is what a start used to wait for at the least; an idle event loop's longest gap
// shows what the machine adds to every gap.
//   bench_trim_preview_start [RUNS]
#include "AudioEngine.h"
#include "AudioFileReader.h"
#include "BenchSupport.h"
#include "LoopGapWatch.h"
#include "NullBackend.h"
#include "TimerPlaybackScheduler.h"
#include "TrimPreviewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("long.mp3"));
    bench::run({QStringLiteral("ffmpeg"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=600"),
                QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("192k"), file});

    quorvel::audio::NullBackend backend;
    quorvel::audio::AudioEngine engine(backend);
    quorvel::TimerPlaybackScheduler scheduler;
    quorvel::TrimPreviewController preview(engine, scheduler);

    // The longest gap between 1 ms ticks over `milliseconds` of an event loop with nothing to do:
    // what the machine itself (its load, the timer's precision) adds to every gap.
    const auto idleGap = [](int milliseconds) {
        const LoopGapWatch watch;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return watch.longestMs();
    };

    std::vector<double> opens;
    std::vector<double> startCalls;
    std::vector<double> longestGaps;
    std::vector<double> idleGaps;
    for (int run = 0; run < runs; ++run) {
        const double from = 300.0 + run;
        QElapsedTimer open;
        open.start();
        auto reader = quorvel::AudioFileReader::open(file);
        if (!reader || !reader.value()->seek(qint64(from * reader.value()->sampleRate())))
            bench::fail(QStringLiteral("the file does not open"));
        opens.push_back(double(open.nsecsElapsed()) / 1e6);

        const LoopGapWatch watch;
        QElapsedTimer call;
        call.start();
        preview.start(file, from, from + 1.0, 1.0, 1.0, QString());
        startCalls.push_back(double(call.nsecsElapsed()) / 1e6);
        QElapsedTimer waited;
        waited.start();
        while (!preview.isPlaying() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!preview.isPlaying())
            bench::fail(QStringLiteral("the preview did not start"));
        // The gap that ends with the preview sounding counts too.
        QCoreApplication::processEvents();
        longestGaps.push_back(watch.longestMs());
        preview.stop();
        idleGaps.push_back(idleGap(50));
    }

    const double open = bench::median(opens);
    const double startCall = bench::median(startCalls);
    const double gap = bench::median(longestGaps);
    std::printf("opening and seeking on the main thread (baseline): %.2f ms median\n", open);
    std::printf("the start call returns after:                      %.2f ms median (%.3f of the baseline)\n", startCall,
                startCall / open);
    std::printf("longest main-thread gap until it sounds:           %.2f ms median, %.2f ms at worst (%.3f of the baseline)\n",
                gap, bench::percentile(longestGaps, 100), gap / open);
    std::printf("longest gap of an idle event loop (50 ms):         %.2f ms median, %.2f ms at worst\n",
                bench::median(idleGaps), bench::percentile(idleGaps, 100));
    return 0;
}
