// Opening a 60-minute file with the audio file reader, which measures its exact length, against
// ffprobe reading the length that the same file states (its stream duration), in the same run:
//  - an MP3 (CBR) with a LAME Info tag: the tag gives the exact length; goal: within 1x of ffprobe;
//  - a WAV: the header gives it; goal: within 1x of ffprobe;
//  - a VBR MP3 without Xing/Info tag: nothing states the length, so the reader decodes the whole file
//    once (ffprobe only estimates it); printed to show what that fallback costs.
//
// Usage: bench_audio_probe [RUNS]   (default 5; build with CMAKE_BUILD_TYPE=Release)

#include "BenchSupport.h"
#include "AudioFileReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace quorvel;
using bench::fail;
using bench::run;

namespace {

constexpr int minutes = 60;

// One minute of a noise-like signal, encoded, then repeated into an hour without re-encoding.
void makeHourLongMp3(const QString& path, const QStringList& codec, const QStringList& muxerOptions, const QDir& dir)
{
    const QString minute = dir.filePath(QFileInfo(path).completeBaseName() + "-minute.mp3");
    run(QStringList{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=60:c=pink:r=44100:a=0.3", "-ac",
            "2"}
        + codec + QStringList{minute});
    run(QStringList{"ffmpeg", "-v", "error", "-y", "-stream_loop", QString::number(minutes - 1), "-i", minute, "-c",
            "copy"}
        + muxerOptions + QStringList{path});
}

void compare(const char* label, const QString& path, int runs)
{
    qint64 length = 0;
    double sampleRate = 0;
    const auto open = [&] {
        auto reader = AudioFileReader::open(path);
        if (!reader)
            fail(reader.error().description());
        length = reader.value()->lengthInFrames();
        sampleRate = reader.value()->sampleRate();
    };
    QByteArray stated;
    const auto probe = [&] {
        stated = run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=duration", "-of",
            "default=noprint_wrappers=1:nokey=1", path});
    };
    open();  // warm the page cache
    probe();
    const double readerTime = bench::medianMilliseconds(runs, open);
    const double probeTime = bench::medianMilliseconds(runs, probe);
    std::printf("%-32s reader %8.2f ms  ffprobe %7.2f ms  ratio %6.3fx  length %lld frames = %.3f s "
                "(ffprobe states %s s)\n",
        label, readerTime, probeTime, readerTime / probeTime, static_cast<long long>(length), double(length) / sampleRate,
        stated.trimmed().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir temporary;
    if (!temporary.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QDir dir(temporary.path());

    QElapsedTimer setup;
    setup.start();
    const QString cbr = dir.filePath("hour-cbr.mp3");
    const QString vbr = dir.filePath("hour-vbr-no-xing.mp3");
    const QString wav = dir.filePath("hour.wav");
    makeHourLongMp3(cbr, {"-c:a", "libmp3lame", "-b:a", "128k"}, {}, dir);
    makeHourLongMp3(vbr, {"-c:a", "libmp3lame", "-q:a", "4"}, {"-write_xing", "0"}, dir);
    run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
        QStringLiteral("sine=f=440:r=44100:d=%1").arg(minutes * 60), "-ac", "2", "-c:a", "pcm_s16le", wav});
    std::printf("bench_audio_probe: %d-minute files made in %.1f s; medians of %d runs\n", minutes,
        double(setup.elapsed()) / 1000.0, runs);

    compare("MP3 CBR, LAME Info tag", cbr, runs);
    compare("WAV 16-bit stereo", wav, runs);
    // The full decode takes seconds: fewer runs.
    compare("MP3 VBR, no Xing tag (decodes)", vbr, std::min(runs, 3));
    return 0;
}
