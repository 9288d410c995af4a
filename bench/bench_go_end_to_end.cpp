// GO at the speaker: from the command written to the terminal player's standard input
// (`quorvel-player play SHOW`, "togglePlayback" on the prepared first cue) to the first fragment
// with sound read from the sink's monitor by a low-latency recording stream. Beside it, measured
// the same way in the same run, the floor: a minimal client that switches an already open stream
// with the smallest buffer the server grants from silence to a tone. And the first GO after the
// show was opened, with nothing prepared (a fresh player process each time). And GO from a show
// controller: the same player listening with --osc, fired by one UDP datagram "/go" (which
// starts the selected, prepared cue), alternating with the pipe's GO so that both see the same load.
//
// Goals: GO median <= 4 ms, p90 <= 6 ms, median within 2.5x of the floor's; the first GO's median
// at most 5 ms above the GO median; the OSC GO's median within 1.2x of the pipe's. The load average is printed beside the figures: on a shared
// machine they mean little without it.
//
// Usage: bench_go_end_to_end [TRIALS [FIRST_GO_TRIALS]]   (default 40 and 10; needs PULSE_SERVER
// from scripts/sound-server, either server; build with CMAKE_BUILD_TYPE=Release). With GO_TRACE
// set, the player's state lines and each first GO's time are shown and the show is kept (its path
// is printed). GO_PLAYER names another build of quorvel-player to measure instead of this one's.

#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "MinimalToneClient.h"
#include "MonitorCapture.h"
#include "OscMessage.h"
#include "PulseAudioBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QUdpSocket>
#include <QTemporaryDir>

#include <chrono>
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

QProcess* startPlayer(const QString& package, QObject* parent, const QStringList& options = {})
{
    auto* player = new QProcess(parent);
    player->setProcessChannelMode(qEnvironmentVariableIsSet("GO_TRACE") ? QProcess::ForwardedChannels : QProcess::ForwardedErrorChannel);
    // GO_PLAYER measures another build of the program (an earlier one, say) with this bench.
    player->start(qEnvironmentVariable("GO_PLAYER", QStringLiteral(QUORVEL_PLAYER_BINARY)), QStringList{QStringLiteral("play"), package} + options);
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

void print(const char* label, const Series& series)
{
    std::printf("%-26s %3zu  median %6.2f  p90 %6.2f  max %6.2f ms   load %s -> %s\n", label, series.ms.size(),
                bench::median(series.ms), bench::percentile(series.ms, 90), bench::percentile(series.ms, 100),
                qPrintable(series.loadBefore), qPrintable(series.loadAfter));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int firstTrials = argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || !audio::PulseAudioBackend::serverAnswers(std::chrono::seconds(1)))
        bench::fail(QStringLiteral("no sound server answers; start one with scripts/sound-server and export its environment"));

    QTemporaryDir dir;
    dir.setAutoRemove(!qEnvironmentVariableIsSet("GO_TRACE"));
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    bench::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "aevalsrc=0.5|0.5:s=48000:d=30", "-c:a", "pcm_f32le",
                tone});
    const QString package = dir.filePath(QStringLiteral("Go.qvp"));
    {
        CueProjectStore store(dir.filePath(QStringLiteral("support")));
        if (!store.createNewProject(dir.filePath(QStringLiteral("Go"))))
            bench::fail(QStringLiteral("cannot create the show"));
        store.importAudioFiles({tone});
        if (store.project().cues.size() != 1 || !store.save())
            bench::fail(QStringLiteral("cannot import the cue"));
    }

    if (qEnvironmentVariableIsSet("GO_TRACE"))
        std::fprintf(stderr, "show: %s\n", qPrintable(package));
    std::unique_ptr<MonitorCapture> capture = MonitorCapture::open(kSink);
    if (!capture)
        bench::fail(QStringLiteral("cannot record from the monitor of %1").arg(QString::fromStdString(kSink)));
    std::mt19937 random(11);
    std::uniform_int_distribution<int> phaseMicros(0, 10000);
    const auto settle = [&] {
        waitForSilence(*capture);
        std::this_thread::sleep_for(std::chrono::microseconds(50000 + phaseMicros(random)));
    };

    std::printf("GO at the speaker on %s, sink \"%s\"; %d trials after a warm-up, %d first GOs\n",
                qPrintable(serverName()), kSink.c_str(), trials, firstTrials);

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

    // GO on the prepared cue of a running show, from the pipe and over OSC in turn.
    Series go;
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
        osc.loadBefore = go.loadBefore;
        for (int i = -3; i < trials; ++i) {
            send(*player, "stop");  // the first cue, prepared at its start
            settle();
            const double ms = timeToSound(*capture, "GO", [&] { send(*player, "togglePlayback"); });
            send(*player, "stop");
            settle();
            const double oscMs = timeToSound(*capture, "OSC GO", [&] {
                controller.writeDatagram(oscGo, QHostAddress::LocalHost, port);
            });
            if (i >= 0) {
                go.ms.push_back(ms);
                osc.ms.push_back(oscMs);
            } else {
                std::printf("warm-up GO %d: %.2f ms, over OSC %.2f ms\n", i + 4, ms, oscMs);
            }
        }
        go.loadAfter = loadAverage();
        osc.loadAfter = go.loadAfter;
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

    print("floor (minimal client)", floor);
    print("GO, prepared cue", go);
    print("GO over OSC (UDP)", osc);
    if (firstTrials > 0)
        print("first GO after opening", first);
    const double ratio = bench::median(go.ms) / std::max(bench::median(floor.ms), 1e-9);
    const double firstExtra = bench::median(first.ms) - bench::median(go.ms);
    std::printf("GO median / floor median = %.2f (goal <= 2.5)\n", ratio);
    const double oscRatio = bench::median(osc.ms) / std::max(bench::median(go.ms), 1e-9);
    std::printf("OSC GO median / GO median = %.2f (goal <= 1.2)\n", oscRatio);
    if (firstTrials > 0)
        std::printf("first GO median - GO median = %.2f ms (goal <= 5)\n", firstExtra);
    const bool met = bench::median(go.ms) <= 4.0 && bench::percentile(go.ms, 90) <= 6.0 && ratio <= 2.5 && oscRatio <= 1.2
        && (firstTrials == 0 || firstExtra <= 5.0);
    std::printf("%s\n", met ? "all goals met" : "some goals missed");
    return 0;
}
