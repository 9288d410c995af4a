// Underflows of playback through the sound server at the engine's own latency (its default period
// and buffer) while `stress-ng --cpu 2` keeps every core busy: the engine plays two files through the pulse backend with a crossfade every
// few seconds (each fade ramps both voices for two seconds, then the outgoing player is
// stopped and a new one opens the next file). Goal: no underflow.
//
// Printed: the underflows the streams counted, the crossfades done, and the latency the streams
// report (sampled once a second); during each run, when the engine heard a dropout (an underflow
// while sound went out) and the buffer it then asked for. The same playback without stress runs first as the baseline.
//
// The server must run as a desktop runs it, with real-time scheduling (scripts/sound-server
// does so, for PulseAudio and PipeWire alike): the thread that moves client data at normal
// priority is what falls behind under this stress. The engine doubles a stream's buffer after
// each underflow (up to 40 ms); the buffer at the end of each run is printed.
//
// Usage: bench_pulse_underruns [SECONDS]   (default 300 under stress, and a tenth of that
// without; needs PULSE_SERVER, e.g. from scripts/sound-server, and stress-ng; Release build)

#include "BenchSupport.h"
#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "PulseAudioBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel::audio;
using bench::fail;
using bench::run;

namespace {

constexpr int sampleRate = 48000;
constexpr int crossfadeEveryMs = 3000;
constexpr double fadeSeconds = 2.0;

// What the streams of one run counted.
struct StreamTotals {
    std::uint64_t underflows = 0;
    int failedStreams = 0;
    std::vector<double> latencies;
};

// Forwards to a pulse stream and adds what it counted to the totals when it closes.
class ObservedStream final : public AudioOutputStream {
public:
    ObservedStream(std::unique_ptr<AudioOutputStream> inner, StreamTotals& totals)
        : m_inner(std::move(inner))
        , m_totals(totals)
    {
    }
    ~ObservedStream() override
    {
        m_inner->stop();
        m_totals.underflows += m_inner->underflowCount();
        m_totals.failedStreams += m_inner->hasFailed() ? 1 : 0;
    }
    bool start() override { return m_inner->start(); }
    void stop() override { m_inner->stop(); }
    int sampleRate() const override { return m_inner->sampleRate(); }
    int channelCount() const override { return m_inner->channelCount(); }
    int periodFrames() const override { return m_inner->periodFrames(); }
    double latencySeconds() const override { return m_inner->latencySeconds(); }
    std::uint64_t underflowCount() const override { return m_inner->underflowCount(); }
    bool hasFailed() const override { return m_inner->hasFailed(); }
    double bufferSeconds() const override { return m_inner->bufferSeconds(); }
    bool setBufferSeconds(double seconds) override { return m_inner->setBufferSeconds(seconds); }

private:
    std::unique_ptr<AudioOutputStream> m_inner;
    StreamTotals& m_totals;
};

class ObservedBackend final : public AudioBackend {
public:
    explicit ObservedBackend(StreamTotals& totals)
        : m_totals(totals)
    {
    }
    const char* name() const override { return "observed pulse"; }
    std::unique_ptr<AudioOutputStream> openStream(const std::optional<std::string>& deviceUid,
                                                  const AudioStreamFormat& format, AudioRenderer& renderer) override
    {
        std::unique_ptr<AudioOutputStream> stream = m_pulse.openStream(deviceUid, format, renderer);
        if (!stream)
            return nullptr;
        auto observed = std::make_unique<ObservedStream>(std::move(stream), m_totals);
        m_open.push_back(observed.get());
        return observed;
    }
    // The streams the engine opened; the engine keeps them while it lives.
    const std::vector<ObservedStream*>& openStreams() const { return m_open; }

private:
    PulseAudioBackend m_pulse;
    StreamTotals& m_totals;
    std::vector<ObservedStream*> m_open;
};

struct RunResult {
    StreamTotals totals;
    int crossfades = 0;
    int playFailures = 0;
    double bufferMsAtStart = 0;
    double bufferMsAtEnd = 0;
};

// Plays for `seconds` with a crossfade every few seconds between the files, in turn.
RunResult playWithCrossfades(const QStringList& files, int seconds)
{
    RunResult result;
    ObservedBackend backend(result.totals);
    {
        AudioEngine engine(backend, sampleRate);
        std::unique_ptr<AudioFilePlayer> current;
        std::unique_ptr<AudioFilePlayer> outgoing;
        int next = 0;

        const auto startNext = [&] {
            const QString path = files.at(next);
            next = (next + 1) % int(files.size());
            auto created = AudioFilePlayer::create(engine, path);
            if (!created)
                fail("cannot open " + path);
            std::unique_ptr<AudioFilePlayer> incoming = std::move(created.value());
            incoming->setVolume(current ? 0.0f : 1.0f);
            if (!incoming->prepareToPlay() || !incoming->play()) {
                ++result.playFailures;
                return;
            }
            if (current) {
                incoming->setVolume(1.0f, fadeSeconds);
                current->setVolume(0.0f, fadeSeconds);
                if (outgoing)
                    outgoing->stop();
                outgoing = std::move(current);
                ++result.crossfades;
            }
            current = std::move(incoming);
        };

        QTimer crossfade;
        QObject::connect(&crossfade, &QTimer::timeout, startNext);
        QTimer endFade;
        endFade.setSingleShot(true);
        QObject::connect(&crossfade, &QTimer::timeout, [&] { endFade.start(int(fadeSeconds * 1000) + 200); });
        QObject::connect(&endFade, &QTimer::timeout, [&] {
            if (outgoing) {
                outgoing->stop();
                outgoing.reset();
            }
        });
        QTimer sampleLatency;
        QObject::connect(&sampleLatency, &QTimer::timeout, [&] {
            for (ObservedStream* stream : backend.openStreams())
                result.totals.latencies.push_back(stream->latencySeconds());
        });

        // When each dropout was heard and what the buffer became.
        QElapsedTimer clock;
        std::uint64_t underflowsSeen = 0;
        QTimer watchUnderflows;
        QObject::connect(&watchUnderflows, &QTimer::timeout, [&] {
            if (engine.underflowCount() == underflowsSeen)
                return;
            underflowsSeen = engine.underflowCount();
            std::printf("  at %6.1f s: %llu heard so far, buffer now %.1f ms\n", double(clock.elapsed()) / 1000.0,
                        static_cast<unsigned long long>(underflowsSeen),
                        engine.outputBufferSeconds(std::nullopt) * 1000.0);
            std::fflush(stdout);
        });

        clock.start();
        startNext();
        result.bufferMsAtStart = engine.outputBufferSeconds(std::nullopt) * 1000.0;
        crossfade.start(crossfadeEveryMs);
        sampleLatency.start(1000);
        watchUnderflows.start(100);
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        result.bufferMsAtEnd = engine.outputBufferSeconds(std::nullopt) * 1000.0;

        if (outgoing)
            outgoing->stop();
        if (current)
            current->stop();
        outgoing.reset();
        current.reset();
    }
    return result;
}

std::string loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2).toStdString();
}

void report(const char* label, int seconds, const RunResult& result)
{
    const auto& latencies = result.totals.latencies;
    std::printf("%-18s %4d s  underflows %llu  crossfades %d  play failures %d  failed streams %d  "
                "latency ms min %.1f median %.1f max %.1f  buffer ms %.1f -> %.1f  load %s\n",
                label, seconds, static_cast<unsigned long long>(result.totals.underflows), result.crossfades,
                result.playFailures, result.totals.failedStreams, bench::percentile(latencies, 0) * 1000.0,
                bench::percentile(latencies, 50) * 1000.0, bench::percentile(latencies, 100) * 1000.0,
                result.bufferMsAtStart, result.bufferMsAtEnd, loadAverage().c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    if (seconds <= 0)
        fail("usage: bench_pulse_underruns [SECONDS]");
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || !PulseAudioBackend::serverAnswers(std::chrono::seconds(1)))
        fail("no sound server answers; start one with scripts/sound-server and export its environment");

    QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    // Two different kinds of file, each longer than it plays, so that decoding runs all along.
    const QStringList files{dir.filePath("a.mp3"), dir.filePath("b.flac")};
    run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=20:r=44100", "-ac", "2", "-b:a", "192k",
         files[0]});
    run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=20:c=pink:r=48000:a=0.2", "-ac", "2",
         files[1]});

    const int baselineSeconds = std::max(10, seconds / 10);
    report("idle machine", baselineSeconds, playWithCrossfades(files, baselineSeconds));

    QProcess stress;
    stress.start("stress-ng", {"--cpu", "2", "--timeout", QString::number(seconds + 30), "--quiet"});
    if (!stress.waitForStarted(5000))
        fail("cannot start stress-ng (scripts/setup installs it)");
    const RunResult stressed = playWithCrossfades(files, seconds);
    stress.terminate();
    if (!stress.waitForFinished(5000)) {
        stress.kill();
        stress.waitForFinished(5000);
    }
    report("stress-ng --cpu 2", seconds, stressed);
    std::printf("goal: 0 underflows under stress: %s\n", stressed.totals.underflows == 0 ? "met" : "missed");
    return 0;
}
