#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "OutputMixer.h"
#include "PulseAudioBackend.h"
#include "PulseAudioOutputStream.h"
#include "GenerationStamp.h"
#include "MonitorRecorder.h"
#include "PulseTestServer.h"
#include "TestToneRenderer.h"
#include "Voice.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QSignalSpy>
#include <QtTest>

#include <pulse/sample.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace quorvel::audio;

namespace {

constexpr int sampleRate = 48000;

struct ChannelMeasure {
    double peak = 0.0;
    double frequency = 0.0;
};

// The first and last frame whose level reaches `threshold` on the first channel.
std::pair<std::size_t, std::size_t> soundingRange(const std::vector<float>& stereo, float threshold)
{
    const std::size_t frames = stereo.size() / 2;
    std::size_t first = frames;
    std::size_t last = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        if (std::abs(stereo[2 * i]) >= threshold) {
            first = std::min(first, i);
            last = i;
        }
    }
    return {first, last};
}

// Peak and frequency (from rising zero crossings) of one channel over [begin, end).
ChannelMeasure measure(const std::vector<float>& stereo, int channel, std::size_t begin, std::size_t end)
{
    ChannelMeasure result;
    int rising = 0;
    std::size_t firstRise = 0;
    std::size_t lastRise = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const float value = stereo[2 * i + channel];
        result.peak = std::max(result.peak, double(std::abs(value)));
        if (i > begin && stereo[2 * (i - 1) + channel] < 0.0f && value >= 0.0f) {
            if (rising == 0)
                firstRise = i;
            lastRise = i;
            ++rising;
        }
    }
    if (rising > 1)
        result.frequency = double(rising - 1) * sampleRate / double(lastRise - firstRise);
    return result;
}

// The tone's frequency as the median over 0.1 s windows: a wrong rate shifts every window, while a
// dropout that the machine's load causes (counted by the engine and handled on its own) only
// spoils the window it falls in.
double medianWindowFrequency(const std::vector<float>& stereo, int channel, std::size_t begin, std::size_t end)
{
    const std::size_t window = std::size_t(sampleRate / 10);
    std::vector<double> frequencies;
    for (std::size_t start = begin; start + window <= end; start += window)
        frequencies.push_back(measure(stereo, channel, start, start + window).frequency);
    if (frequencies.empty())
        return 0.0;
    std::nth_element(frequencies.begin(), frequencies.begin() + frequencies.size() / 2, frequencies.end());
    return frequencies[frequencies.size() / 2];
}

// Waits, processing nothing, until `condition` holds or the time is up.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QThread::msleep(10);
    return condition();
}

// A sound server of this test's own, with one null sink, that the test can take away. While
// it lives, PULSE_SERVER points at it.
class PrivateSoundServer {
public:
    PrivateSoundServer()
        : m_savedServer(qgetenv("PULSE_SERVER"))
    {
        const QString dir = m_folder.path();
        QDir().mkpath(dir + "/run");
        QDir().mkpath(dir + "/state");
        QFile script(dir + "/server.pa");
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n"
                                    "load-module module-null-sink sink_name=lonely rate=48000\n")
                         .arg(dir)
                         .toUtf8());
        script.close();
        qputenv("PULSE_SERVER", ("unix:" + dir + "/native").toUtf8());
        start();
    }
    ~PrivateSoundServer()
    {
        kill();
        qputenv("PULSE_SERVER", m_savedServer);
    }

    // Starts the server (again, after kill(): on the same socket, as a restart does).
    bool start()
    {
        const QString dir = m_folder.path();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", dir + "/run");
        environment.insert("PULSE_RUNTIME_PATH", dir + "/run");
        environment.insert("PULSE_STATE_PATH", dir + "/state");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("pulseaudio", {"--daemonize=no", "-n", "-F", dir + "/server.pa", "--exit-idle-time=-1",
                                       "--log-target=stderr", "--log-level=error"});
        m_ready = m_process.waitForStarted(5000)
            && waitFor([] { return PulseAudioBackend::serverAnswers(std::chrono::milliseconds(200)); }, 10000);
        return m_ready;
    }

    bool isReady() const { return m_ready; }
    // Takes the server away at once (SIGKILL), as a crash does.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_savedServer;
    QProcess m_process;
    bool m_ready = false;
};

// The process at the other end of PULSE_SERVER's socket (the one that moves client data), or none.
std::optional<pid_t> serverProcess()
{
    const QString address = qEnvironmentVariable("PULSE_SERVER");
    if (!address.startsWith("unix:"))
        return std::nullopt;
    const QByteArray path = address.mid(5).toLocal8Bit();
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof socketAddress.sun_path)
        return std::nullopt;
    std::memcpy(socketAddress.sun_path, path.constData(), std::size_t(path.size()));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool known = socketFd >= 0
        && ::connect(socketFd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) == 0
        && ::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0;
    if (socketFd >= 0)
        ::close(socketFd);
    return known ? std::optional<pid_t>(peer.pid) : std::nullopt;
}

// Lets the engine's timer run until `condition` holds or the time is up; `longest`, when given,
// keeps the longest the main thread was held by one round of events (in ms).
template <typename Condition>
bool processEventsUntil(Condition condition, int milliseconds, qint64* longest = nullptr)
{
    QDeadlineTimer deadline(milliseconds);
    QElapsedTimer round;
    while (!condition() && !deadline.hasExpired()) {
        round.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (longest)
            *longest = std::max(*longest, round.elapsed());
    }
    return condition();
}

// Frame k of a numbered voice: its channel holds (k mod numberedPeriod) + 1 in units of 2^-15, which
// 16-bit and float sinks both carry exactly, so the recording names each voice's source frame.
constexpr int numberedPeriod = 16384;

int numberAt(const std::vector<float>& stereo, std::size_t frame, int channel)
{
    return int(std::lround(stereo[2 * frame + std::size_t(channel)] * 32768.0f));
}

// A voice holding `frames` numbered frames on one channel (silence on the other), the end marked.
void fillNumbered(Voice& voice, int channel, int frames)
{
    MixerCommand seek;
    seek.type = MixerCommand::Type::seek;
    seek.generation = 1;
    voice.apply(seek);
    voice.ring().beginSegment(1);
    std::vector<float> samples(std::size_t(2 * frames), 0.0f);
    for (int k = 0; k < frames; ++k)
        samples[std::size_t(2 * k + channel)] = float(k % numberedPeriod + 1) / 32768.0f;
    QCOMPARE(voice.ring().write(samples.data(), frames), frames);
    voice.ring().endSegment();
}

// Whether a numbered channel runs on without a frame lost or repeated over recorded frames
// [begin, end) (silence between its frames, a dropout, is allowed); the fault, if any.
QString numberedRunFault(const std::vector<float>& stereo, int channel, std::size_t begin, std::size_t end)
{
    int previous = 0;
    for (std::size_t i = begin; i < std::min(end, stereo.size() / 2); ++i) {
        const int number = numberAt(stereo, i, channel);
        if (number == 0)
            continue;
        if (previous != 0 && number != previous % numberedPeriod + 1)
            return QStringLiteral("channel %1: %2 follows %3 at frame %4").arg(channel).arg(number).arg(previous).arg(i);
        previous = number;
    }
    return {};
}

} // namespace

class TestPulseAudioBackend : public QObject {
    Q_OBJECT

private slots:
    void init();

    void aToneArrivesOnTheSink();
    void aPlayedFileArrivesOnTheSink();
    void buffersFollowTheRequestedPeriod_data();
    void buffersFollowTheRequestedPeriod();
    void unknownSinkOpensNoStream();
    void streamSurvivesItsSinkBeingRemoved();
    void streamFailsWhenNothingIsLeftToPlayTo_data();
    void streamFailsWhenNothingIsLeftToPlayTo();
    void stopEndsRendering();
    void underflowsDoubleTheBufferUpToItsCeiling();
    void playingGoesOnWhenTheServerComesBack_data();
    void playingGoesOnWhenTheServerComesBack();
    void playingReturnsToItsSinkWhenItComesBack();
    void aStartIsWrittenOverTheQueuedSound_data();
    void aStartIsWrittenOverTheQueuedSound();
};

void TestPulseAudioBackend::init()
{
    QUORVEL_SKIP_WITHOUT_SOUND_SERVER();
}

void TestPulseAudioBackend::aToneArrivesOnTheSink()
{
    // Different tones on the two sides prove that the channels arrive in order and unchanged.
    TestToneRenderer tone(sampleRate, {{440.0, 0.5}, {1000.0, 0.25}});
    PulseAudioBackend backend;
    MonitorRecorder recorder("booth");
    QVERIFY(recorder.waitUntilRecording());

    std::unique_ptr<AudioOutputStream> stream = backend.openStream(std::string("booth"), {sampleRate, 2, 480}, tone);
    QVERIFY(stream);
    QCOMPARE(stream->sampleRate(), sampleRate);
    QCOMPARE(stream->channelCount(), 2);
    QVERIFY(stream->start());
    QVERIFY(waitFor([&] { return tone.frames() >= sampleRate; }, 10000));
    stream->stop();
    QThread::msleep(300);
    const std::vector<float> recorded = recorder.finish();

    QCOMPARE(tone.channelMismatches(), 0);
    QVERIFY(tone.largestCall() <= stream->periodFrames());
    const auto [first, last] = soundingRange(recorded, 0.1f);
    QVERIFY2(last > first && last - first > std::size_t(sampleRate / 2),
             qPrintable(QStringLiteral("%1 frames recorded, sounding %2...%3").arg(recorded.size() / 2).arg(first).arg(last)));
    // Measure away from the edges, where the stream starts and stops.
    const std::size_t begin = first + 4800;
    const std::size_t end = last - 4800;
    const ChannelMeasure left = measure(recorded, 0, begin, end);
    const ChannelMeasure right = measure(recorded, 1, begin, end);
    QVERIFY2(std::abs(left.peak - 0.5) < 0.01, qPrintable(QString::number(left.peak)));
    QVERIFY2(std::abs(right.peak - 0.25) < 0.01, qPrintable(QString::number(right.peak)));
    const double leftFrequency = medianWindowFrequency(recorded, 0, begin, end);
    const double rightFrequency = medianWindowFrequency(recorded, 1, begin, end);
    QVERIFY2(std::abs(leftFrequency - 440.0) < 2.0, qPrintable(QString::number(leftFrequency)));
    QVERIFY2(std::abs(rightFrequency - 1000.0) < 4.0, qPrintable(QString::number(rightFrequency)));
}

void TestPulseAudioBackend::aPlayedFileArrivesOnTheSink()
{
    // A mono file at 44.1 kHz through the whole path: decoder, conversion to the stream's rate and to
    // both sides, the engine's mixer and the sound server.
    QTemporaryDir folder;
    const QString file = folder.filePath("tone.wav");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "aevalsrc=0.5*sin(2*PI*440*t):s=44100:d=1.5", "-ac", "1", file});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

    PulseAudioBackend backend;
    AudioEngine engine(backend);
    auto created = AudioFilePlayer::create(engine, file);
    QVERIFY(created.hasValue());
    AudioFilePlayer& player = *created.value();
    QVERIFY(player.setCurrentDevice(QStringLiteral("booth")));
    QSignalSpy finished(&player, &AudioFilePlayer::finishedPlaying);

    MonitorRecorder recorder("booth");
    QVERIFY(recorder.waitUntilRecording());
    QVERIFY(player.prepareToPlay());
    QVERIFY(player.play());
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!player.isPlaying());
    QThread::msleep(300);
    const std::vector<float> recorded = recorder.finish();

    const auto [first, last] = soundingRange(recorded, 0.1f);
    QVERIFY2(last > first && last - first > std::size_t(sampleRate),
             qPrintable(QStringLiteral("%1 frames recorded, sounding %2...%3").arg(recorded.size() / 2).arg(first).arg(last)));
    const std::size_t begin = first + 4800;
    const std::size_t end = last - 4800;
    for (int channel = 0; channel < 2; ++channel) {
        const ChannelMeasure measured = measure(recorded, channel, begin, end);
        QVERIFY2(std::abs(measured.peak - 0.5) < 0.01, qPrintable(QString::number(measured.peak)));
        const double frequency = medianWindowFrequency(recorded, channel, begin, end);
        QVERIFY2(std::abs(frequency - 440.0) < 2.0, qPrintable(QString::number(frequency)));
    }
}

void TestPulseAudioBackend::buffersFollowTheRequestedPeriod_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("periodFrames");

    QTest::newRow("10 ms stereo 48k") << 48000 << 2 << 480;
    QTest::newRow("5 ms mono 44.1k") << 44100 << 1 << 220;
    QTest::newRow("50 ms stereo 96k") << 96000 << 2 << 4800;
}

void TestPulseAudioBackend::buffersFollowTheRequestedPeriod()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, periodFrames);

    std::vector<TestToneRenderer::Tone> tones(std::size_t(channels), TestToneRenderer::Tone{});
    TestToneRenderer tone(rate, tones);
    std::unique_ptr<PulseContext> connection = PulseContext::connect("test", std::chrono::milliseconds(1000));
    QVERIFY(connection);
    std::unique_ptr<PulseAudioOutputStream> stream =
        PulseAudioOutputStream::open(std::move(connection), std::nullopt, {rate, channels, periodFrames}, tone);
    QVERIFY(stream);
    QVERIFY(stream->start());
    QVERIFY(waitFor([&] { return tone.frames() >= rate / 5; }, 10000));

    const pa_buffer_attr granted = stream->grantedBufferAttributes();
    const std::size_t frameBytes = std::size_t(channels) * sizeof(float);
    const double periodBytes = double(periodFrames) * double(frameBytes);
    // The server rounds the target buffer to its own granularity, but it stays about two periods,
    // or PipeWire's smallest quantum (1024 frames at 48 kHz in a virtual machine) when that is more.
    const double quantumBytes = 1024.0 / 48000.0 * rate * double(frameBytes);
    QVERIFY2(granted.tlength >= periodBytes && granted.tlength <= std::max(3 * periodBytes, 1.5 * quantumBytes),
             qPrintable(QString::number(granted.tlength)));
    QVERIFY2(granted.minreq > 0 && granted.minreq <= granted.tlength, qPrintable(QString::number(granted.minreq)));
    QCOMPARE(granted.tlength % frameBytes, 0u);
    const double latency = stream->latencySeconds();
    QVERIFY2(latency > 0.0 && latency < 1.0, qPrintable(QString::number(latency)));
    QVERIFY(tone.largestCall() <= periodFrames);
    QCOMPARE(tone.channelMismatches(), 0);
    qInfo("granted tlength %u minreq %u prebuf %u bytes (period %g bytes); latency %.1f ms", granted.tlength,
          granted.minreq, granted.prebuf, periodBytes, latency * 1000.0);
    stream->stop();
}

void TestPulseAudioBackend::unknownSinkOpensNoStream()
{
    TestToneRenderer tone(sampleRate, {{440.0, 0.5}, {440.0, 0.5}});
    PulseAudioBackend backend;
    QVERIFY(!backend.openStream(std::string("no-such-sink"), {sampleRate, 2, 480}, tone));
    QVERIFY(!backend.openStream(std::string("stage.monitor"), {sampleRate, 2, 480}, tone));
    QVERIFY(!backend.openStream(std::nullopt, {sampleRate, 0, 480}, tone));
    QCOMPARE(tone.calls(), 0);
}

void TestPulseAudioBackend::streamSurvivesItsSinkBeingRemoved()
{
    const QString sinkName = QStringLiteral("quorvel_removed_%1").arg(QCoreApplication::applicationPid());
    const std::optional<QString> module = PulseTestServer::pactl(
        {"load-module", "module-null-sink", "sink_name=" + sinkName, "sink_properties=device.description=Removed"});
    QVERIFY(module);
    bool unloaded = false;
    const auto unload = qScopeGuard([&] {
        if (!unloaded)
            PulseTestServer::pactl({"unload-module", *module});
    });

    TestToneRenderer tone(sampleRate, {{440.0, 0.5}, {440.0, 0.5}});
    PulseAudioBackend backend;
    std::unique_ptr<AudioOutputStream> stream = backend.openStream(sinkName.toStdString(), {sampleRate, 2, 480}, tone);
    QVERIFY(stream);
    QVERIFY(stream->start());
    QVERIFY(waitFor([&] { return tone.frames() >= sampleRate / 5; }, 10000));

    QVERIFY(PulseTestServer::pactl({"unload-module", *module}));
    unloaded = true;

    // The server moves the stream to its default sink, where it keeps being rendered.
    auto* pulseStream = static_cast<PulseAudioOutputStream*>(stream.get());
    QVERIFY(waitFor([&] { return pulseStream->currentDeviceName() != sinkName.toStdString(); }, 5000));
    const std::int64_t framesAfterRemoval = tone.frames();
    QVERIFY(waitFor([&] { return tone.frames() >= framesAfterRemoval + sampleRate / 5; }, 10000));
    QVERIFY(!stream->hasFailed());
    QVERIFY(!pulseStream->currentDeviceName().empty());

    QElapsedTimer stopping;
    stopping.start();
    stream->stop();
    QVERIFY2(stopping.elapsed() < 5000, "stop() returns without waiting on the server");
}

void TestPulseAudioBackend::streamFailsWhenNothingIsLeftToPlayTo_data()
{
    QTest::addColumn<bool>("killServer");
    QTest::newRow("last sink removed") << false;
    QTest::newRow("server gone") << true;
}

void TestPulseAudioBackend::streamFailsWhenNothingIsLeftToPlayTo()
{
    QFETCH(bool, killServer);
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("pulseaudio is not installed");
    PrivateSoundServer server;
    QVERIFY(server.isReady());

    TestToneRenderer tone(sampleRate, {{440.0, 0.5}, {440.0, 0.5}});
    PulseAudioBackend backend;
    std::unique_ptr<AudioOutputStream> stream = backend.openStream(std::nullopt, {sampleRate, 2, 480}, tone);
    QVERIFY(stream);
    QVERIFY(stream->start());
    QVERIFY(waitFor([&] { return tone.frames() >= sampleRate / 10; }, 10000));
    QVERIFY(!stream->hasFailed());

    if (killServer)
        server.kill();
    else
        QVERIFY(PulseTestServer::pactl({"unload-module", "module-null-sink"}));
    QVERIFY(waitFor([&] { return stream->hasFailed(); }, 5000));
    const std::int64_t callsAfterFailure = tone.calls();
    QThread::msleep(100);
    QCOMPARE(tone.calls(), callsAfterFailure);

    QElapsedTimer stopping;
    stopping.start();
    stream->stop();
    QVERIFY(!stream->start());  // nothing to start on
    stream.reset();
    QVERIFY2(stopping.elapsed() < 5000, "a failed stream stops and closes without waiting on the server");
}

void TestPulseAudioBackend::stopEndsRendering()
{
    TestToneRenderer tone(sampleRate, {{440.0, 0.5}, {440.0, 0.5}});
    PulseAudioBackend backend;
    std::unique_ptr<AudioOutputStream> stream = backend.openStream(std::nullopt, {sampleRate, 2, 480}, tone);
    QVERIFY(stream);
    QCOMPARE(tone.calls(), 0);  // nothing is rendered before start()
    QVERIFY(stream->start());
    QVERIFY(waitFor([&] { return tone.calls() > 0; }, 5000));
    stream->stop();
    const std::int64_t callsAtStop = tone.calls();
    QThread::msleep(200);
    QCOMPARE(tone.calls(), callsAtStop);

    // A stopped stream can start again.
    QVERIFY(stream->start());
    QVERIFY(waitFor([&] { return tone.calls() > callsAtStop; }, 5000));
    stream->stop();
}

void TestPulseAudioBackend::underflowsDoubleTheBufferUpToItsCeiling()
{
    // The server starved by stopping it for 50 ms at a time, as a machine under load might.
    const std::optional<pid_t> server = serverProcess();
    if (!server)
        QSKIP("cannot tell which process serves PULSE_SERVER");
    QFile command(QStringLiteral("/proc/%1/comm").arg(*server));
    if (command.open(QIODevice::ReadOnly) && command.readAll().trimmed() != "pulseaudio")
        QSKIP("only PulseAudio starves its clients when stopped: PipeWire's graph runs on without its "
              "pulse server and reports no underflow to the client");
    QTemporaryDir folder;
    const QString file = folder.filePath("steady.wav");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "aevalsrc=0.5|0.5:s=48000:d=30", file});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

    PulseAudioBackend backend;
    AudioEngine engine(backend);
    QSignalSpy began(&engine, &AudioEngine::dropoutsBegan);
    auto created = AudioFilePlayer::create(engine, file);
    QVERIFY(created.hasValue());
    AudioFilePlayer& player = *created.value();
    QVERIFY(player.setCurrentDevice(QStringLiteral("booth")));
    QVERIFY(player.prepareToPlay());
    QVERIFY(player.play());
    const std::optional<QString> booth = QStringLiteral("booth");
    // Each underflow doubles the buffer once, from the engine's own up to the ceiling.
    const auto bufferFrames = [&] { return std::lround(engine.outputBufferSeconds(booth) * sampleRate); };
    const auto expectedFrames = [&] {
        long frames = AudioEngine::defaultBufferFrames;
        for (std::uint64_t i = 0; i < engine.underflowCount(); ++i)
            frames = std::min(2 * frames, std::lround(AudioEngine::maximumBufferSeconds * sampleRate));
        return frames;
    };
    (void)processEventsUntil([] { return false; }, 300);
    QCOMPARE(bufferFrames(), expectedFrames());

    auto resume = qScopeGuard([&] { ::kill(*server, SIGCONT); });
    // A stop starves the stream when the sink, resumed, catches up on the time it missed; on a
    // loaded machine it may not, so the server is stopped until five underflows have been counted.
    for (int stop = 0; stop < 30 && engine.underflowCount() < 5; ++stop) {
        const std::uint64_t before = engine.underflowCount();
        // Well over the largest buffer (the ceiling).
        QCOMPARE(::kill(*server, SIGSTOP), 0);
        QThread::msleep(std::lround(2000 * AudioEngine::maximumBufferSeconds));
        QCOMPARE(::kill(*server, SIGCONT), 0);
        (void)processEventsUntil([&] { return engine.underflowCount() > before; }, 1000);
        (void)processEventsUntil([] { return false; }, 200);
        QCOMPARE(bufferFrames(), expectedFrames());
    }
    QVERIFY2(engine.underflowCount() >= 5, qPrintable(QStringLiteral("%1 underflows after 30 stops of the server")
                                                          .arg(engine.underflowCount())));
    QCOMPARE(engine.outputBufferSeconds(booth), AudioEngine::maximumBufferSeconds);
    QCOMPARE(began.count(), 1);  // the operator is told once

    // The stream survived and the sound goes on.
    const double position = player.currentTime();
    (void)processEventsUntil([] { return false; }, 300);
    QVERIFY(player.isPlaying());
    QVERIFY2(player.currentTime() > position + 0.2, qPrintable(QString::number(player.currentTime() - position)));
    player.stop();
}

namespace {

// A stereo 440 Hz tone at half scale, `seconds` long.
bool writeTone(const QString& path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            QStringLiteral("aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=%1").arg(seconds), "-ac", "2",
                            path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// How long the recording sounds (level 0.1 or more), in seconds, and from when.
std::pair<double, double> soundingSeconds(const std::vector<float>& recorded)
{
    const auto [first, last] = soundingRange(recorded, 0.1f);
    if (last <= first)
        return {0.0, 0.0};
    return {double(first) / sampleRate, double(last - first) / sampleRate};
}

} // namespace

void TestPulseAudioBackend::playingGoesOnWhenTheServerComesBack_data()
{
    QTest::addColumn<bool>("startedWhileAway");
    QTest::newRow("playing when the server went") << false;
    QTest::newRow("GO while the server is away") << true;
}

void TestPulseAudioBackend::playingGoesOnWhenTheServerComesBack()
{
    QFETCH(bool, startedWhileAway);
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("pulseaudio is not installed");
    QTemporaryDir folder;
    const QString file = folder.filePath("long.wav");
    QVERIFY(writeTone(file, 30));
    PrivateSoundServer server;
    QVERIFY(server.isReady());

    PulseAudioBackend backend;
    AudioEngine engine(backend);
    QVERIFY(engine.openOutput(std::nullopt));
    auto created = AudioFilePlayer::create(engine, file);
    QVERIFY(created.hasValue());
    AudioFilePlayer& player = *created.value();
    QSignalSpy finished(&player, &AudioFilePlayer::finishedPlaying);
    QVERIFY(player.prepareToPlay());
    if (!startedWhileAway) {
        QVERIFY(player.play());
        QVERIFY(processEventsUntil([&] { return player.currentTime() > 0.3; }, 10000));
    }
    const double positionBefore = player.currentTime();
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    server.kill();
    QVERIFY(processEventsUntil([&] { return engine.outputCondition().serverLost; }, 5000));
    const qint64 noticed = sinceLoss.elapsed();
    if (startedWhileAway)
        QVERIFY(player.play());

    // Away for a second: the cue plays on, into nothing.
    qint64 longestWhileAway = 0;
    (void)processEventsUntil([] { return false; }, 1000, &longestWhileAway);
    QVERIFY(player.isPlaying());
    QVERIFY(engine.outputCondition().serverLost);

    QVERIFY(server.start());
    QElapsedTimer sinceReturn;
    sinceReturn.start();
    MonitorRecorder recorder("lonely");
    const double awaySeconds = double(sinceLoss.elapsed()) / 1000.0;
    qint64 longestReconnecting = 0;
    QVERIFY(processEventsUntil([&] { return !engine.outputCondition().serverLost; }, 10000, &longestReconnecting));
    const qint64 reconnected = sinceReturn.elapsed();
    const double positionBack = player.currentTime();
    // A null sink that has just come up renders far ahead at first: the recording catches up.
    (void)processEventsUntil([] { return false; }, 3500);
    const std::vector<float> recorded = recorder.finish();
    QVERIFY(player.isPlaying());
    QCOMPARE(finished.count(), 0);
    QVERIFY(engine.outputCondition() == AudioEngine::OutputCondition{});

    // Heard again, from where the cue's clock had got to meanwhile (not from where it was).
    const auto [soundFrom, soundFor] = soundingSeconds(recorded);
    QVERIFY2(soundFor > 0.5, qPrintable(QStringLiteral("%1 s sounding in %2 s recorded")
                                            .arg(soundFor)
                                            .arg(double(recorded.size()) / 2 / sampleRate)));
    QVERIFY2(positionBack - positionBefore > awaySeconds / 2,
             qPrintable(QStringLiteral("advanced %1 s in %2 s away").arg(positionBack - positionBefore).arg(awaySeconds)));
    qInfo("loss noticed after %lld ms; reconnected %lld ms after the server answered; recording sounds from %.0f ms; "
          "main thread held at most %lld ms while away, %lld ms while reconnecting",
          noticed, reconnected, soundFrom * 1000.0, longestWhileAway, longestReconnecting);
    player.stop();
}

void TestPulseAudioBackend::playingReturnsToItsSinkWhenItComesBack()
{
    // An interface unplugged and plugged in again: a sink unloaded and loaded again.
    const QString sinkName = QStringLiteral("quorvel_unplugged_%1").arg(QCoreApplication::applicationPid());
    const QStringList load{"load-module", "module-null-sink", "sink_name=" + sinkName, "rate=48000",
                           "sink_properties=device.description=Unplugged"};
    std::optional<QString> module = PulseTestServer::pactl(load);
    QVERIFY(module);
    const auto unload = qScopeGuard([&] {
        if (module)
            PulseTestServer::pactl({"unload-module", *module});
    });
    QTemporaryDir folder;
    const QString file = folder.filePath("long.wav");
    QVERIFY(writeTone(file, 30));

    PulseAudioBackend backend;
    AudioEngine engine(backend);
    auto created = AudioFilePlayer::create(engine, file);
    QVERIFY(created.hasValue());
    AudioFilePlayer& player = *created.value();
    QVERIFY(player.setCurrentDevice(sinkName));
    QVERIFY(player.prepareToPlay());
    QVERIFY(player.play());
    QVERIFY(processEventsUntil([&] { return player.currentTime() > 0.3; }, 10000));

    QVERIFY(PulseTestServer::pactl({"unload-module", *module}));
    module.reset();
    QVERIFY(processEventsUntil([&] { return !engine.outputCondition().missingDevices.empty(); }, 5000));
    QCOMPARE(engine.outputCondition().missingDevices, std::vector<QString>{sinkName});
    QVERIFY(!engine.outputCondition().serverLost);
    const double positionUnplugged = player.currentTime();
    (void)processEventsUntil([] { return false; }, 500);
    QVERIFY(player.isPlaying());
    QVERIFY(player.currentTime() > positionUnplugged);

    module = PulseTestServer::pactl(load);
    QVERIFY(module);
    MonitorRecorder recorder(sinkName);
    QElapsedTimer sinceReturn;
    sinceReturn.start();
    QVERIFY(processEventsUntil([&] { return engine.outputCondition().missingDevices.empty(); }, 10000));
    const qint64 returned = sinceReturn.elapsed();
    // A new null sink renders far ahead at first: give the recording time to catch up.
    (void)processEventsUntil([] { return false; }, 3000);
    const std::vector<float> recorded = recorder.finish();
    QVERIFY(player.isPlaying());
    QVERIFY(engine.outputCondition() == AudioEngine::OutputCondition{});
    const auto [soundFrom, soundFor] = soundingSeconds(recorded);
    QVERIFY2(soundFor > 0.5, qPrintable(QStringLiteral("%1 s sounding in %2 s recorded")
                                            .arg(soundFor)
                                            .arg(double(recorded.size()) / 2 / sampleRate)));
    qInfo("back on its sink %lld ms after it returned", returned);
    player.stop();
}

void TestPulseAudioBackend::aStartIsWrittenOverTheQueuedSound_data()
{
    QTest::addColumn<int>("change");
    // Beside a cue that plays on: written over the queued sound, which keeps the playing cue's.
    QTest::newRow("beside a playing cue") << 0;
    // With a pause of the playing cue: its queued sound is cut where the start is written, and it
    // goes back to the first frame cut, to resume from there.
    QTest::newRow("pausing the playing cue") << 1;
    // With the playing cue let go (stopped): its queued sound is cut where the start is written.
    QTest::newRow("stopping the playing cue") << 2;
    // With the playing cue's volume set to silence: it falls silent where the start is written, as
    // if the change had arrived there.
    QTest::newRow("silencing the playing cue") << 3;
}

void TestPulseAudioBackend::aStartIsWrittenOverTheQueuedSound()
{
    QFETCH(int, change);
    const std::optional<QString> server = PulseTestServer::pactl({"info"});
    QVERIFY(server);
    const bool rewinds = !server->contains(QStringLiteral("PipeWire"));

    constexpr int playingFrames = 24000;  // 0.5 s, numbered on the left
    constexpr int startedFrames = 9600;   // 0.2 s, numbered on the right
    OutputMixer mixer;
    Voice playing(sampleRate);
    Voice started(sampleRate);
    fillNumbered(playing, 0, playingFrames);
    fillNumbered(started, 1, startedFrames);
    MixerCommand attach;
    attach.type = MixerCommand::Type::attach;
    for (Voice* voice : {&playing, &started}) {
        attach.voice = voice;
        QVERIFY(mixer.send(attach));
    }
    MonitorRecorder recorder("booth");
    QVERIFY(recorder.waitUntilRecording());
    PulseAudioBackend backend;
    std::unique_ptr<AudioOutputStream> opened =
        backend.openStream(std::string("booth"), {sampleRate, 2, 48, AudioEngine::defaultBufferFrames}, mixer);
    auto* stream = dynamic_cast<PulseAudioOutputStream*>(opened.get());
    QVERIFY(stream);
    QVERIFY(stream->start());
    QThread::msleep(300);  // silence queued, the full buffer ahead

    MixerCommand play;
    play.type = MixerCommand::Type::play;
    play.voice = &playing;
    QVERIFY(mixer.send(play));
    stream->changesQueued();
    // Out of silence: written over it too, where the server rewinds.
    QVERIFY(waitFor([&] { return !mixer.hasQueuedChanges(); }, 5000));
    QThread::msleep(20);
    // After an underflow the server holds next to nothing to rewind; a loaded machine may cause one.
    const char* const underflowed = "the stream underflowed (a loaded machine): the server had next to nothing to rewind";
    if (stream->underflowCount() > 0)
        QSKIP(underflowed);
    QCOMPARE(stream->rewindCount(), rewinds ? 1u : 0u);
    const std::uint64_t playingStart = stream->lastRewindStart();
    QThread::msleep(150);

    std::vector<MixerCommand> batch;
    if (change == 1 || change == 2) {
        MixerCommand pause;
        pause.type = MixerCommand::Type::pause;
        pause.voice = &playing;
        batch.push_back(pause);
    }
    if (change == 3) {
        MixerCommand silence;
        silence.type = MixerCommand::Type::setVolume;
        silence.voice = &playing;
        silence.volume = 0.0;
        batch.push_back(silence);
    }
    if (change == 2) {
        MixerCommand detach;
        detach.type = MixerCommand::Type::detach;
        detach.voice = &playing;
        batch.push_back(detach);
    }
    play.voice = &started;
    batch.push_back(play);
    QVERIFY(mixer.sendAll(batch.data(), batch.size()));
    stream->changesQueued();
    QVERIFY(waitFor([&] { return !mixer.hasQueuedChanges(); }, 5000));
    QThread::msleep(600);
    stream->stop();
    QThread::msleep(200);
    const std::vector<float> recorded = recorder.finish();
    if (stream->underflowCount() > 0)
        QSKIP(underflowed);
    const std::uint64_t rewindsSeen = stream->rewindCount();
    const std::uint64_t startedStart = stream->lastRewindStart();
    const int startedSpan = stream->lastRewindFrames();
    for (Voice* voice : mixer.reclaimAfterStop())
        QVERIFY(voice == &playing || voice == &started);

    // Checked around the started cue's first frame heard: a recorder that falls behind elsewhere
    // (a loaded machine) drops frames of its own.
    std::size_t onset = 0;
    while (onset < recorded.size() / 2 && numberAt(recorded, onset, 1) == 0)
        ++onset;
    QVERIFY(onset > 960 && onset + 960 < recorded.size() / 2);
    for (int channel : {0, 1}) {
        const QString fault = numberedRunFault(recorded, channel, onset - 960, onset + 960);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // A start written over queued sound loses its first frames when the server had played them
    // already (it rewound late): never more than was written over, and the rest is heard in place.
    const int startedSkipped = numberAt(recorded, onset, 1) - 1;
    const bool startedWrittenOver = rewindsSeen == (rewinds ? 2u : 0u) && rewinds;
    QVERIFY2(startedSkipped >= 0 && startedSkipped <= (startedWrittenOver ? startedSpan : 0),
             qPrintable(QString::number(startedSkipped)));
    // The frame of the first cue that the write put beside (or before) the started cue's first heard.
    const auto heardApart = std::int64_t(startedStart + std::uint64_t(startedSkipped) - playingStart);
    const int playingBefore = numberAt(recorded, onset - 1, 0);
    const int playingBeside = numberAt(recorded, onset, 0);
    if (change != 0) {
        // The started cue follows the last frame heard of the one it replaces: after all it had
        // queued (a plain write), or where the write cut it.
        QVERIFY(playingBefore != 0);
        QCOMPARE(playingBeside, 0);
        if (!rewinds) {
            QCOMPARE(rewindsSeen, 0u);
            return;
        }
        QVERIFY(startedWrittenOver);
        QCOMPARE(playingBefore - 1, int((heardApart - 1) % numberedPeriod));
        if (change == 1) {
            // The paused cue goes back to the first frame the write cut: the frame after the last
            // one heard, but for those the server had played before it took the write (as many as
            // the started cue lost of its first).
            const std::uint64_t position = GenerationStamp::index(playing.telemetry().position());
            QCOMPARE((playingBefore - int(position % numberedPeriod) + numberedPeriod) % numberedPeriod, startedSkipped);
        }
        return;
    }
    // The cue playing on runs on through the start (checked above), and the started cue sounds
    // where the write put it: as many frames after the playing cue's first as the two spans began
    // apart.
    if (!rewinds)
        QSKIP("PipeWire's pulse server takes plain writes only; the start was appended");
    QVERIFY(startedWrittenOver);
    QCOMPARE(playingBeside - 1, int(heardApart % numberedPeriod));
}

QTEST_GUILESS_MAIN(TestPulseAudioBackend)
#include "tst_pulse_audio_backend.moc"
