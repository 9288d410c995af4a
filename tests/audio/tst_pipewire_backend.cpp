#include "AudioBackendSelection.h"
#include "DeviceCommandLine.h"
#include "PipeWireBackend.h"
#include "PipeWireDeviceCatalog.h"
#include "PipeWireOutputStream.h"
#include "PulseAudioBackend.h"
#include "PulseTestServer.h"
#include "SystemOutputDeviceHardware.h"
#include "TestToneRenderer.h"

#include <QProcess>
#include <QtTest>

#include <pulse/def.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace quorvel::audio;
using quorvel::AudioOutputDevice;
using PulseTestServer::ScopedEnvironmentVariable;

namespace {

constexpr std::chrono::milliseconds answerTimeout{1000};

QStringList uids(const QList<AudioOutputDevice>& devices)
{
    QStringList result;
    for (const AudioOutputDevice& device : devices)
        result.append(device.uid);
    return result;
}

// Runs a PipeWire command-line tool; its standard output, or none when it fails.
std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The sink the session manager publishes as the default, as pw-metadata shows it.
QString publishedDefaultSink()
{
    const QString shown = runTool("pw-metadata", {"0", "default.audio.sink"}).value_or(QString());
    const QRegularExpression name(QStringLiteral("\"name\"\\s*:\\s*\"([^\"]*)\""));
    const QRegularExpressionMatch match = name.match(shown);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Puts the session manager's default back to the sink it was when the test began.
class DefaultSinkRestorer {
public:
    explicit DefaultSinkRestorer(PipeWireDeviceCatalog& catalog)
        : m_catalog(catalog)
        , m_saved(catalog.defaultOutputDeviceUID())
    {
    }
    ~DefaultSinkRestorer()
    {
        if (m_saved)
            m_catalog.setDefaultOutputDevice(*m_saved);
    }

private:
    PipeWireDeviceCatalog& m_catalog;
    std::optional<QString> m_saved;
};

// What a sink plays, read back from its monitor by pw-record as raw float32 stereo at 48 kHz.
class MonitorRecording {
public:
    explicit MonitorRecording(const QString& sink)
    {
        m_process.start("pw-record", {"--target", sink, "-P", "{ stream.capture.sink=true }", "--rate", "48000",
                                      "--channels", "2", "--format", "f32", "--latency", "256", "-"});
    }
    ~MonitorRecording()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool waitUntilRecording()
    {
        // Silence arrives as soon as the recorder is linked to the monitor.
        return m_process.waitForStarted(5000) && QTest::qWaitFor([this] { return m_process.bytesAvailable() > 4096; }, 5000);
    }
    // The left channel of everything recorded so far; stops the recorder.
    std::vector<float> finish()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        const QByteArray bytes = m_process.readAllStandardOutput();
        std::vector<float> left(std::size_t(bytes.size()) / (2 * sizeof(float)));
        for (std::size_t i = 0; i < left.size(); ++i)
            std::memcpy(&left[i], bytes.constData() + i * 2 * sizeof(float), sizeof(float));
        return left;
    }

private:
    QProcess m_process;
};

} // namespace

class TestPipeWireBackend : public QObject {
    Q_OBJECT

private slots:
    void init();

    void listsTheServersSinksOnly();
    void setsTheDefaultAndSeesItChange();
    void theDevicesCommandAndTheHardwareUseIt();
    void aToneArrivesAtItsRateOnTheNullSink();
    void choosesTheBackendAtStart_data();
    void choosesTheBackendAtStart();

private:
    std::unique_ptr<PipeWireBackend> m_backend;
};

void TestPipeWireBackend::init()
{
    if (QByteArray(QTest::currentTestFunction()) == "choosesTheBackendAtStart")
        return;
    m_backend = PipeWireBackend::createIfServerAnswers(answerTimeout);
    if (!m_backend)
        QSKIP("no PipeWire server answers; start scripts/sound-server with pipewire or pipewire-native first");
    QVERIFY(m_backend->catalog());
}

void TestPipeWireBackend::listsTheServersSinksOnly()
{
    const QList<AudioOutputDevice> devices = m_backend->catalog()->outputDevices();
    // The test server's two null sinks, by node name and description; their monitors, the
    // drivers and any stream are no output devices.
    QCOMPARE(uids(devices), QStringList({"booth", "stage"}));
    QCOMPARE(devices.at(0).name, QStringLiteral("Booth"));
    QCOMPARE(devices.at(1).name, QStringLiteral("Stage"));
    QVERIFY(devices.at(0).deviceID != devices.at(1).deviceID);
    QVERIFY(m_backend->catalog()->hasSink("stage"));
    QVERIFY(!m_backend->catalog()->hasSink("stage.monitor"));
    QVERIFY(!m_backend->catalog()->hasSink("Dummy-Driver"));
}

void TestPipeWireBackend::setsTheDefaultAndSeesItChange()
{
    PipeWireDeviceCatalog& catalog = *m_backend->catalog();
    const DefaultSinkRestorer restorer(catalog);
    QCOMPARE(catalog.setDefaultOutputDevice("stage"), 0);
    QCOMPARE(catalog.defaultOutputDeviceUID(), std::optional<QString>("stage"));

    // Set here: the session manager took it and publishes it.
    QCOMPARE(catalog.setDefaultOutputDevice("booth"), 0);
    QCOMPARE(catalog.defaultOutputDeviceUID(), std::optional<QString>("booth"));
    QCOMPARE(publishedDefaultSink(), QStringLiteral("booth"));

    // Set by someone else (a desktop's sound settings): the catalog follows.
    QVERIFY(runTool("pw-metadata", {"0", "default.configured.audio.sink", "{ \"name\": \"stage\" }"}));
    QTRY_COMPARE(catalog.defaultOutputDeviceUID(), std::optional<QString>("stage"));

    // Unknown sinks and a monitor's name are refused and change nothing.
    QCOMPARE(catalog.setDefaultOutputDevice("no-such-sink"), std::int32_t(PA_ERR_NOENTITY));
    QCOMPARE(catalog.setDefaultOutputDevice("stage.monitor"), std::int32_t(PA_ERR_NOENTITY));
    QCOMPARE(catalog.setDefaultOutputDevice(QString()), std::int32_t(PA_ERR_NOENTITY));
    QCOMPARE(catalog.defaultOutputDeviceUID(), std::optional<QString>("stage"));
    QCOMPARE(publishedDefaultSink(), QStringLiteral("stage"));
}

void TestPipeWireBackend::theDevicesCommandAndTheHardwareUseIt()
{
    const DefaultSinkRestorer restorer(*m_backend->catalog());
    const ScopedEnvironmentVariable pipewire(audioBackendVariable, QByteArray("pipewire"));
    AudioBackendSelection selection = createSystemBackend(answerTimeout);
    QVERIFY(selection.pipewire);
    QVERIFY(!selection.pulse);
    quorvel::SystemOutputDeviceHardware hardware(selection.pulse, selection.pipewire);
    QCOMPARE(hardware.setDefaultOutputDevice("booth"), 0);
    QCOMPARE(hardware.defaultOutputDeviceUID(), std::optional<QString>("booth"));
    QCOMPARE(uids(hardware.outputDevices()), QStringList({"booth", "stage"}));
    QCOMPARE(hardware.setDefaultOutputDevice("no-such-sink"), std::int32_t(PA_ERR_NOENTITY));

    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    QCOMPARE(quorvel::DeviceCommandLine::run({"quorvel-player", "devices"}, out, err), std::optional<int>(0));
    QCOMPARE(output.split('\n', Qt::SkipEmptyParts), QStringList({"booth\tBooth\t(default)", "stage\tStage"}));
    QVERIFY(errors.isEmpty());
}

void TestPipeWireBackend::aToneArrivesAtItsRateOnTheNullSink()
{
    MonitorRecording recording("stage");
    QVERIFY(recording.waitUntilRecording());

    constexpr double frequency = 1000.0;
    TestToneRenderer tone(48000, {{frequency, 0.5}, {frequency, 0.5}});
    std::unique_ptr<AudioOutputStream> opened = m_backend->openStream(std::string("stage"), {48000, 2, 48}, tone);
    QVERIFY(opened);
    auto* stream = dynamic_cast<PipeWireOutputStream*>(opened.get());
    QVERIFY(stream);
    QVERIFY(stream->start());
    QTRY_VERIFY(tone.frames() >= 48000);
    // The graph runs at the small quantum the stream asked for (no other node asks for less).
    QCOMPARE(stream->requestedQuantumFrames(), PipeWireOutputStream::defaultQuantumFrames);
    QCOMPARE(stream->grantedQuantumFrames(), stream->requestedQuantumFrames());
    QCOMPARE(stream->periodFrames(), stream->grantedQuantumFrames());
    QCOMPARE(tone.channelMismatches(), std::int64_t(0));
    stream->stop();
    const std::int64_t rendered = tone.frames();
    QTest::qWait(300);
    const std::vector<float> left = recording.finish();

    // The tone, found by content: from its first loud sample to its last.
    const auto loud = [](float sample) { return std::abs(sample) > 0.05f; };
    const auto first = std::find_if(left.begin(), left.end(), loud);
    QVERIFY2(first != left.end(), "the tone reached the sink's monitor");
    const auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
    const auto span = std::int64_t(last - first);
    // One stretch of tone, no longer than what was rendered. What a stream renders before the
    // session manager has linked it to its sink is not heard, so the start may be missing (by
    // a quarter of a second on PipeWire's pulse-server null sinks).
    QVERIFY2(span <= rendered + 2 * PipeWireOutputStream::defaultQuantumFrames && span >= rendered / 2,
             qPrintable(QString("%1 frames heard of %2 rendered").arg(span).arg(rendered)));
    QVERIFY(std::abs(*std::max_element(first, last) - 0.5f) < 0.01f);

    // On null sinks made through the pulse server the pitch read back from the monitor wanders by
    // several per cent from window to window, which PipeWire's own null sinks (as
    // scripts/sound-server pipewire-native makes them) never showed: the exact rate is read there.
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        QSKIP("the exact rate is read back on PipeWire's own null sinks (pipewire-native)");

    // Played at 48 kHz, unresampled: the tone's period, from the rising zero crossings of each
    // 20 ms window (interpolated between samples), is 48 frames. The median of the windows
    // leaves out those where the recorder, on a loaded machine, missed a cycle.
    std::vector<double> windows;
    constexpr std::int64_t windowFrames = 960;
    for (auto start = first; last - start >= windowFrames; start += windowFrames) {
        std::optional<double> firstCrossing;
        double lastCrossing = 0.0;
        int periods = -1;
        for (auto sample = start + 1; sample < start + windowFrames; ++sample) {
            if (*(sample - 1) < 0.0f && *sample >= 0.0f) {
                const double at = double(sample - first) - 1.0 + double(-*(sample - 1)) / double(*sample - *(sample - 1));
                firstCrossing = firstCrossing.value_or(at);
                lastCrossing = at;
                ++periods;
            }
        }
        if (firstCrossing && periods > 0)
            windows.push_back(periods * 48000.0 / (lastCrossing - *firstCrossing));
    }
    QVERIFY(windows.size() >= 4);
    std::sort(windows.begin(), windows.end());
    const double heard = windows[windows.size() / 2];
    QVERIFY2(std::abs(heard - frequency) < 1.0,
             qPrintable(QString("heard %1 Hz (windows from %2 to %3 Hz)").arg(heard).arg(windows.front()).arg(windows.back())));
}

void TestPipeWireBackend::choosesTheBackendAtStart_data()
{
    QTest::addColumn<bool>("pipewire");
    QTest::addColumn<bool>("pulse");
    QTest::addColumn<QByteArray>("forced");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both servers: PipeWire") << true << true << QByteArray() << "pipewire";
    QTest::newRow("PipeWire alone") << true << false << QByteArray() << "pipewire";
    QTest::newRow("PulseAudio alone") << false << true << QByteArray() << "pulse";
    QTest::newRow("no server: null") << false << false << QByteArray() << "null";
    QTest::newRow("both, pulse forced") << true << true << QByteArray("pulse") << "pulse";
    QTest::newRow("both, null forced") << true << true << QByteArray("null") << "null";
    QTest::newRow("pulse forced, PipeWire alone") << true << false << QByteArray("pulse") << "null";
    QTest::newRow("PipeWire forced, PulseAudio alone") << false << true << QByteArray("pipewire") << "null";
    QTest::newRow("an unknown name: automatic") << true << false << QByteArray("jack") << "pipewire";
}

void TestPipeWireBackend::choosesTheBackendAtStart()
{
    QFETCH(bool, pipewire);
    QFETCH(bool, pulse);
    QFETCH(QByteArray, forced);
    QFETCH(QString, expected);

    // A server the row needs must be running here; a server the row does without is hidden.
    if (pipewire && !PipeWireBackend::serverAnswers(answerTimeout))
        QSKIP("no PipeWire server runs here");
    if (pulse && !PulseAudioBackend::serverAnswers(answerTimeout))
        QSKIP("no PulseAudio server runs here");
    const auto keptOr = [](const char* name, bool keep, const QByteArray& absent) -> std::optional<QByteArray> {
        if (!keep)
            return absent;
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    };
    const ScopedEnvironmentVariable pipewireRemote(
        "PIPEWIRE_REMOTE", keptOr("PIPEWIRE_REMOTE", pipewire, PulseTestServer::absentPipeWireRemote));
    const ScopedEnvironmentVariable pulseAddress(
        "PULSE_SERVER", keptOr("PULSE_SERVER", pulse, "unix:/nonexistent/quorvel-test/native"));
    const ScopedEnvironmentVariable choice(audioBackendVariable, forced.isEmpty() ? std::nullopt : std::optional<QByteArray>(forced));

    const AudioBackendSelection selection = createSystemBackend(answerTimeout);
    QVERIFY(selection.backend);
    QCOMPARE(QString::fromUtf8(selection.backend->name()), expected);
    QCOMPARE(selection.usesNullOutput, expected == "null");
    QCOMPARE(selection.reason.empty(), expected != "null");
    QCOMPARE(selection.pipewire != nullptr, expected == "pipewire");
    QCOMPARE(selection.pulse != nullptr, expected == "pulse");
}

QTEST_GUILESS_MAIN(TestPipeWireBackend)
#include "tst_pipewire_backend.moc"
