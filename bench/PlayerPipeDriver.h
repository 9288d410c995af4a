#pragma once

// GO at the speaker, the same on every sound server: from the command written to the terminal
// player's standard input (`quorvel-player play SHOW`, "togglePlayback" on the prepared first cue)
// to the first block with sound read from the sink's monitor. Beside it, measured the same way in
// the same run, the floor: a minimal client that switches an already open stream with the smallest
// buffer the server grants from silence to a tone. In the same trials: a crossfade's start
// ("crossfade" while the first cue plays: the second cue, on the other channel, is heard) and STOP
// ("stop": the last block with sound). GO from a show controller: the same player listening with
// --osc, fired by one UDP datagram "/go" (which starts the selected, prepared cue), in the same
// trials as the pipe's GO so that both see the same load. And the first GO after the show was
// opened, with nothing prepared (a fresh player process each time).
//
// Goals: GO, crossfade start and STOP medians <= 4 ms, p90 <= 6 ms, medians within 2.5x of the
// floor's; the first GO's median at most 5 ms above the GO median; the OSC GO's median within
// 1.2x of the pipe's. The load average is printed beside the figures: on a shared machine they
// mean little without it. Each figure is one row named by the server and the path, so that runs
// against several servers stack into one table.
//
// Soak (--soak SECONDS, at least 5): under `stress-ng --cpu 2`, first the floor client's steady
// tone for SECONDS (what the server and the machine allow at all), then the player playing a
// steady tone from cue to cue for SECONDS with a 2 s crossfade every 3 s; dropouts are counted on
// the monitor (the tone falling silent) and as the player reports them. Goal: none from the player.
//
// OSC under a flood (--osc-flood [TRIALS], default 30): the player listening on every address
// with a passcode, GO by "/go" over loopback UDP while nothing else arrives, while a second host
// floods the port with UDP junk, and while it floods TCP; lost GOs (no sound within 3 s) are
// counted. Goal: every median within 20 ms, none lost.
//
// Seams and transport (--seams [SEAMS [TRIALS]], default 50 and 30): the floor client's start
// (its next block a tone) and stop (its next block silence, behind the 1.5 ms it has queued on
// PulseAudio, the next cycle on PipeWire); the player's GO, pause ("togglePlayback" while it
// plays), resume and STOP, TRIALS each; then SEAMS seams of `--repeat one` (one cue of an odd
// length) and of `--repeat all` (two cues of odd lengths), each cue carrying PassSignal so that
// the monitor's recording shows every seam to the sample (SeamReader). Goals: no overlap and at
// most 1 ms of gap at every seam; GO, pause and STOP medians within 1.5x the floor's start or stop.
//
// With GO_TRACE set, the player's state lines and each first GO's time are shown, the show is
// kept (its path is printed), each seam off the goal is listed and the seams' recordings are kept
// in the temporary folder (float32 stereo, their paths printed). GO_PLAYER names another build of quorvel-player to measure instead
// of this one's.

#include "AudioFixtures.h"
#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "FloorTone.h"
#include "OscFlooder.h"
#include "OscMessage.h"
#include "PassSignal.h"
#include "SeamReader.h"
#include "SinkMonitor.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <tuple>
#include <utility>

class PlayerPipeDriver {
public:
    using Clock = std::chrono::steady_clock;
    // The sink the player, the floor client and the monitor meet at (scripts/sound-server's default).
    static constexpr const char* kSink = "stage";

    using FloorOpener = std::function<std::unique_ptr<FloorTone>()>;
    // `server` names the rows; `monitor` listens to the sink the player and `openFloor`'s client
    // play to; `openSoakFloor` opens the soak's baseline client, with the buffer the player starts
    // with; `audioBackend` is the player's QUORVEL_AUDIO_BACKEND, so that it plays through the
    // same protocol as the floor.
    PlayerPipeDriver(QString server, SinkMonitor& monitor, FloorOpener openFloor, FloorOpener openSoakFloor,
                     QString audioBackend)
        : m_server(std::move(server)), m_monitor(monitor), m_openFloor(std::move(openFloor)),
          m_openSoakFloor(std::move(openSoakFloor)), m_audioBackend(std::move(audioBackend))
    {
    }

    // `name` and how the process that moves client data is scheduled: ", plain" under SCHED_OTHER
    // (as a desktop starts it), ", real-time" otherwise; `name` alone when that process is unknown.
    static QString serverLabel(const QString& name)
    {
        const std::optional<QString> pid = serverPid();
        if (!pid)
            return name;
        const QString policy = QString::fromUtf8(bench::run({"chrt", "-p", *pid}));
        return name + (policy.contains(QStringLiteral("SCHED_OTHER")) ? QStringLiteral(", plain") : QStringLiteral(", real-time"));
    }

    // [TRIALS [FIRST_GO_TRIALS]] (default 40 and 10), --soak SECONDS, --seams [SEAMS [TRIALS]] or
    // --osc-flood [TRIALS]; the exit status.
    int run(int argc, char* argv[])
    {
        if (argc > 1 && QByteArray(argv[1]) == "--soak") {
            if (argc < 3)
                bench::fail(QStringLiteral("--soak needs SECONDS"));
            soak(std::max(5, std::atoi(argv[2])));
        } else if (argc > 1 && QByteArray(argv[1]) == "--seams") {
            measureSeamsAndTransport(argc > 2 ? std::max(1, std::atoi(argv[2])) : 50,
                                     argc > 3 ? std::max(1, std::atoi(argv[3])) : 30);
        } else if (argc > 1 && QByteArray(argv[1]) == "--osc-flood") {
            oscUnderFlood(argc > 2 ? std::max(1, std::atoi(argv[2])) : 30);
        } else {
            measureGo(argc > 1 ? std::max(1, std::atoi(argv[1])) : 40, argc > 2 ? std::max(0, std::atoi(argv[2])) : 10);
        }
        return 0;
    }

private:
    struct Series {
        std::vector<double> ms;
        QString loadBefore;
        QString loadAfter;
    };

    static QString loadAverage()
    {
        QFile file(QStringLiteral("/proc/loadavg"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("?");
        return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
    }

    // PulseAudio's (the pid file in its runtime directory) or PipeWire's (the `pipewire` among the
    // processes scripts/sound-server recorded beside the runtime directory it exports).
    static std::optional<QString> serverPid()
    {
        QFile pulsePid(qEnvironmentVariable("PULSE_RUNTIME_PATH") + QStringLiteral("/pid"));
        if (!qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH") && pulsePid.open(QIODevice::ReadOnly))
            return QString::fromLatin1(pulsePid.readAll()).trimmed();
        QFile started(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("../pids")));
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !started.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QString& pid : QString::fromLatin1(started.readAll()).split('\n', Qt::SkipEmptyParts)) {
            QFile name(QStringLiteral("/proc/%1/comm").arg(pid.trimmed()));
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "pipewire")
                return pid.trimmed();
        }
        return std::nullopt;
    }

    // One row of the table: the server and the path measured.
    void print(const char* path, const Series& series) const
    {
        std::printf("%-40s %-24s %3zu  median %6.2f  p90 %6.2f  max %6.2f ms   load %s -> %s\n", qPrintable(m_server), path,
                    series.ms.size(), bench::median(series.ms), bench::percentile(series.ms, 90),
                    bench::percentile(series.ms, 100), qPrintable(series.loadBefore), qPrintable(series.loadAfter));
        std::fflush(stdout);
    }

    // A show of one cue per tone, crossfades of `crossfadeSeconds`.
    static QString makeShow(const QTemporaryDir& dir, const QString& name, const QStringList& tones, double crossfadeSeconds)
    {
        quorvel::CueProjectStore store(dir.filePath(name + QStringLiteral("-support")));
        if (!store.createNewProject(dir.filePath(name)))
            bench::fail(QStringLiteral("cannot create the show"));
        store.importAudioFiles(tones);
        store.editProject(std::nullopt,
                          [crossfadeSeconds](quorvel::CueProject& project) { project.crossfadeDuration = crossfadeSeconds; });
        if (store.project().cues.size() != tones.size() || !store.save())
            bench::fail(QStringLiteral("cannot import the cues"));
        return dir.filePath(name + QStringLiteral(".qvp"));
    }

    // `expression` is ffmpeg's aevalsrc, one per channel ("0.5|0" is the left side alone).
    static QString makeTone(const QTemporaryDir& dir, const QString& name, const char* expression, int seconds)
    {
        const QString path = dir.filePath(name);
        bench::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    QStringLiteral("aevalsrc=%1:s=48000:d=%2").arg(QLatin1String(expression)).arg(seconds), "-c:a",
                    "pcm_s16le", path});
        return path;
    }

    std::unique_ptr<QProcess> startPlayer(const QString& show, const QStringList& options, QProcess::ProcessChannelMode channels,
                                          const std::function<void(QProcess&)>& setUp = {}) const
    {
        auto player = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_AUDIO_BACKEND"), m_audioBackend);
        player->setProcessEnvironment(environment);
        player->setProcessChannelMode(channels);
        if (setUp)
            setUp(*player);
        // GO_PLAYER measures another build of the program (an earlier one, say) with this bench.
        player->start(qEnvironmentVariable("GO_PLAYER", QStringLiteral(QUORVEL_PLAYER_BINARY)),
                      QStringList{QStringLiteral("play"), show} + options);
        if (!player->waitForStarted(5000))
            bench::fail(QStringLiteral("cannot start the player"));
        return player;
    }

    std::unique_ptr<QProcess> startPlayer(const QString& show, const QStringList& options = {}) const
    {
        return startPlayer(show, options,
                           qEnvironmentVariableIsSet("GO_TRACE") ? QProcess::ForwardedChannels : QProcess::ForwardedErrorChannel);
    }

    static void send(QProcess& player, const char* line)
    {
        player.write(line);
        player.write("\n");
        (void)player.waitForBytesWritten(1000);
    }

    // Ends the player; what it wrote to a channel it was not forwarding can be read afterwards.
    static void quit(QProcess& player)
    {
        send(player, "quit");
        player.closeWriteChannel();
        if (!player.waitForFinished(5000))
            player.kill();
        player.waitForFinished(1000);
    }

    // Waits until the sink has been silent for a while, so that the next sound is the one measured.
    void waitForSilence() const
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() - m_monitor.lastSoundAt() < std::chrono::milliseconds(150) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Arms the monitor (for `channel`, or any), runs `go` and returns the milliseconds from its
    // start to the sound.
    double timeToSound(const char* what, const std::function<void()>& go, int channel = -1)
    {
        const std::optional<double> ms = timeToSoundOrLost(go, channel);
        if (!ms)
            bench::fail(QStringLiteral("%1: no sound on the monitor within 3 s").arg(QString::fromLatin1(what)));
        return *ms;
    }

    // The milliseconds from `go` to the sound (on `channel`, or any), or none when nothing sounds
    // within 3 s.
    std::optional<double> timeToSoundOrLost(const std::function<void()>& go, int channel = -1)
    {
        m_monitor.arm(channel);
        const Clock::time_point start = Clock::now();
        go();
        const auto deadline = start + std::chrono::seconds(3);
        while (!m_monitor.soundAt() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (!m_monitor.soundAt())
            return std::nullopt;
        return std::chrono::duration<double, std::milli>(*m_monitor.soundAt() - start).count();
    }

    // From `stop` to the last block with sound: how long the sink kept sounding after the command.
    double timeToSilence(const std::function<void()>& stop)
    {
        const Clock::time_point start = Clock::now();
        stop();
        waitForSilence();
        return std::chrono::duration<double, std::milli>(m_monitor.lastSoundAt() - start).count();
    }

    std::unique_ptr<FloorTone> openFloor() const
    {
        std::unique_ptr<FloorTone> floor = m_openFloor();
        if (!floor)
            bench::fail(QStringLiteral("the minimal client cannot open a stream"));
        return floor;
    }

    void measureGo(int trials, int firstTrials)
    {
        QTemporaryDir dir;
        dir.setAutoRemove(!qEnvironmentVariableIsSet("GO_TRACE"));
        // The first cue on the left, the second on the right: a crossfade's start is the right side sounding.
        const QString show = makeShow(dir, QStringLiteral("Go"),
                                      {makeTone(dir, QStringLiteral("left.wav"), "0.5|0", 30),
                                       makeTone(dir, QStringLiteral("right.wav"), "0|0.5", 30)},
                                      0.1);
        if (qEnvironmentVariableIsSet("GO_TRACE"))
            std::fprintf(stderr, "show: %s\n", qPrintable(show));
        std::mt19937 random(11);
        std::uniform_int_distribution<int> phaseMicros(0, 10000);
        const auto settle = [&] {
            waitForSilence();
            std::this_thread::sleep_for(std::chrono::microseconds(50000 + phaseMicros(random)));
        };
        std::printf("GO at the speaker on %s, sink \"%s\"; %d trials after a warm-up, %d first GOs\n",
                    qPrintable(m_server), kSink, trials, firstTrials);

        Series floor;
        {
            std::unique_ptr<FloorTone> client = openFloor();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::printf("floor client: %s\n", client->describe().c_str());
            floor.loadBefore = loadAverage();
            for (int i = -3; i < trials; ++i) {
                settle();
                const double ms = timeToSound("floor", [&] { client->sound(true); });
                client->sound(false);
                if (i >= 0)
                    floor.ms.push_back(ms);
            }
            floor.loadAfter = loadAverage();
        }

        // GO on the prepared cue of a running show, then a crossfade into the second cue, then
        // STOP; then GO over OSC.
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
            std::unique_ptr<QProcess> player =
                startPlayer(show, {QStringLiteral("--osc"), QStringLiteral("127.0.0.1:%1").arg(port)});
            QUdpSocket controller;
            const QByteArray oscGo = quorvel::OscPackets::encode(quorvel::OscMessage{QStringLiteral("/go"), {}});
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            go.loadBefore = loadAverage();
            for (int i = -3; i < trials; ++i) {
                send(*player, "stop");  // the first cue, prepared at its start
                settle();
                const double goMs = timeToSound("GO", [&] { send(*player, "togglePlayback"); });
                std::this_thread::sleep_for(std::chrono::milliseconds(150 + phaseMicros(random) / 1000));
                const double crossfadeMs = timeToSound("crossfade", [&] { send(*player, "crossfade"); }, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(150 + phaseMicros(random) / 1000));
                const double stopMs = timeToSilence([&] { send(*player, "stop"); });
                send(*player, "stop");  // the first cue again
                settle();
                const double oscMs = timeToSound("OSC GO", [&] {
                    controller.writeDatagram(oscGo, QHostAddress::LocalHost, port);
                });
                if (i >= 0) {
                    go.ms.push_back(goMs);
                    crossfade.ms.push_back(crossfadeMs);
                    stop.ms.push_back(stopMs);
                    osc.ms.push_back(oscMs);
                } else {
                    std::printf("warm-up %d: GO %.2f, crossfade %.2f, STOP %.2f, OSC GO %.2f ms\n", i + 4, goMs,
                                crossfadeMs, stopMs, oscMs);
                }
            }
            go.loadAfter = loadAverage();
            crossfade.loadBefore = stop.loadBefore = osc.loadBefore = go.loadBefore;
            crossfade.loadAfter = stop.loadAfter = osc.loadAfter = go.loadAfter;
            if (const std::string monitor = m_monitor.describe(); !monitor.empty())
                std::printf("monitor while the player ran: %s\n", monitor.c_str());
            quit(*player);
        }

        // The first GO after the show was opened: nothing prepared, no output opened by a cue yet.
        Series first;
        first.loadBefore = loadAverage();
        for (int i = 0; i < firstTrials; ++i) {
            settle();
            std::unique_ptr<QProcess> player = startPlayer(show);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            settle();
            first.ms.push_back(timeToSound("first GO", [&] { send(*player, "togglePlayback"); }));
            if (qEnvironmentVariableIsSet("GO_TRACE"))
                std::fprintf(stderr, "first GO %d: %.2f ms\n", i + 1, first.ms.back());
            quit(*player);
        }
        first.loadAfter = loadAverage();

        print("floor (minimal client)", floor);
        print("GO, prepared cue", go);
        print("crossfade start", crossfade);
        print("STOP", stop);
        print("GO over OSC (UDP)", osc);
        if (firstTrials > 0)
            print("first GO after opening", first);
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
    }

    // A cue of `frames` frames carrying PassSignal as cue `cue`.
    static QString makePassCue(const QTemporaryDir& dir, int cue, int frames)
    {
        const QString path = dir.filePath(QStringLiteral("pass%1.wav").arg(cue));
        if (!quorvel::fixtures::writeFloatWave(path, 48000, 2, frames, [cue](std::int64_t n, int channel) {
                return channel == 0 ? PassSignal::left(int(n)) : PassSignal::right(cue, int(n));
            }))
            bench::fail(QStringLiteral("cannot write %1").arg(path));
        return path;
    }

    // Plays `show` with `--repeat mode` from its first cue until `seams` seams have sounded (and a
    // pass more on either side), recording the monitor, and prints the worst seam.
    void measureSeams(const char* path, const QString& show, const QString& mode, const std::vector<int>& lengths, int seams)
    {
        double seconds = 0;
        for (int pass = 0; pass < seams + 3; ++pass)
            seconds += lengths[std::size_t(pass) % lengths.size()] / 48000.0;
        std::unique_ptr<QProcess> player = startPlayer(show, {QStringLiteral("--repeat"), mode});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        waitForSilence();
        const QString loadBefore = loadAverage();
        m_monitor.startRecording(std::size_t((seconds + 3.0) * 48000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        send(*player, "togglePlayback");
        std::this_thread::sleep_for(std::chrono::milliseconds(int(1000.0 * seconds)));
        send(*player, "stop");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::vector<float> recorded = m_monitor.stopRecording();
        const QString loadAfter = loadAverage();
        quit(*player);
        if (qEnvironmentVariableIsSet("GO_TRACE")) {
            QFile raw(QDir::temp().filePath(QStringLiteral("seams-%1.f32").arg(mode)));
            if (raw.open(QIODevice::WriteOnly))
                raw.write(reinterpret_cast<const char*>(recorded.data()), qint64(recorded.size() * sizeof(float)));
            std::fprintf(stderr, "recording (float32 stereo 48 kHz): %s\n", qPrintable(raw.fileName()));
        }

        const SeamReader::Reading reading = SeamReader::read(recorded, lengths, mode == QStringLiteral("one"));
        int worstGap = 0;
        int worstOverlap = 0;
        int worstHeadLost = 0;
        int bad = 0;
        for (const SeamReader::Seam& seam : reading.seams) {
            worstGap = std::max(worstGap, seam.gap);
            worstOverlap = std::max(worstOverlap, seam.overlap);
            worstHeadLost = std::max(worstHeadLost, seam.headLost);
            bad += seam.gap > 48 || seam.overlap > 0 || seam.headLost > 0 ? 1 : 0;
        }
        std::printf("%-40s %-24s %3zu seams  worst gap %d samples (%.2f ms), worst overlap %d, worst head lost %d; "
                    "%d seams off the goal, %d dropouts inside passes, %d seams unmeasured (recording holes), %d "
                    "unexpected runs   load %s -> %s\n",
                    qPrintable(m_server), path, reading.seams.size(), worstGap, worstGap / 48.0, worstOverlap,
                    worstHeadLost, bad, reading.dropoutsInsidePasses, reading.unmeasuredSeams, reading.unexpected,
                    qPrintable(loadBefore), qPrintable(loadAfter));
        if (qEnvironmentVariableIsSet("GO_TRACE"))
            for (const SeamReader::Seam& seam : reading.seams)
                if (seam.gap > 0 || seam.overlap > 0 || seam.headLost > 0)
                    std::fprintf(stderr, "  seam after cue %d: gap %d, overlap %d, head lost %d\n", seam.fromCue,
                                 seam.gap, seam.overlap, seam.headLost);
        std::fflush(stdout);
        m_seamsMet = m_seamsMet && bad == 0 && int(reading.seams.size()) >= seams;
    }

    void measureSeamsAndTransport(int seams, int trials)
    {
        QTemporaryDir dir;
        dir.setAutoRemove(!qEnvironmentVariableIsSet("GO_TRACE"));
        std::mt19937 random(13);
        std::uniform_int_distribution<int> phaseMicros(0, 10000);
        const auto settle = [&] {
            waitForSilence();
            std::this_thread::sleep_for(std::chrono::microseconds(50000 + phaseMicros(random)));
        };
        const auto sounding = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(150 + phaseMicros(random) / 1000)); };
        std::printf("Seams and transport on %s, sink \"%s\"; %d seams per repeat mode, %d transport trials after a "
                    "warm-up\n",
                    qPrintable(m_server), kSink, seams, trials);

        Series floorStart;
        Series floorStop;
        {
            std::unique_ptr<FloorTone> client = openFloor();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::printf("floor client: %s\n", client->describe().c_str());
            floorStart.loadBefore = loadAverage();
            for (int i = -3; i < trials; ++i) {
                settle();
                const double start = timeToSound("floor start", [&] { client->sound(true); });
                sounding();
                const double stop = timeToSilence([&] { client->sound(false); });
                if (i >= 0) {
                    floorStart.ms.push_back(start);
                    floorStop.ms.push_back(stop);
                }
            }
            floorStart.loadAfter = loadAverage();
            floorStop.loadBefore = floorStart.loadBefore;
            floorStop.loadAfter = floorStart.loadAfter;
        }

        Series go;
        Series pause;
        Series resume;
        Series stop;
        {
            const QString show = makeShow(dir, QStringLiteral("Transport"),
                                          {makeTone(dir, QStringLiteral("tone.wav"), "0.5|0.5", 60)}, 0.1);
            std::unique_ptr<QProcess> player = startPlayer(show);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            go.loadBefore = loadAverage();
            for (int i = -3; i < trials; ++i) {
                send(*player, "stop");  // the cue, prepared at its start
                settle();
                const double goMs = timeToSound("GO", [&] { send(*player, "togglePlayback"); });
                sounding();
                const double pauseMs = timeToSilence([&] { send(*player, "togglePlayback"); });
                std::this_thread::sleep_for(std::chrono::microseconds(50000 + phaseMicros(random)));
                const double resumeMs = timeToSound("resume", [&] { send(*player, "togglePlayback"); });
                sounding();
                const double stopMs = timeToSilence([&] { send(*player, "stop"); });
                if (i >= 0) {
                    go.ms.push_back(goMs);
                    pause.ms.push_back(pauseMs);
                    resume.ms.push_back(resumeMs);
                    stop.ms.push_back(stopMs);
                } else {
                    std::printf("warm-up %d: GO %.2f, pause %.2f, resume %.2f, STOP %.2f ms\n", i + 4, goMs, pauseMs,
                                resumeMs, stopMs);
                }
            }
            go.loadAfter = loadAverage();
            pause.loadBefore = resume.loadBefore = stop.loadBefore = go.loadBefore;
            pause.loadAfter = resume.loadAfter = stop.loadAfter = go.loadAfter;
            quit(*player);
        }
        print("floor start (minimal)", floorStart);
        print("floor stop (minimal)", floorStop);
        print("GO, prepared cue", go);
        print("pause", pause);
        print("resume", resume);
        print("STOP", stop);

        // Odd lengths, so that no seam falls on a block boundary of the server or the engine by design.
        const std::vector<int> oneLength{24007};
        const std::vector<int> allLengths{33333, 21011};
        measureSeams("repeat one seams", makeShow(dir, QStringLiteral("RepeatOne"), {makePassCue(dir, 1, oneLength[0])}, 0.1),
                     QStringLiteral("one"), oneLength, seams);
        measureSeams("repeat all seams",
                     makeShow(dir, QStringLiteral("RepeatAll"),
                              {makePassCue(dir, 1, allLengths[0]), makePassCue(dir, 2, allLengths[1])}, 0.1),
                     QStringLiteral("all"), allLengths, seams);

        bool met = m_seamsMet;
        for (const auto& [name, series, floor] : {std::tuple{"GO", &go, &floorStart}, std::tuple{"pause", &pause, &floorStop},
                                                  std::tuple{"STOP", &stop, &floorStop}}) {
            const double ratio = bench::median(series->ms) / std::max(bench::median(floor->ms), 1e-9);
            std::printf("%s median / floor %s median = %.2f (goal <= 1.5)\n", name, floor == &floorStart ? "start" : "stop",
                        ratio);
            met = met && ratio <= 1.5;
        }
        std::printf("seams: %s\n", m_seamsMet ? "no overlap, no gap over 1 ms, no head lost" : "some seams off the goal");
        std::printf("%s\n", met ? "all goals met" : "some goals missed");
    }

    void oscUnderFlood(int trials)
    {
        QTemporaryDir dir;
        const QString show = makeShow(dir, QStringLiteral("Flood"), {makeTone(dir, QStringLiteral("tone.wav"), "0.5|0.5", 30)}, 0.1);
        // Listening on every address needs a passcode, which `play` takes from this machine's settings.
        QDir(dir.path()).mkpath(QStringLiteral("config/Quorvel"));
        QFile settings(dir.filePath(QStringLiteral("config/Quorvel/QuorvelPlayer.ini")));
        if (!settings.open(QIODevice::WriteOnly) || settings.write("[remote]\nosc\\passcode=2468\n") < 0)
            bench::fail(QStringLiteral("cannot write the settings"));
        settings.close();
        quint16 port = 0;
        {
            QUdpSocket probe;
            if (!probe.bind(QHostAddress::AnyIPv4, 0))
                bench::fail(QStringLiteral("no free UDP port"));
            port = probe.localPort();
        }
        std::unique_ptr<QProcess> player = startPlayer(
            show, {QStringLiteral("--osc"), QStringLiteral("0.0.0.0:%1").arg(port)}, QProcess::SeparateChannels,
            [&](QProcess& process) {
                QProcessEnvironment environment = process.processEnvironment();
                environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
                process.setProcessEnvironment(environment);
                // What it logs (refusals included, as it would on show night) goes nowhere to be read.
                process.setStandardOutputFile(QProcess::nullDevice());
                process.setStandardErrorFile(QProcess::nullDevice());
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QUdpSocket controller;
        const QByteArray oscGo = quorvel::OscPackets::encode(quorvel::OscMessage{QStringLiteral("/go"), {}});
        std::mt19937 random(7);
        std::uniform_int_distribution<int> phaseMicros(0, 10000);
        std::printf("OSC GO under a flood on %s, sink \"%s\", player on 0.0.0.0:%u; %d trials each\n", qPrintable(m_server),
                    kSink, unsigned(port), trials);

        const auto series = [&](const char* path, std::optional<OscFlooder::Transport> flood) {
            Series result;
            int lost = 0;
            std::unique_ptr<OscFlooder> flooder;
            if (flood)
                flooder = std::make_unique<OscFlooder>(*flood, port);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            result.loadBefore = loadAverage();
            for (int i = -2; i < trials; ++i) {
                send(*player, "stop");
                waitForSilence();
                std::this_thread::sleep_for(std::chrono::microseconds(50000 + phaseMicros(random)));
                const std::optional<double> ms = timeToSoundOrLost([&] {
                    controller.writeDatagram(oscGo, QHostAddress::LocalHost, port);
                });
                if (i < 0)
                    continue;
                if (ms)
                    result.ms.push_back(*ms);
                else
                    ++lost;
            }
            result.loadAfter = loadAverage();
            const long long junk = flooder ? flooder->sent() : 0;
            flooder.reset();
            if (result.ms.empty())
                result.ms.push_back(3000.0);
            print(path, result);
            std::printf("%-40s %-24s lost %d of %d; %lld junk %s sent\n", "", path, lost, trials, junk,
                        flood == OscFlooder::Transport::tcp ? "frames" : "datagrams");
            return std::pair{bench::median(result.ms), lost};
        };
        const auto [quiet, quietLost] = series("OSC GO, no flood", std::nullopt);
        const auto [udp, udpLost] = series("OSC GO, UDP junk flood", OscFlooder::Transport::udp);
        const auto [tcp, tcpLost] = series("OSC GO, TCP junk flood", OscFlooder::Transport::tcp);
        send(*player, "stop");
        quit(*player);
        const bool met = udp <= 20.0 && tcp <= 20.0 && quietLost + udpLost + tcpLost == 0;
        std::printf("flood medians - quiet median: UDP %+.2f ms, TCP %+.2f ms\n", udp - quiet, tcp - quiet);
        std::printf("%s\n", met ? "goal met: medians within 20 ms, none lost" : "goal missed");
    }

    // Counts the gaps heard while `seconds` of a sound already started go by; a monitor that hears
    // nothing at the end has lost the sound or its stream, and no count would be true.
    int gapsOver(int seconds, const std::function<void()>& during = {})
    {
        m_monitor.countGaps(true);
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        if (during)
            during();
        std::this_thread::sleep_until(end);
        const int gaps = m_monitor.gaps();
        m_monitor.countGaps(false);
        if (Clock::now() - m_monitor.lastSoundAt() > std::chrono::milliseconds(500))
            bench::fail(QStringLiteral("the monitor heard no sound at the end of the soak"));
        return gaps;
    }

    void soak(int seconds)
    {
        QTemporaryDir dir;
        // Every crossfade (2 s) ends within the counted stretch.
        const int crossfades = (seconds - 2) / 3;
        QStringList tones;
        const QString tone = makeTone(dir, QStringLiteral("steady.wav"), "0.5|0.5", 8);
        for (int i = 0; i <= crossfades + 1; ++i)
            tones << tone;
        const QString show = makeShow(dir, QStringLiteral("Soak"), tones, 2.0);

        // bench::fail exits without unwinding: stress-ng must not run on after a failed soak.
        static pid_t stressPid = 0;
        std::atexit([] {
            if (stressPid > 0)
                ::kill(stressPid, SIGTERM);
        });
        QProcess stress;
        stress.start(QStringLiteral("stress-ng"), {"--cpu", "2", "--timeout", QString::number(2 * seconds + 15), "--quiet"});
        if (!stress.waitForStarted(5000))
            bench::fail(QStringLiteral("cannot start stress-ng (scripts/setup installs it)"));
        stressPid = pid_t(stress.processId());
        std::this_thread::sleep_for(std::chrono::seconds(1));

        // A minimal client's steady tone with the player's starting buffer: what the server and
        // the machine allow at all.
        waitForSilence();
        const QString floorLoadBefore = loadAverage();
        int floorGaps = 0;
        QString floorClient;
        {
            std::unique_ptr<FloorTone> client = m_openSoakFloor();
            if (!client)
                bench::fail(QStringLiteral("the soak's baseline client cannot open a stream"));
            floorClient = QString::fromStdString(client->describe());
            (void)timeToSound("soak floor", [&] { client->sound(true); });
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            floorGaps = gapsOver(seconds);
            client->sound(false);
        }
        const QString floorLoadAfter = loadAverage();

        // Nothing here runs an event loop that would read the player's pipes for 300 s: its
        // lines go to files.
        const QString errorsPath = dir.filePath(QStringLiteral("player-errors.txt"));
        std::unique_ptr<QProcess> player = startPlayer(show, {}, QProcess::SeparateChannels, [&](QProcess& process) {
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(errorsPath);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        waitForSilence();
        const QString loadBefore = loadAverage();
        (void)timeToSound("soak GO", [&] { send(*player, "togglePlayback"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int gaps = gapsOver(seconds, [&] {
            for (int i = 0; i < crossfades; ++i) {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                send(*player, "crossfade");
            }
        });
        const QString loadAfter = loadAverage();
        send(*player, "stop");
        quit(*player);
        // The output panel's line as the player says it when it changes: "音切れ N回".
        QFile errors(errorsPath);
        int dropouts = 0;
        if (errors.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(errors.readAll()).split('\n'))
                if (line.startsWith(QStringLiteral("音切れ ")))
                    dropouts = line.mid(4).section(QChar(u'回'), 0, 0).toInt();
        stress.terminate();
        if (!stress.waitForFinished(5000))
            stress.kill();
        stressPid = 0;

        std::printf("%-40s %-24s steady tone for %d s under stress-ng --cpu 2 (%s): %d gaps heard on the monitor   "
                    "load %s -> %s\n",
                    qPrintable(m_server), "soak, floor", seconds, qPrintable(floorClient), floorGaps,
                    qPrintable(floorLoadBefore), qPrintable(floorLoadAfter));
        std::printf("%-40s %-24s %3d crossfades in %d s under stress-ng --cpu 2: %d gaps heard on the monitor, %d "
                    "dropouts reported by the player   load %s -> %s\n",
                    qPrintable(m_server), "soak", crossfades, seconds, gaps, dropouts, qPrintable(loadBefore),
                    qPrintable(loadAfter));
        std::printf("%s\n", gaps == 0 && dropouts == 0 ? "goal met: no dropout" : "goal missed: dropouts");
    }

    const QString m_server;
    SinkMonitor& m_monitor;
    const FloorOpener m_openFloor;
    const FloorOpener m_openSoakFloor;
    const QString m_audioBackend;
    bool m_seamsMet = true;
};
