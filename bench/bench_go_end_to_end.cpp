// GO at the speaker over the PulseAudio protocol (PulseAudio itself or PipeWire's pulse server):
// the player (QUORVEL_AUDIO_BACKEND=pulse) against the floor of a minimal PulseAudio client, read
// from the monitor of the sink "stage" by a recording stream with 0.5 ms fragments. What is
// measured, the goals and the soak are PlayerPipeDriver's; bench_go_pipewire measures the same on
// native PipeWire.
//
// Rewind depth (--rewind SINK[:MONITOR_MS]...): on each sink, a start over silence through the
// engine's PulseAudio stream, REWIND_TRIALS times (default 10): how far back the stream wrote it (the latency the
// server reports less the guard) and how many of its first frames the server dropped (it could not
// rewind that far), from a recording of the monitor whose latency (default 10 ms) sets how far ahead
// a null sink renders: 10 ms is a prompt sink, 40 ms one that buffers like a timer-driven device.
//
// Usage: bench_go_end_to_end [TRIALS [FIRST_GO_TRIALS]] | --soak SECONDS | --seams [SEAMS [TRIALS]]
//        | --osc-flood [TRIALS] | --rewind SINK...
// (default 40 and 10; needs PULSE_SERVER from scripts/sound-server, either server, started with SOUND_SERVER_PLAIN=1
// as a desktop starts it, or without for the real-time row; build with
// CMAKE_BUILD_TYPE=Release). GO_TRACE and GO_PLAYER as PlayerPipeDriver says.

#include "AudioEngine.h"
#include "BenchSupport.h"
#include "MinimalToneClient.h"
#include "MonitorCapture.h"
#include "OutputMixer.h"
#include "PlayerPipeDriver.h"
#include "PulseAudioBackend.h"
#include "PulseAudioOutputStream.h"
#include "Voice.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace quorvel;

namespace {

QString serverName()
{
    const QString info = QString::fromUtf8(bench::run({"pactl", "info"}));
    for (const QString& line : info.split('\n'))
        if (line.startsWith(QStringLiteral("Server Name: ")))
            return line.mid(13);
    return QStringLiteral("?");
}

// The server and its scheduling, as the rows name it.
QString serverLabel()
{
    return PlayerPipeDriver::serverLabel(serverName());
}

// Frame k of the probe's voice holds k + 1 in units of 2^-15 on the left, exact on any sink format.
void fillNumbered(audio::Voice& voice, int frames)
{
    audio::MixerCommand seek;
    seek.type = audio::MixerCommand::Type::seek;
    seek.generation = 1;
    voice.apply(seek);
    voice.ring().beginSegment(1);
    std::vector<float> samples(std::size_t(2 * frames), 0.0f);
    for (int k = 0; k < frames; ++k)
        samples[std::size_t(2 * k)] = float(k + 1) / 32768.0f;
    (void)voice.ring().write(samples.data(), frames);
    voice.ring().endSegment();
}

void rewindDepth(const QString& sinkAndLatency, int trials)
{
    const QString sink = sinkAndLatency.section(':', 0, 0);
    const QString monitorMs = sinkAndLatency.section(':', 1, 1).isEmpty() ? QStringLiteral("10") : sinkAndLatency.section(':', 1, 1);
    const QString server = serverLabel();
    std::vector<double> writtenMs;
    std::vector<double> lostMs;
    int plain = 0;
    for (int trial = 0; trial < trials; ++trial) {
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("monitor.raw"));
        QProcess recorder;
        recorder.setStandardOutputFile(raw);
        recorder.start(QStringLiteral("parec"), {"--raw", "--format=float32le", "--rate=48000", "--channels=2",
                                                 "--latency-msec=" + monitorMs, "-d", sink + ".monitor"});
        if (!recorder.waitForStarted(5000))
            bench::fail(QStringLiteral("cannot record %1").arg(sink));
        audio::OutputMixer mixer;
        audio::Voice voice(48000);
        fillNumbered(voice, 4800);
        audio::MixerCommand command;
        command.type = audio::MixerCommand::Type::attach;
        command.voice = &voice;
        (void)mixer.send(command);
        audio::PulseAudioBackend backend;
        std::unique_ptr<audio::AudioOutputStream> opened = backend.openStream(
            sink.toStdString(), {48000, 2, audio::AudioEngine::defaultPeriodFrames, audio::AudioEngine::defaultBufferFrames}, mixer);
        auto* stream = dynamic_cast<audio::PulseAudioOutputStream*>(opened.get());
        if (!stream || !stream->start())
            bench::fail(QStringLiteral("cannot play to %1").arg(sink));
        std::this_thread::sleep_for(std::chrono::milliseconds(400 + trial * 7));
        command.type = audio::MixerCommand::Type::play;
        (void)mixer.send(command);
        stream->changesQueued();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        stream->stop();
        (void)mixer.reclaimAfterStop();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        recorder.terminate();
        recorder.waitForFinished(5000);
        QFile file(raw);
        if (!file.open(QIODevice::ReadOnly))
            bench::fail(QStringLiteral("no recording"));
        const QByteArray bytes = file.readAll();
        const auto* samples = reinterpret_cast<const float*>(bytes.constData());
        int first = 0;
        for (qsizetype i = 0; i + 1 < bytes.size() / qsizetype(sizeof(float)) && first == 0; i += 2)
            first = int(std::lround(samples[i] * 32768.0f));
        if (stream->rewindCount() == 0) {
            ++plain;
            continue;
        }
        writtenMs.push_back(stream->lastRewindFrames() / 48.0);
        lostMs.push_back(std::max(first - 1, 0) / 48.0);
    }
    if (writtenMs.empty()) {
        std::printf("%-40s %-24s no start was written over (%d plain writes)\n", qPrintable(server),
                    qPrintable(QStringLiteral("rewind on %1").arg(sinkAndLatency)), plain);
        return;
    }
    std::printf("%-40s %-24s %3zu  written back median %6.2f ms (min %6.2f), of it not heard median %6.2f ms (max "
                "%6.2f); %d plain writes\n",
                qPrintable(server), qPrintable(QStringLiteral("rewind on %1").arg(sinkAndLatency)), writtenMs.size(),
                bench::median(writtenMs), bench::percentile(writtenMs, 0), bench::median(lostMs),
                bench::percentile(lostMs, 100), plain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--rewind") {
        const int rewindTrials = std::max(1, qEnvironmentVariableIntValue("REWIND_TRIALS"));
        for (int i = 2; i < argc; ++i)
            rewindDepth(QString::fromLocal8Bit(argv[i]), qEnvironmentVariableIsSet("REWIND_TRIALS") ? rewindTrials : 10);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || !audio::PulseAudioBackend::serverAnswers(std::chrono::seconds(1)))
        bench::fail(QStringLiteral("no sound server answers; start one with scripts/sound-server and export its environment"));
    std::unique_ptr<MonitorCapture> capture = MonitorCapture::open(PlayerPipeDriver::kSink);
    if (!capture)
        bench::fail(QStringLiteral("cannot record from the monitor of %1").arg(QString::fromLatin1(PlayerPipeDriver::kSink)));
    PlayerPipeDriver driver(
        serverLabel(), *capture, [] { return MinimalToneClient::open(PlayerPipeDriver::kSink); },
        [] {
            return MinimalToneClient::open(PlayerPipeDriver::kSink, 1000.0 * audio::AudioEngine::defaultBufferFrames
                                                                        / audio::AudioEngine::defaultSampleRate);
        },
        QStringLiteral("pulse"));
    return driver.run(argc, argv);
}
