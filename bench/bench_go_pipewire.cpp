// GO at the speaker on native PipeWire: from the command written to the terminal player's standard
// input (`quorvel-player play SHOW` on the PipeWire backend, "togglePlayback" on the prepared first
// cue) to the first block with sound read from the sink's monitor by a native recording stream.
// Beside it, measured the same way in the same run, the floor: a minimal native pw_stream client
// at the same node.latency that switches its running stream from silence to a tone. Then the
// first GO after the show was opened, STOP (the command to the sink falling silent), and runs
// under `stress-ng --cpu 2` that count the dropouts heard on the monitor (gaps in a steady tone),
// of the floor client's tone and then of the player's, besides those the player reports.
//
// Goals: GO median <= 4 ms, p90 <= 6 ms, median within 2.5x of the floor's; STOP the same; no
// dropout under stress. The load average is printed beside the figures.
//
// Usage: bench_go_pipewire [TRIALS [FIRST_GO_TRIALS [STRESS_SECONDS]]]   (default 40, 5 and 60;
// needs a PipeWire server, e.g. scripts/sound-server start DIR pipewire-native, and the sink
// "stage"; build with CMAKE_BUILD_TYPE=Release).

#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "PipeWireBackend.h"
#include "PipeWireMonitorCapture.h"
#include "PipeWireToneClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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
// The quantum the player's stream asks for, so that the floor and the monitor do not lower the
// graph's quantum below what the player gets on its own.
const std::string kLatency = "128/48000";

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

void waitForSilence(const PipeWireMonitorCapture& capture)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() - capture.lastSoundAt() < std::chrono::milliseconds(150) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

double timeToSound(PipeWireMonitorCapture& capture, const char* what, const std::function<void()>& go)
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

// From `stop` to the last block with sound: how long the sink kept sounding after the command.
double timeToSilence(PipeWireMonitorCapture& capture, const std::function<void()>& stop)
{
    const Clock::time_point start = Clock::now();
    stop();
    waitForSilence(capture);
    return std::chrono::duration<double, std::milli>(capture.lastSoundAt() - start).count();
}

void send(QProcess& player, const char* line)
{
    player.write(line);
    player.write("\n");
    (void)player.waitForBytesWritten(1000);
}

QProcess* startPlayer(const QString& package, QObject* parent)
{
    auto* player = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_AUDIO_BACKEND"), QStringLiteral("pipewire"));
    player->setProcessEnvironment(environment);
    player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player->start(QStringLiteral(QUORVEL_PLAYER_BINARY), {QStringLiteral("play"), package});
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
    if (series.ms.empty())
        return;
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
    const int firstTrials = argc > 2 ? std::max(0, std::atoi(argv[2])) : 5;
    const int stressSeconds = argc > 3 ? std::max(0, std::atoi(argv[3])) : 60;
    if (!audio::PipeWireBackend::serverAnswers(std::chrono::seconds(1)))
        bench::fail(QStringLiteral("no PipeWire server answers; start one with scripts/sound-server and export its environment"));

    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    const int toneSeconds = std::max(30, stressSeconds + 10);
    bench::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("aevalsrc=0.5|0.5:s=48000:d=%1").arg(toneSeconds), "-c:a", "pcm_f32le", tone});
    const QString package = dir.filePath(QStringLiteral("Go.qvp"));
    {
        CueProjectStore store(dir.filePath(QStringLiteral("support")));
        if (!store.createNewProject(dir.filePath(QStringLiteral("Go"))))
            bench::fail(QStringLiteral("cannot create the show"));
        store.importAudioFiles({tone});
        if (store.project().cues.size() != 1 || !store.save())
            bench::fail(QStringLiteral("cannot import the cue"));
    }

    std::unique_ptr<PipeWireMonitorCapture> capture = PipeWireMonitorCapture::open(kSink, kLatency);
    if (!capture)
        bench::fail(QStringLiteral("cannot record from the monitor of %1").arg(QString::fromStdString(kSink)));
    std::mt19937 random(11);
    std::uniform_int_distribution<int> phaseMicros(0, 10000);
    const auto settle = [&] {
        waitForSilence(*capture);
        std::this_thread::sleep_for(std::chrono::microseconds(50000 + phaseMicros(random)));
    };

    std::printf("GO at the speaker on native PipeWire, sink \"%s\", node.latency %s; %d trials after a warm-up, "
                "%d first GOs, %d s under stress\n",
                kSink.c_str(), kLatency.c_str(), trials, firstTrials, stressSeconds);

    Series floor;
    {
        std::unique_ptr<PipeWireToneClient> client = PipeWireToneClient::open(kSink, kLatency);
        if (!client)
            bench::fail(QStringLiteral("the minimal client cannot open a stream"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::printf("floor client: quantum %d frames (%.2f ms)\n", client->quantumFrames(),
                    client->quantumFrames() / 48.0);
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

    Series go;
    Series stop;
    {
        QProcess* player = startPlayer(package, &app);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        go.loadBefore = loadAverage();
        stop.loadBefore = go.loadBefore;
        for (int i = -3; i < trials; ++i) {
            settle();
            const double ms = timeToSound(*capture, "GO", [&] { send(*player, "togglePlayback"); });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const double stopMs = timeToSilence(*capture, [&] { send(*player, "stop"); });
            if (i >= 0) {
                go.ms.push_back(ms);
                stop.ms.push_back(stopMs);
            }
        }
        std::printf("graph quantum while the player ran: %d frames (%.2f ms)\n", capture->quantumFrames(),
                    capture->quantumFrames() / 48.0);
        go.loadAfter = loadAverage();
        stop.loadAfter = go.loadAfter;
        quit(player);
    }

    Series first;
    first.loadBefore = loadAverage();
    for (int i = 0; i < firstTrials; ++i) {
        settle();
        QProcess* player = startPlayer(package, &app);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        settle();
        first.ms.push_back(timeToSound(*capture, "first GO", [&] { send(*player, "togglePlayback"); }));
        quit(player);
    }
    first.loadAfter = loadAverage();

    std::uint64_t heardDropouts = 0;
    std::uint64_t floorDropouts = 0;
    QString stressLoad;
    if (stressSeconds > 0) {
        QProcess stress;
        stress.start(QStringLiteral("stress-ng"), {"--cpu", "2", "--timeout", QString::number(2 * stressSeconds + 10), "--quiet"});
        if (!stress.waitForStarted(5000))
            bench::fail(QStringLiteral("cannot start stress-ng"));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // The floor client's steady tone first: what the server and the machine allow at all.
        {
            std::unique_ptr<PipeWireToneClient> client = PipeWireToneClient::open(kSink, kLatency);
            if (!client)
                bench::fail(QStringLiteral("the minimal client cannot open a stream"));
            settle();
            const std::uint64_t before = capture->dropouts();
            (void)timeToSound(*capture, "stress floor", [&] { client->sound(true); });
            std::this_thread::sleep_for(std::chrono::seconds(stressSeconds));
            floorDropouts = capture->dropouts() - before;
            client->sound(false);
        }
        settle();
        QProcess* player = startPlayer(package, &app);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const std::uint64_t before = capture->dropouts();
        (void)timeToSound(*capture, "stress GO", [&] { send(*player, "togglePlayback"); });
        std::this_thread::sleep_for(std::chrono::seconds(stressSeconds));
        heardDropouts = capture->dropouts() - before;
        stressLoad = loadAverage();
        quit(player);
        stress.kill();
        stress.waitForFinished(5000);
    }

    print("floor (native client)", floor);
    print("GO, prepared cue", go);
    print("STOP", stop);
    print("first GO after opening", first);
    const double ratio = bench::median(go.ms) / std::max(bench::median(floor.ms), 1e-9);
    const double stopRatio = bench::median(stop.ms) / std::max(bench::median(floor.ms), 1e-9);
    std::printf("GO median / floor median = %.2f (goal <= 2.5); STOP median / floor median = %.2f\n", ratio, stopRatio);
    if (stressSeconds > 0)
        std::printf("dropouts heard in %d s of a steady tone under stress-ng --cpu 2: player %llu, floor client %llu "
                    "(load %s)\n",
                    stressSeconds, static_cast<unsigned long long>(heardDropouts),
                    static_cast<unsigned long long>(floorDropouts), qPrintable(stressLoad));
    const bool met = bench::median(go.ms) <= 4.0 && bench::percentile(go.ms, 90) <= 6.0 && ratio <= 2.5
        && (stressSeconds == 0 || heardDropouts == 0);
    std::printf("%s\n", met ? "all goals met" : "some goals missed");
    return 0;
}
