// The main thread while the sound server is gone: the player's chain as `play` builds it (the
// system backend, the engine, the output devices, the cue player and its session) plays a cue on
// repeat while the private server is stopped, stays away for SECONDS, and is started again,
// ROUNDS times.
// The main thread's event loop is watched with a 1 ms timer (LoopGapWatch) throughout: its longest
// gap and the gaps over 16 ms, in each phase, each also less the time the thread waited on a run
// queue for a CPU (on a machine busy with other work, that part is not the player's). The baseline
// is the same watch over SECONDS of the same playback with the server up.
// Goal: no gap of the main thread's own over 16 ms from the stop until the server is started again
// (the reconnect attempts run meanwhile).
//
// Usage: bench_outage_stall DIR KIND [SECONDS [ROUNDS]]   (default 5 and 3; DIR and KIND as the
// running server was started with, `scripts/sound-server start DIR KIND`, its environment
// exported; the server is stopped and started again with the same script, SOUND_SERVER_PLAIN as
// the environment says; build with CMAKE_BUILD_TYPE=Release).

#include "AudioBackendSelection.h"
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioOutputState.h"
#include "AudioPlaybackController.h"
#include "BenchSupport.h"
#include "CueProjectStore.h"
#include "LoopGapWatch.h"
#include "PlaybackSession.h"
#include "SystemOutputDeviceHardware.h"
#include "TimerPlaybackScheduler.h"
#include "Uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

using namespace quorvel;

namespace {

using Clock = std::chrono::steady_clock;

// The bench's timeline: seconds since it began.
double at(Clock::time_point moment)
{
    static const Clock::time_point began = Clock::now();
    return std::chrono::duration<double>(moment - began).count();
}

// Runs the sound-server script on a thread of its own, so that neither its fork nor its wait
// lands on the main thread being watched.
class ServerScript {
public:
    explicit ServerScript(const QString& arguments)
        : m_thread([this, command = QStringLiteral("%1/scripts/sound-server %2 >/dev/null 2>&1")
                                        .arg(QStringLiteral(QUORVEL_SOURCE_DIR), arguments)
                                        .toStdString()] {
            m_status.store(std::system(command.c_str()));
            m_endedAt.store(at(Clock::now()));
            m_done.store(true);
        })
    {
    }
    ~ServerScript() { m_thread.join(); }

    bool done() const { return m_done.load(); }
    int status() const { return m_status.load(); }
    double endedAt() const { return m_endedAt.load(); }

private:
    std::atomic<bool> m_done{false};
    std::atomic<int> m_status{0};
    std::atomic<double> m_endedAt{0};
    std::thread m_thread;
};

struct Phase {
    double startedAt = 0;
    double seconds = 0;
    double longestMs = 0;
    double longestOwnMs = 0;  // less the time the thread waited for a CPU
    std::vector<LoopGapWatch::Stall> stalls;  // ending on the bench's timeline, in ms
};

// Runs the event loop, watched, until `until` says so or `limitMs` has passed.
Phase watch(const std::function<bool()>& until, int limitMs)
{
    Phase phase;
    phase.startedAt = at(Clock::now());
    const LoopGapWatch watch;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!until() && elapsed.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    phase.seconds = double(elapsed.elapsed()) / 1000.0;
    phase.longestMs = watch.longestMs();
    phase.longestOwnMs = watch.longestOwnMs();
    phase.stalls = watch.stalls();
    for (LoopGapWatch::Stall& stall : phase.stalls)
        stall.endedAtMs += 1000.0 * phase.startedAt;
    return phase;
}

Phase watchFor(int milliseconds)
{
    return watch([] { return false; }, milliseconds);
}

// The phase's row, and each stall over a frame at the time it began on the bench's timeline.
void print(const char* name, const Phase& phase)
{
    std::printf("%-44s %6.2f s from %6.2f s  longest main-thread gap %7.2f ms (%7.2f ms less waits for a CPU), %zu "
                "gaps over 16 ms\n",
                name, phase.seconds, phase.startedAt, phase.longestMs, phase.longestOwnMs, phase.stalls.size());
    for (const LoopGapWatch::Stall& stall : phase.stalls)
        std::printf("%-44s   %6.2f ms from %7.3f s, %6.2f ms of it waiting for a CPU\n", "", stall.lengthMs,
                    (stall.endedAtMs - stall.lengthMs) / 1000.0, stall.waitingForCpuMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    (void)at(Clock::now());  // the timeline begins
    if (argc < 3)
        bench::fail(QStringLiteral("usage: bench_outage_stall DIR KIND [SECONDS [ROUNDS]]"));
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    constexpr int rate = 48000;
    constexpr int frames = 10 * rate;
    QTemporaryDir support;
    const QString audio = support.filePath(CueProjectStore::supportFolderName + QStringLiteral("/Audio"));
    if (!QDir().mkpath(audio)
        || !fixtures::writeFloatWave(audio + QStringLiteral("/tone.wav"), rate, 2, frames, [](std::int64_t n, int) {
               return 0.3f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(n) / rate));
           }))
        bench::fail(QStringLiteral("cannot write the cue's file"));
    const Cue cue(makeRandomUuid(), QStringLiteral("tone"), QStringLiteral("tone.wav"), double(frames) / rate, QString(),
                  Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0);

    audio::AudioBackendSelection backend = audio::createSystemBackend();
    if (backend.usesNullOutput)
        bench::fail(QStringLiteral("no sound server answers: %1").arg(QString::fromStdString(backend.reason)));
    audio::AudioEngine engine(*backend.backend);
    TimerPlaybackScheduler scheduler;
    SystemOutputDeviceHardware devices(backend.pulse, backend.pipewire);
    CueProjectStore store(support.path());
    AudioPlaybackController player(engine, scheduler, devices);
    PlaybackSession session(store, player);
    QObject::connect(&player.outputState(), &AudioOutputState::announced, [](const QString& line) {
        std::printf("%7.3f s  the player says: %s\n", at(Clock::now()), qPrintable(line));
    });
    store.correctProject([&cue](CueProject& edited) { edited = CueProject::makeNew(QStringLiteral("Outage"), {cue}); });
    player.setRepeatMode(RepeatMode::one);
    player.play(cue);
    if (!player.isPlaying())
        bench::fail(QStringLiteral("the cue does not play"));
    std::printf("outage on %s (%s backend), %d s each phase, %d rounds\n", qPrintable(kind),
                backend.pipewire ? "PipeWire" : "PulseAudio", seconds, rounds);

    (void)watchFor(1000);
    const Phase baseline = watchFor(1000 * seconds);
    print("baseline: playing, server up", baseline);

    const auto serverLost = [&engine] { return engine.outputCondition().serverLost; };
    double worstAway = 0;
    double worstAwayOwn = 0;
    double worstReturn = 0;
    double worstReturnOwn = 0;
    bool playedOn = true;
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        // From the stop on, until the script is done and the engine has noticed; then SECONDS away.
        double lostAt = 0;
        Phase stopping;
        {
            const ServerScript stop(QStringLiteral("stop %1").arg(directory));
            stopping = watch(
                [&] {
                    if (lostAt == 0 && serverLost())
                        lostAt = at(Clock::now());
                    return stop.done() && lostAt > 0;
                },
                20000);
            if (stop.status() != 0)
                bench::fail(QStringLiteral("scripts/sound-server stop failed"));
            std::printf("%7.3f s  the server's stop began; it ended at %.3f s\n", stopping.startedAt, stop.endedAt());
        }
        if (lostAt == 0)
            bench::fail(QStringLiteral("the engine did not notice that the server went away"));
        const Phase away = watchFor(1000 * seconds);
        const bool playingWhileAway = player.isPlaying();

        // From the start on, until the script is done and sound goes out again.
        double backAt = 0;
        Phase returning;
        {
            const ServerScript start(QStringLiteral("start %1 %2").arg(directory, kind));
            returning = watch(
                [&] {
                    if (backAt == 0 && !serverLost())
                        backAt = at(Clock::now());
                    return start.done() && backAt > 0;
                },
                30000);
            if (start.status() != 0)
                bench::fail(QStringLiteral("scripts/sound-server start failed"));
            std::printf("%7.3f s  the server's start began; it ended at %.3f s\n", returning.startedAt, start.endedAt());
        }
        if (backAt == 0)
            bench::fail(QStringLiteral("the engine did not reconnect within 30 s of the server's start"));
        const Phase after = watchFor(1000 * seconds);
        const bool playingAfter = player.isPlaying();

        print("server stopping, until the engine notices", stopping);
        print("server away (reconnect attempts)", away);
        print("server starting, until the engine is back", returning);
        print("playing again", after);
        std::printf("the engine noticed the loss at %.3f s and was back at %.3f s; still playing while away: %s, "
                    "after: %s\n",
                    lostAt, backAt, playingWhileAway ? "yes" : "no", playingAfter ? "yes" : "no");
        // The stop's phase holds the moment the server went; the start's, the reconnection itself.
        worstAway = std::max({worstAway, stopping.longestMs, away.longestMs});
        worstAwayOwn = std::max({worstAwayOwn, stopping.longestOwnMs, away.longestOwnMs});
        worstReturn = std::max(worstReturn, returning.longestMs);
        worstReturnOwn = std::max(worstReturnOwn, returning.longestOwnMs);
        playedOn = playedOn && playingWhileAway && playingAfter;
    }
    player.reset();

    std::printf("longest gap while the server was away, over %d rounds: %.2f ms (%.2f of the baseline's), %.2f ms less "
                "waits for a CPU (%.2f of the baseline's)\n",
                rounds, worstAway, worstAway / std::max(baseline.longestMs, 1e-9), worstAwayOwn,
                worstAwayOwn / std::max(baseline.longestOwnMs, 1e-9));
    std::printf("longest gap while it came back: %.2f ms, %.2f ms less waits for a CPU; the cue played on throughout: %s\n",
                worstReturn, worstReturnOwn, playedOn ? "yes" : "no");
    std::printf("%s\n", worstAwayOwn <= LoopGapWatch::kFrameMs
                            ? "goal met: no main-thread stall of its own over 16 ms while the server was away"
                            : "goal missed: a main-thread stall of its own over 16 ms while the server was away");
    return 0;
}
