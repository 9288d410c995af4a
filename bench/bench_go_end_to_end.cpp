// GO at the speaker: from the command written to the terminal player's standard input
// (`quorvel-player play SHOW`, "togglePlayback" on the prepared first cue) to the first fragment
// with sound read from the sink's monitor by a low-latency recording stream. Beside it, measured
// the same way in the same run, the floor: a minimal client that switches an already open stream
// with the smallest buffer the server grants from silence to a tone. In the same trials: a
// crossfade's start ("crossfade" while the first cue plays: the second cue, on the other channel,
// is heard) and STOP ("stop": the last fragment with sound). And the first GO after the show was
// opened, with nothing prepared (a fresh player process each time). And GO from a show
// controller: the same player listening with --osc, fired by one UDP datagram "/go" (which starts
// the selected, prepared cue), in the same trials as the pipe's GO so that both see the same load.
//
// Goals: GO, crossfade start and STOP medians <= 4 ms, p90 <= 6 ms, medians within 2.5x of the
// floor's; the first GO's median at most 5 ms above the GO median; the OSC GO's median within
// 1.2x of the pipe's. The load average is printed
// beside the figures: on a shared machine they mean little without it. Each figure is one row
// named by the server and the path, so that runs against other servers stack into one table.
//
// Soak (--soak SECONDS): the player plays a steady tone from cue to cue with a crossfade every 3 s
// while `stress-ng --cpu 2` loads the machine; dropouts heard are counted on the monitor (the tone
// falling silent) and as the player reports them. Goal: none.
//
// Rewind depth (--rewind SINK[:MONITOR_MS]...): on each sink, a start over silence through the
// engine's PulseAudio stream, REWIND_TRIALS times (default 10): how far back the stream wrote it (the latency the
// server reports less the guard) and how many of its first frames the server dropped (it could not
// rewind that far), from a recording of the monitor whose latency (default 10 ms) sets how far ahead
// a null sink renders: 10 ms is a prompt sink, 40 ms one that buffers like a timer-driven device.
//
// Usage: bench_go_end_to_end [TRIALS [FIRST_GO_TRIALS]] | --soak SECONDS | --rewind SINK...
// (default 40 and 10; needs PULSE_SERVER from scripts/sound-server, either server, started with SOUND_SERVER_PLAIN=1
// as a desktop starts it, or without for the real-time row; build with
// CMAKE_BUILD_TYPE=Release). With GO_TRACE set, the player's state lines and each first GO's time
// are shown and the show is kept (its path is printed). GO_PLAYER names another build of
// quorvel-player to measure instead of this one's.

#include "AudioEngine.h"
#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "MinimalToneClient.h"
#include "MonitorCapture.h"
#include "OscMessage.h"
#include "OutputMixer.h"
#include "PulseAudioBackend.h"
#include "PulseAudioOutputStream.h"
#include "Voice.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

using namespace quorvel;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kSink = "stage";

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

QString serverName()
{
    const QString info = QString::fromUtf8(bench::run({"pactl", "info"}));
    for (const QString& line : info.split('\n'))
        if (line.startsWith(QStringLiteral("Server Name: ")))
            return line.mid(13);
    return QStringLiteral("?");
}

// Waits until the sink has been silent for a while, so that the next sound is the GO's.
void waitForSilence(const MonitorCapture& capture)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() - capture.lastSoundAt() < std::chrono::milliseconds(150) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Arms the capture, runs `go` and returns the milliseconds from its start to the sound.
double timeToSound(MonitorCapture& capture, const char* what, const std::function<void()>& go)
{
    capture.arm();
    const Clock::time_point start = Clock::now();
    go();
    const auto deadline = start + std::chrono::seconds(3);
    while (!capture.soundAt() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (!capture.soundAt())
        bench::fail(QStringLiteral("%1: no sound on the monitor within 3 s").arg(QString::fromLatin1(what)));
    return std::chrono::duration<double, std::milli>(*capture.soundAt() - start).count();
}

void send(QProcess& player, const char* line)
{
    player.write(line);
    player.write("\n");
    (void)player.waitForBytesWritten(1000);
}

QString playerBinary()
{
    // GO_PLAYER measures another build of the program (an earlier one, say) with this bench.
    return qEnvironmentVariable("GO_PLAYER", QStringLiteral(QUORVEL_PLAYER_BINARY));
}

QProcess* startPlayer(const QString& package, QObject* parent, const QStringList& options = {})
{
    auto* player = new QProcess(parent);
    player->setProcessChannelMode(qEnvironmentVariableIsSet("GO_TRACE") ? QProcess::ForwardedChannels : QProcess::ForwardedErrorChannel);
    player->start(playerBinary(), QStringList{QStringLiteral("play"), package} + options);
    if (!player->waitForStarted(5000))
        bench::fail(QStringLiteral("cannot start the player"));
    return player;
}

void quit(QProcess* player)
{
    send(*player, "quit");
    player->closeWriteChannel();
    if (!player->waitForFinished(5000))
        player->kill();
    player->waitForFinished(1000);
    delete player;
}

struct Series {
    std::vector<double> ms;
    QString loadBefore;
    QString loadAfter;
};

// One row of the table: the server and the path measured.
void print(const QString& server, const char* path, const Series& series)
{
    std::printf("%-40s %-24s %3zu  median %6.2f  p90 %6.2f  max %6.2f ms   load %s -> %s\n", qPrintable(server), path,
                series.ms.size(), bench::median(series.ms), bench::percentile(series.ms, 90),
                bench::percentile(series.ms, 100), qPrintable(series.loadBefore), qPrintable(series.loadAfter));
    std::fflush(stdout);
}

// The server's scheduling as the rows name it: real-time when its main thread runs under chrt.
QString serverLabel()
{
    QString label = serverName();
    QFile pidFile(qEnvironmentVariable("PULSE_RUNTIME_PATH") + QStringLiteral("/pid"));
    if (pidFile.open(QIODevice::ReadOnly)) {
        const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
        const QString policy = QString::fromUtf8(bench::run({"chrt", "-p", pid}));
        label += policy.contains(QStringLiteral("SCHED_OTHER")) ? QStringLiteral(", plain") : QStringLiteral(", real-time");
    }
    return label;
}

// A show of `cues` cues made of `tone` each, crossfades of `crossfadeSeconds`.
QString makeShow(const QTemporaryDir& dir, const QString& name, const QStringList& tones, double crossfadeSeconds)
{
    CueProjectStore store(dir.filePath(name + QStringLiteral("-support")));
    if (!store.createNewProject(dir.filePath(name)))
        bench::fail(QStringLiteral("cannot create the show"));
    store.importAudioFiles(tones);
    store.editProject(std::nullopt, [crossfadeSeconds](CueProject& project) { project.crossfadeDuration = crossfadeSeconds; });
    if (store.project().cues.size() != tones.size() || !store.save())
        bench::fail(QStringLiteral("cannot import the cues"));
    return dir.filePath(name + QStringLiteral(".qvp"));
}

QString makeTone(const QTemporaryDir& dir, const QString& name, const char* expression, int seconds)
{
    const QString path = dir.filePath(name);
    bench::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("aevalsrc=%1:s=48000:d=%2").arg(QLatin1String(expression)).arg(seconds), "-c:a",
                "pcm_s16le", path});
    return path;
}

int soak(QCoreApplication& app, MonitorCapture& capture, int seconds)
{
    QTemporaryDir dir;
    const int crossfades = seconds / 3;
    QStringList tones;
    const QString tone = makeTone(dir, QStringLiteral("steady.wav"), "0.5|0.5", 6);
    for (int i = 0; i <= crossfades + 1; ++i)
        tones << tone;
    const QString show = makeShow(dir, QStringLiteral("Soak"), tones, 2.0);
    const QString server = serverLabel();
    QProcess stress;
    stress.start(QStringLiteral("stress-ng"), {"--cpu", "2", "--timeout", QString::number(seconds + 10), "--quiet"});
    if (!stress.waitForStarted(5000))
        bench::fail(QStringLiteral("cannot start stress-ng (scripts/setup installs it)"));
    auto* player = new QProcess(&app);
    player->setProcessChannelMode(QProcess::SeparateChannels);
    player->start(playerBinary(), {QStringLiteral("play"), show});
    if (!player->waitForStarted(5000))
        bench::fail(QStringLiteral("cannot start the player"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const QString loadBefore = loadAverage();
    send(*player, "togglePlayback");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    capture.countGaps(true);
    for (int i = 0; i < crossfades; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        send(*player, "crossfade");
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int gaps = capture.gaps();
    capture.countGaps(false);
    const QString loadAfter = loadAverage();
    send(*player, "stop");
    player->readAllStandardOutput();
    const QString errors = QString::fromLocal8Bit(player->readAllStandardError());
    quit(player);
    stress.kill();
    stress.waitForFinished(5000);
    std::printf("%-40s %-24s %3d crossfades in %d s under stress-ng --cpu 2: %d gaps heard on the monitor; player: "
                "%s   load %s -> %s\n",
                qPrintable(server), "soak", crossfades, seconds, gaps,
                errors.contains(QStringLiteral("dropout")) ? qPrintable(errors.trimmed()) : "no dropout reported",
                qPrintable(loadBefore), qPrintable(loadAfter));
    return 0;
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
    const bool soaking = argc > 2 && QByteArray(argv[1]) == "--soak";
    if (argc > 2 && QByteArray(argv[1]) == "--rewind") {
        const int rewindTrials = std::max(1, qEnvironmentVariableIntValue("REWIND_TRIALS"));
        for (int i = 2; i < argc; ++i)
            rewindDepth(QString::fromLocal8Bit(argv[i]), qEnvironmentVariableIsSet("REWIND_TRIALS") ? rewindTrials : 10);
        return 0;
    }
    const int trials = !soaking && argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int firstTrials = !soaking && argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || !audio::PulseAudioBackend::serverAnswers(std::chrono::seconds(1)))
        bench::fail(QStringLiteral("no sound server answers; start one with scripts/sound-server and export its environment"));
    std::unique_ptr<MonitorCapture> capture = MonitorCapture::open(kSink);
    if (!capture)
        bench::fail(QStringLiteral("cannot record from the monitor of %1").arg(QString::fromStdString(kSink)));
    if (soaking)
        return soak(app, *capture, std::max(3, std::atoi(argv[2])));

    QTemporaryDir dir;
    dir.setAutoRemove(!qEnvironmentVariableIsSet("GO_TRACE"));
    // The first cue on the left, the second on the right: a crossfade's start is the right side sounding.
    const QString package = makeShow(dir, QStringLiteral("Go"),
                                     {makeTone(dir, QStringLiteral("left.wav"), "0.5|0", 30),
                                      makeTone(dir, QStringLiteral("right.wav"), "0|0.5", 30)},
                                     0.1);
    if (qEnvironmentVariableIsSet("GO_TRACE"))
        std::fprintf(stderr, "show: %s\n", qPrintable(package));
    std::mt19937 random(11);
    std::uniform_int_distribution<int> phaseMicros(0, 10000);
    const auto settle = [&] {
        waitForSilence(*capture);
        std::this_thread::sleep_for(std::chrono::microseconds(50000 + phaseMicros(random)));
    };
    const QString server = serverLabel();
    std::printf("GO at the speaker on %s, sink \"%s\"; %d trials after a warm-up, %d first GOs\n", qPrintable(server),
                kSink.c_str(), trials, firstTrials);

    // The floor.
    Series floor;
    {
        std::unique_ptr<MinimalToneClient> client = MinimalToneClient::open(kSink);
        if (!client)
            bench::fail(QStringLiteral("the minimal client cannot open a stream"));
        std::printf("floor client: granted buffer %.2f ms\n", client->grantedBufferMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        floor.loadBefore = loadAverage();
        for (int i = -3; i < trials; ++i) {
            settle();
            const double ms = timeToSound(*capture, "floor", [&] { client->sound(true); });
            client->sound(false);
            if (i >= 0)
                floor.ms.push_back(ms);
        }
        floor.loadAfter = loadAverage();
    }

    // GO on the prepared cue of a running show, then a crossfade into the second cue, then STOP;
    // then GO over OSC.
    Series go;
    Series crossfade;
    Series stop;
    Series osc;
    {
        quint16 port = 0;
        {
            QUdpSocket probe;
            if (!probe.bind(QHostAddress::LocalHost, 0))
                bench::fail(QStringLiteral("no free UDP port"));
            port = probe.localPort();
        }
        QProcess* player = startPlayer(package, &app, {QStringLiteral("--osc"), QStringLiteral("127.0.0.1:%1").arg(port)});
        QUdpSocket controller;
        const QByteArray oscGo = OscPackets::encode(OscMessage{QStringLiteral("/go"), {}});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        go.loadBefore = loadAverage();
        for (int i = -3; i < trials; ++i) {
            send(*player, "stop");  // the first cue, prepared at its start
            settle();
            const double goMs = timeToSound(*capture, "GO", [&] { send(*player, "togglePlayback"); });
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + phaseMicros(random) / 1000));
            capture->arm(1);
            const double crossfadeMs = timeToSound(*capture, "crossfade", [&] { send(*player, "crossfade"); });
            capture->arm();
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + phaseMicros(random) / 1000));
            const Clock::time_point stopAt = Clock::now();
            send(*player, "stop");
            waitForSilence(*capture);
            const double stopMs = std::chrono::duration<double, std::milli>(capture->lastSoundAt() - stopAt).count();
            send(*player, "stop");  // the first cue again
            settle();
            const double oscMs = timeToSound(*capture, "OSC GO", [&] {
                controller.writeDatagram(oscGo, QHostAddress::LocalHost, port);
            });
            if (i >= 0) {
                go.ms.push_back(goMs);
                crossfade.ms.push_back(crossfadeMs);
                stop.ms.push_back(stopMs);
                osc.ms.push_back(oscMs);
            } else {
                std::printf("warm-up %d: GO %.2f, crossfade %.2f, STOP %.2f, OSC GO %.2f ms\n", i + 4, goMs, crossfadeMs,
                            stopMs, oscMs);
            }
        }
        go.loadAfter = loadAverage();
        crossfade.loadBefore = stop.loadBefore = osc.loadBefore = go.loadBefore;
        crossfade.loadAfter = stop.loadAfter = osc.loadAfter = go.loadAfter;
        quit(player);
    }

    // The first GO after the show was opened: nothing prepared, no output opened by a cue yet.
    Series first;
    first.loadBefore = loadAverage();
    for (int i = 0; i < firstTrials; ++i) {
        settle();
        QProcess* player = startPlayer(package, &app);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        settle();
        first.ms.push_back(timeToSound(*capture, "first GO", [&] { send(*player, "togglePlayback"); }));
        if (qEnvironmentVariableIsSet("GO_TRACE"))
            std::fprintf(stderr, "first GO %d: %.2f ms\n", i + 1, first.ms.back());
        quit(player);
    }
    first.loadAfter = loadAverage();

    print(server, "floor (minimal client)", floor);
    print(server, "GO, prepared cue", go);
    print(server, "crossfade start", crossfade);
    print(server, "STOP", stop);
    print(server, "GO over OSC (UDP)", osc);
    if (firstTrials > 0)
        print(server, "first GO after opening", first);
    bool met = true;
    for (const auto& [name, series] : {std::pair{"GO", &go}, std::pair{"crossfade start", &crossfade}, std::pair{"STOP", &stop}}) {
        const double ratio = bench::median(series->ms) / std::max(bench::median(floor.ms), 1e-9);
        std::printf("%s median / floor median = %.2f (goal <= 2.5)\n", name, ratio);
        met = met && bench::median(series->ms) <= 4.0 && bench::percentile(series->ms, 90) <= 6.0 && ratio <= 2.5;
    }
    const double oscRatio = bench::median(osc.ms) / std::max(bench::median(go.ms), 1e-9);
    std::printf("OSC GO median / GO median = %.2f (goal <= 1.2)\n", oscRatio);
    met = met && oscRatio <= 1.2;
    if (firstTrials > 0) {
        const double firstExtra = bench::median(first.ms) - bench::median(go.ms);
        std::printf("first GO median - GO median = %.2f ms (goal <= 5)\n", firstExtra);
        met = met && firstExtra <= 5.0;
    }
    std::printf("%s\n", met ? "all goals met" : "some goals missed");
    return 0;
}
