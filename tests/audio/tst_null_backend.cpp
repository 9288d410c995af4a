#include "AudioBackendSelection.h"
#include "NullBackend.h"
#include "NullOutputStream.h"
#include "PulseTestServer.h"
#include "TestToneRenderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel::audio;

namespace {

// Points PULSE_SERVER somewhere else for the guard's life, then puts it back as it was.
class PulseServerOverride {
public:
    explicit PulseServerOverride(const QByteArray& server)
        : m_saved(qgetenv("PULSE_SERVER"))
        , m_wasSet(qEnvironmentVariableIsSet("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", server);
    }
    ~PulseServerOverride()
    {
        if (m_wasSet)
            qputenv("PULSE_SERVER", m_saved);
        else
            qunsetenv("PULSE_SERVER");
    }

private:
    QByteArray m_saved;
    bool m_wasSet;
};

} // namespace

namespace {

// Counts what the output hands over; no allocation on the output's thread.
class BlockTally final : public OutputBlockObserver {
public:
    void blockRendered(const float* samples, int frames, int channels, Clock::time_point due,
                       Clock::time_point handedOver) noexcept override
    {
        blocks.fetch_add(1);
        framesSeen.fetch_add(frames);
        float peak = 0.0f;
        for (int i = 0; i < frames * channels; ++i)
            peak = std::max(peak, std::abs(samples[i]));
        if (peak > loudest.load())
            loudest.store(peak);
        if (handedOver < due)
            early.fetch_add(1);
        // Due times are whole periods from the schedule's origin; allow for their rounding.
        if (lastDue != Clock::time_point{} && std::chrono::abs(due - lastDue - period) > std::chrono::microseconds(1))
            offSchedule.fetch_add(1);
        lastDue = due;
    }

    Clock::duration period{};
    Clock::time_point lastDue{};
    std::atomic<std::int64_t> blocks{0};
    std::atomic<std::int64_t> framesSeen{0};
    std::atomic<float> loudest{0.0f};
    std::atomic<int> early{0};
    std::atomic<int> offSchedule{0};
};

} // namespace

class TestNullBackend : public QObject {
    Q_OBJECT

private slots:
    void pacesInRealTime_data();
    void pacesInRealTime();
    void stopEndsRenderingAndStartResumes();
    void observerSeesEveryBlockOnItsSchedule();
    void fallsBackToNullWithoutAServer();
    void fallsBackToNullWhenTheServerDoesNotAnswer();
    void choosesPulseWhenTheServerAnswers();
};

void TestNullBackend::pacesInRealTime_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("periodFrames");

    QTest::newRow("10 ms stereo 48k") << 48000 << 2 << 480;
    QTest::newRow("5 ms mono 44.1k") << 44100 << 1 << 220;
}

void TestNullBackend::pacesInRealTime()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, periodFrames);

    TestToneRenderer tone(rate, std::vector<TestToneRenderer::Tone>(std::size_t(channels)));
    NullBackend backend;
    std::unique_ptr<AudioOutputStream> stream = backend.openStream(std::string("any device"), {rate, channels, periodFrames}, tone);
    QVERIFY(stream);
    QCOMPARE(stream->sampleRate(), rate);
    QCOMPARE(stream->channelCount(), channels);
    QCOMPARE(stream->periodFrames(), periodFrames);
    QVERIFY(!stream->hasFailed());
    stream.reset();

    // The rate is read from the stream's own clock, not from how long the test slept: each block of
    // `periodFrames` is due exactly one period of `rate` after the one before (a stall restarts
    // the schedule and counts as an underflow) and is never handed over before it is due. A busy
    // machine can make the stream late, never fast.
    BlockTally tally;
    tally.period = std::chrono::duration_cast<OutputBlockObserver::Clock::duration>(
        std::chrono::duration<double>(double(periodFrames) / rate));
    NullOutputStream paced({rate, channels, periodFrames}, tone, &tally);
    QVERIFY(paced.start());
    // A quarter of a second of sound, however long the machine takes to render it.
    QTRY_VERIFY_WITH_TIMEOUT(tone.frames() >= rate / 4, 30000);
    paced.stop();

    QCOMPARE(tally.blocks.load(), tone.calls());
    QCOMPARE(tally.early.load(), 0);
    QVERIFY2(tally.offSchedule.load() <= int(paced.underflowCount()),
             qPrintable(QStringLiteral("%1 blocks off schedule, %2 underflows")
                            .arg(tally.offSchedule.load())
                            .arg(paced.underflowCount())));
    QCOMPARE(tone.largestCall(), periodFrames);
    QCOMPARE(tone.frames(), tone.calls() * periodFrames);
    QCOMPARE(tone.channelMismatches(), 0);
}

void TestNullBackend::stopEndsRenderingAndStartResumes()
{
    TestToneRenderer tone(48000, {{440.0, 0.5}, {440.0, 0.5}});
    NullBackend backend;
    std::unique_ptr<AudioOutputStream> stream = backend.openStream(std::nullopt, {}, tone);
    QVERIFY(stream);
    QCOMPARE(tone.calls(), 0);
    QVERIFY(stream->start());
    QTRY_VERIFY(tone.calls() > 0);
    stream->stop();
    const std::int64_t callsAtStop = tone.calls();
    QThread::msleep(100);
    QCOMPARE(tone.calls(), callsAtStop);

    QVERIFY(stream->start());
    QTRY_VERIFY(tone.calls() > callsAtStop);
    stream.reset();  // destroying a running stream stops it
}

void TestNullBackend::observerSeesEveryBlockOnItsSchedule()
{
    TestToneRenderer tone(48000, {{440.0, 0.5}, {440.0, 0.5}});
    BlockTally tally;
    tally.period = std::chrono::duration_cast<OutputBlockObserver::Clock::duration>(std::chrono::milliseconds(10));
    NullOutputStream stream({48000, 2, 480}, tone, &tally);
    QVERIFY(stream.start());
    QTRY_VERIFY_WITH_TIMEOUT(tally.blocks.load() > 10, 30000);
    stream.stop();

    // Every rendered block, as rendered, each due one period after the last (a stall restarts the
    // schedule and counts as an underflow), none handed over before it was due.
    QCOMPARE(tally.blocks.load(), std::int64_t(tone.calls()));
    QCOMPARE(tally.framesSeen.load(), std::int64_t(tone.frames()));
    QVERIFY(std::abs(tally.loudest.load() - 0.5f) < 0.01f);
    QVERIFY(tally.offSchedule.load() <= int(stream.underflowCount()));
    QCOMPARE(tally.early.load(), 0);
}

void TestNullBackend::fallsBackToNullWithoutAServer()
{
    AudioBackendSelection selection = [] {
        const PulseServerOverride noServer("unix:/nonexistent/quorvel-test/native");
        const PulseTestServer::ScopedEnvironmentVariable noPipeWire("PIPEWIRE_REMOTE", PulseTestServer::absentPipeWireRemote);
        return createSystemBackend(std::chrono::milliseconds(1000), AudioBackendChoice::automatic);
    }();

    QVERIFY(selection.backend);
    QVERIFY(selection.usesNullOutput);
    QCOMPARE(std::strcmp(selection.backend->name(), "null"), 0);
    QVERIFY(!selection.reason.empty());

    // The application keeps working: its streams run silently.
    TestToneRenderer tone(48000, {{440.0, 0.5}, {440.0, 0.5}});
    std::unique_ptr<AudioOutputStream> stream = selection.backend->openStream(std::nullopt, {}, tone);
    QVERIFY(stream);
    QVERIFY(stream->start());
    QTRY_VERIFY(tone.calls() > 0);
    stream->stop();
}

void TestNullBackend::fallsBackToNullWhenTheServerDoesNotAnswer()
{
    // A socket that takes connections but never answers, like a server that hangs.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.filePath("native"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(std::size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    QCOMPARE(::listen(listener, 8), 0);

    QElapsedTimer elapsed;
    AudioBackendSelection selection = [&] {
        const PulseServerOverride silentServer("unix:" + path);
        const PulseTestServer::ScopedEnvironmentVariable noPipeWire("PIPEWIRE_REMOTE", PulseTestServer::absentPipeWireRemote);
        elapsed.start();
        return createSystemBackend(std::chrono::milliseconds(300), AudioBackendChoice::automatic);
    }();
    const qint64 waited = elapsed.elapsed();

    QVERIFY(selection.backend);
    QVERIFY(selection.usesNullOutput);
    QCOMPARE(std::strcmp(selection.backend->name(), "null"), 0);
    QVERIFY2(waited < 5000, "the wait for an answer is bounded");
}

void TestNullBackend::choosesPulseWhenTheServerAnswers()
{
    QUORVEL_SKIP_WITHOUT_SOUND_SERVER();
    AudioBackendSelection selection = createSystemBackend(std::chrono::milliseconds(1000), AudioBackendChoice::pulse);
    QVERIFY(selection.backend);
    QVERIFY(!selection.usesNullOutput);
    QCOMPARE(std::strcmp(selection.backend->name(), "pulse"), 0);
    QVERIFY(selection.reason.empty());
}

QTEST_GUILESS_MAIN(TestNullBackend)
#include "tst_null_backend.moc"
