// Waveform analysis of a 60-minute stereo 44.1 kHz file in WAV, FLAC and MP3, in the same run as
// `ffmpeg -i FILE -f null -` on the same file (the decoding bound):
//  - a whole-file analysis without cache; goal: within 1.2x of the decoding bound for MP3 and FLAC;
//  - a cached load through WaveformModel (disk cache, new model each time); goal: under 5 ms;
//  - peak memory: the growth of the maximum resident size over an analysis of a 1-minute file and
//    then of the 60-minute file; goal: no growth with the file's length (one reused block buffer).
//
// Usage: bench_waveform [RUNS]   (default 3; build with CMAKE_BUILD_TYPE=Release)

#include "BenchSupport.h"
#include "AudioFileReader.h"
#include "WaveformAnalyzer.h"
#include "WaveformCache.h"
#include "WaveformModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace quorvel;
using bench::fail;
using bench::run;

namespace {

constexpr int minutes = 60;

// One minute of pink noise, encoded once.
QString makeMinute(const QDir& dir, const QString& name, const QStringList& codec)
{
    const QString path = dir.filePath(name);
    run(QStringList{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=60:c=pink:r=44100:a=0.3", "-ac",
            "2"}
        + codec + QStringList{path});
    return path;
}

// The minute repeated into an hour: copied without re-encoding where the muxer then states the
// whole length (WAV, MP3), else encoded from `source` (FLAC keeps the copied header's length).
QString makeHour(const QDir& dir, const QString& name, const QString& minute, const QStringList& codec,
    const QString& source)
{
    const QString path = dir.filePath(name);
    if (source.isEmpty()) {
        run(QStringList{"ffmpeg", "-v", "error", "-y", "-stream_loop", QString::number(minutes - 1), "-i", minute,
            "-c", "copy", path});
    } else {
        run(QStringList{"ffmpeg", "-v", "error", "-y", "-i", source} + codec + QStringList{path});
    }
    auto reader = AudioFileReader::open(path);
    if (!reader)
        fail(reader.error().description());
    const double seconds = double(reader.value()->lengthInFrames()) / reader.value()->sampleRate();
    if (std::abs(seconds - minutes * 60.0) > 5.0)  // an MP3 copy repeats the encoder padding
        fail(QStringLiteral("%1 lasts %2 s").arg(name).arg(seconds));
    return path;
}

long maxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void analyzeOnce(const QString& path)
{
    auto peaks = WaveformAnalyzer::analyze(path, WaveformModel::targetSampleCount, 0.0, std::nullopt, {});
    if (!peaks)
        fail(peaks.error().fileError.description());
}

void compare(const char* label, const QString& hour, int runs)
{
    const double decoding = bench::medianMilliseconds(runs, [&] {
        run({"ffmpeg", "-v", "error", "-nostdin", "-i", hour, "-f", "null", "-"});
    });
    const double analysis = bench::medianMilliseconds(runs, [&] { analyzeOnce(hour); });

    // A cached load: the analysis above wrote nothing, so write the cache as a first load would.
    WaveformModel warm;
    warm.load(hour);
    while (warm.isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double cached = bench::medianMilliseconds(std::max(runs, 5), [&] {
        WaveformModel model;
        model.load(hour);
        while (model.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (model.samples().size() != WaveformModel::targetSampleCount)
            fail(QStringLiteral("cached load gave %1 samples").arg(model.samples().size()));
    });
    QFile::remove(WaveformCache::cachePath(hour));

    std::printf("%-5s analysis %9.1f ms   ffmpeg decode %9.1f ms   ratio %5.2f   cached load %6.2f ms\n", label,
        analysis, decoding, analysis / decoding, cached);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir temporary;
    if (!temporary.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QDir dir(temporary.path());

    struct Format {
        const char* label;
        QString name;
        QStringList codec;
    };
    const std::vector<Format> formats{
        {"WAV", "hour.wav", {"-c:a", "pcm_s16le"}},
        {"FLAC", "hour.flac", {"-c:a", "flac"}},
        {"MP3", "hour.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
    };

    std::printf("60-minute stereo 44.1 kHz files, median of %d runs\n", runs);
    QString hourWave;
    for (const Format& format : formats) {
        const QString minute = makeMinute(dir, QStringLiteral("minute-") + format.name, format.codec);
        const bool isFlac = format.name.endsWith(QStringLiteral(".flac"));
        const QString hour = makeHour(dir, format.name, minute, format.codec, isFlac ? hourWave : QString());
        if (format.name.endsWith(QStringLiteral(".wav")))
            hourWave = hour;

        const long before = maxResidentKilobytes();
        analyzeOnce(minute);
        const long afterMinute = maxResidentKilobytes();
        analyzeOnce(hour);
        const long afterHour = maxResidentKilobytes();
        std::printf("%-5s max resident size growth: 1-minute analysis %ld KiB, then 60-minute analysis %ld KiB\n",
            format.label, afterMinute - before, afterHour - afterMinute);

        compare(format.label, hour, runs);
        if (hour != hourWave)
            QFile::remove(hour);
    }
    return 0;
}
