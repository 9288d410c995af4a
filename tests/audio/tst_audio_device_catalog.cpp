/*
 * Tests the listing, naming, sorting and default selection of output devices, partly on plain data
 * and partly against a running sound server. The server tests skip themselves when there is none,
 * and compare the catalog's answers with those of pactl, which asks the server independently.
 * Tests that change the default sink hold a guard object that puts the old one back, because that
 * setting belongs to the server and outlives the test. One test hides every server through the
 * environment, and the last one counts server clients to prove that playback and catalog share a
 * connection.
 */
#include "AudioBackendSelection.h"
#include "AudioDeviceCatalog.h"
#include "DeviceCommandLine.h"
#include "PulseContext.h"
#include "PulseTestServer.h"
#include "TestToneRenderer.h"

#include <QCoreApplication>
#include <QSet>
#include <QtTest>

#include <pulse/def.h>

using quorvel::AudioOutputDevice;
namespace AudioDeviceCatalog = quorvel::AudioDeviceCatalog;

namespace {

// Points libpulse at a socket that does not exist, and libpipewire at a server that does not
// exist, for the life of the object.
class NoSoundServer {
public:
    // The old value is read in the initializers, before the body overwrites the variable; the
    // PipeWire variable is handled by its own scoped member.
    NoSoundServer()
        : m_noPipeWire("PIPEWIRE_REMOTE", PulseTestServer::absentPipeWireRemote)
        , m_saved(qgetenv("PULSE_SERVER"))
        , m_wasSet(qEnvironmentVariableIsSet("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", "unix:/nonexistent/quorvel-test/native");
    }
    ~NoSoundServer()
    {
        // An unset variable and an empty one both read as an empty byte array, so the flag decides
        // whether to write the old value back or remove the variable.
        if (m_wasSet)
            qputenv("PULSE_SERVER", m_saved);
        else
            qunsetenv("PULSE_SERVER");
    }

private:
    PulseTestServer::ScopedEnvironmentVariable m_noPipeWire;
    QByteArray m_saved;
    bool m_wasSet;
};

// Restores the server's default sink when the test ends, whatever it asserted.
class DefaultSinkRestorer {
public:
    // Create this after the skip check and before the first change: it asks the server for the
    // present default. If there is no answer, nothing is restored.
    DefaultSinkRestorer()
        : m_saved(AudioDeviceCatalog::defaultOutputDeviceUID())
    {
    }
    ~DefaultSinkRestorer()
    {
        if (m_saved)
            AudioDeviceCatalog::setDefaultOutputDevice(*m_saved);
    }

private:
    std::optional<QString> m_saved;
};

QStringList names(const QList<AudioOutputDevice>& devices)
{
    QStringList result;
    for (const AudioOutputDevice& device : devices)
        result.append(device.name);
    return result;
}

QStringList uids(const QList<AudioOutputDevice>& devices)
{
    QStringList result;
    for (const AudioOutputDevice& device : devices)
        result.append(device.uid);
    return result;
}

// The index of the newest client of the sound server. pactl is a client itself and lists itself,
// so two readings bracket the connections made in between: second - first - 1.
int newestClientIndex()
{
    // Each line of the short listing is tab-separated with the index first. If pactl gives no
    // output the result stays -1, which the caller rejects before relying on the difference.
    const std::optional<QString> clients = PulseTestServer::pactl({"list", "short", "clients"});
    int newest = -1;
    for (const QString& line : clients.value_or(QString()).split('\n', Qt::SkipEmptyParts))
        newest = std::max(newest, line.section('\t', 0, 0).toInt());
    return newest;
}

// The server's clients that this process holds open now.
int clientsOfThisProcess()
{
    const std::optional<QString> clients = PulseTestServer::pactl({"list", "clients"});
    // The closing quote is part of the search text, so process 12 does not match a client of
    // process 123.
    const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    return int(clients.value_or(QString()).count(ours));
}

// PulseAudio numbers its clients one after the other; PipeWire's indexes are shared with every
// other object of its graph, so only PulseAudio's tell how many clients came and went.
bool clientIndexesCountClients()
{
    // The match is case-sensitive on purpose: PipeWire's PulseAudio server names itself
    // "PulseAudio (on PipeWire ...)", which must not count as pulseaudio.
    return PulseTestServer::pactl({"info"}).value_or(QString()).contains(QStringLiteral("Server Name: pulseaudio"));
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. The first group works on plain values alone; in the second, all but
// withoutAServerNothingIsListedOrSet need a sound server.
class TestAudioDeviceCatalog : public QObject {
    Q_OBJECT

private slots:
    void displayNameAppendsTheActivePort_data();
    void displayNameAppendsTheActivePort();
    void sortsLikeAFileList_data();
    void sortsLikeAFileList();
    void devicesCompareAndHashOverAllFields();

    void listsTheServersSinksOnly();
    void setsTheDefaultDevice();
    void refusesAnUnknownDevice();
    void devicesCommandMarksTheDefault();
    void withoutAServerNothingIsListedOrSet();
    void asksOverThePlaybackConnection();
};

void TestAudioDeviceCatalog::displayNameAppendsTheActivePort_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<std::optional<QString>>("port");
    QTest::addColumn<QString>("expected");

    // Without a port the description stands alone, with no trailing separator.
    QTest::newRow("no active port") << "Stage" << std::optional<QString>() << "Stage";
    QTest::newRow("active port") << "Built-in Audio Analog Stereo" << std::optional<QString>("Headphones")
                                 << QString::fromUtf8("Built-in Audio Analog Stereo \u2014 Headphones");
    QTest::newRow("japanese port") << QString::fromUtf8("内蔵オーディオ") << std::optional<QString>(QString::fromUtf8("スピーカー"))
                                   << QString::fromUtf8("内蔵オーディオ — スピーカー");
}

void TestAudioDeviceCatalog::displayNameAppendsTheActivePort()
{
    QFETCH(QString, description);
    QFETCH(std::optional<QString>, port);
    QFETCH(QString, expected);
    QCOMPARE(AudioDeviceCatalog::displayName(description, port), expected);
}

void TestAudioDeviceCatalog::sortsLikeAFileList_data()
{
    // Each row: names in the server's order (the index is the device id), then the expected ids
    // in sorted order.
    QTest::addColumn<QStringList>("namesInServerOrder");
    QTest::addColumn<QList<quint32>>("expectedIds");

    // Compared as text, "Device 10" and "Device 100" would come before "Device 9"; by value the
    // order is 9, 10, 100, which are ids 1, 0, 2.
    QTest::newRow("numbers by value") << QStringList{"Device 10", "Device 9", "Device 100"} << QList<quint32>{1, 0, 2};
    QTest::newRow("case-insensitive") << QStringList{"booth", "Stage", "Amp"} << QList<quint32>{2, 0, 1};
    QTest::newRow("case does not break numbers") << QStringList{"device 10", "Device 2"} << QList<quint32>{1, 0};
    // Requires a stable sort: both Booths come first as ids 1 and 3, then both Stages as 0 and 2,
    // each pair in its incoming order.
    QTest::newRow("equal names keep server order") << QStringList{"Stage", "Booth", "Stage", "Booth"}
                                                   << QList<quint32>{1, 3, 0, 2};
    QTest::newRow("names differing only in case keep server order") << QStringList{"stage", "Stage", "STAGE"}
                                                                    << QList<quint32>{0, 1, 2};
    QTest::newRow("port suffix sorts after the bare name")
        << QStringList{QString::fromUtf8("USB Audio — Line Out"), "USB Audio"} << QList<quint32>{1, 0};
    QTest::newRow("empty") << QStringList{} << QList<quint32>{};
}

void TestAudioDeviceCatalog::sortsLikeAFileList()
{
    QFETCH(QStringList, namesInServerOrder);
    QFETCH(QList<quint32>, expectedIds);

    QList<AudioOutputDevice> devices;
    // The id records the position before sorting, so devices with equal names can still be told
    // apart in the result.
    for (int i = 0; i < namesInServerOrder.size(); ++i)
        devices.append(AudioOutputDevice{quint32(i), QStringLiteral("sink%1").arg(i), namesInServerOrder.at(i)});
    QList<quint32> ids;
    for (const AudioOutputDevice& device : AudioDeviceCatalog::sortedByName(devices))
        ids.append(device.deviceID);
    QCOMPARE(ids, expectedIds);
}

void TestAudioDeviceCatalog::devicesCompareAndHashOverAllFields()
{
    const AudioOutputDevice stage{0, "stage", "Stage"};
    // The extra parentheses keep the preprocessor from splitting the braced initializer at its
    // commas.
    QCOMPARE(stage, (AudioOutputDevice{0, "stage", "Stage"}));
    QVERIFY(stage != (AudioOutputDevice{1, "stage", "Stage"}));
    QVERIFY(stage != (AudioOutputDevice{0, "booth", "Stage"}));
    QVERIFY(stage != (AudioOutputDevice{0, "stage", "Booth"}));
    // The second element equals the first and must collapse into it, which takes equal hashes as
    // well as equality; the third differs only in its id and must remain, leaving two.
    const QSet<AudioOutputDevice> set{stage, AudioOutputDevice{0, "stage", "Stage"}, AudioOutputDevice{1, "stage", "Stage"}};
    QCOMPARE(set.size(), 2);
}

void TestAudioDeviceCatalog::listsTheServersSinksOnly()
{
    QUORVEL_SKIP_WITHOUT_SOUND_SERVER();
    const QList<AudioOutputDevice> devices = AudioDeviceCatalog::outputDevices();

    // Every sink, and nothing else: the monitors of the null sinks are sources and never listed.
    const std::optional<QString> sinks = PulseTestServer::pactl({"list", "short", "sinks"});
    QVERIFY(sinks);
    QStringList sinkNames;
    // The second tab-separated field is the sink's name, which the catalog uses as the uid.
    for (const QString& line : sinks->split('\n', Qt::SkipEmptyParts))
        sinkNames.append(line.section('\t', 1, 1));
    // Both lists are sorted by uid before comparing, since the catalog orders by display name and
    // pactl does not; only the set of sinks matters here.
    QStringList listed = uids(devices);
    listed.sort();
    sinkNames.sort();
    QCOMPARE(listed, sinkNames);
    for (const AudioOutputDevice& device : devices)
        QVERIFY2(!device.uid.endsWith(".monitor"), qPrintable(device.uid));

    // The test server's null sinks have no ports, so their names are their descriptions.
    const auto find = [&devices](const QString& uid) {
        return std::find_if(devices.begin(), devices.end(), [&uid](const AudioOutputDevice& d) { return d.uid == uid; });
    };
    const auto stage = find("stage");
    const auto booth = find("booth");
    QVERIFY(stage != devices.end());
    QVERIFY(booth != devices.end());
    QCOMPARE(stage->name, QStringLiteral("Stage"));
    QCOMPARE(booth->name, QStringLiteral("Booth"));
    // Both iterators point into the same list, so comparing them compares positions.
    QVERIFY2(booth < stage, "Booth sorts before Stage");
    // Sorting the list again must change nothing, which shows that outputDevices already returns
    // it in sortedByName order.
    QCOMPARE(names(devices), names(AudioDeviceCatalog::sortedByName(devices)));

    // The device id is the sink's index on the server.
    const std::optional<QString> boothIndex = PulseTestServer::pactl({"list", "short", "sinks"});
    for (const QString& line : boothIndex->split('\n', Qt::SkipEmptyParts)) {
        if (line.section('\t', 1, 1) == "booth")
            QCOMPARE(booth->deviceID, line.section('\t', 0, 0).toUInt());
    }
}

void TestAudioDeviceCatalog::setsTheDefaultDevice()
{
    QUORVEL_SKIP_WITHOUT_SOUND_SERVER();
    DefaultSinkRestorer restorer;
    QCOMPARE(AudioDeviceCatalog::setDefaultOutputDevice("booth"), 0);
    QCOMPARE(AudioDeviceCatalog::defaultOutputDeviceUID(), std::optional<QString>("booth"));
    // Asking pactl as well shows that the server itself changed, not just the catalog's view of
    // it.
    QCOMPARE(PulseTestServer::pactl({"get-default-sink"}), std::optional<QString>("booth"));
    // If booth was the default already, the first call proves nothing; moving on to stage forces
    // at least one real change.
    QCOMPARE(AudioDeviceCatalog::setDefaultOutputDevice("stage"), 0);
    QCOMPARE(AudioDeviceCatalog::defaultOutputDeviceUID(), std::optional<QString>("stage"));
}

void TestAudioDeviceCatalog::refusesAnUnknownDevice()
{
    QUORVEL_SKIP_WITHOUT_SOUND_SERVER();
    DefaultSinkRestorer restorer;
    const std::optional<QString> before = AudioDeviceCatalog::defaultOutputDeviceUID();
    // Without a known default at the start, the comparison at the end could match two missing
    // values and prove nothing.
    QVERIFY(before);
    // The catalog passes on libpulse's error code for an unknown sink; the cast gives both sides
    // of the comparison the same type.
    QCOMPARE(AudioDeviceCatalog::setDefaultOutputDevice("no-such-sink"), std::int32_t(PA_ERR_NOENTITY));
    // A monitor source has that kind of name but is no output device.
    QVERIFY(AudioDeviceCatalog::setDefaultOutputDevice("stage.monitor") != 0);
    QVERIFY(AudioDeviceCatalog::setDefaultOutputDevice(QString()) != 0);
    // None of the three refused calls may have moved the default on the way.
    QCOMPARE(AudioDeviceCatalog::defaultOutputDeviceUID(), before);
}

void TestAudioDeviceCatalog::devicesCommandMarksTheDefault()
{
    QUORVEL_SKIP_WITHOUT_SOUND_SERVER();
    DefaultSinkRestorer restorer;
    // Fixes which line must carry the mark, whatever the default was before.
    QCOMPARE(AudioDeviceCatalog::setDefaultOutputDevice("booth"), 0);

    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    {
        // The command asks the server this catalog talks to (PipeWire's own tests are apart).
        const PulseTestServer::ScopedEnvironmentVariable pulseOnly(quorvel::audio::audioBackendVariable, "pulse");
        // The result is an exit code wrapped in an optional: zero means the command was recognised
        // and succeeded.
        QCOMPARE(quorvel::DeviceCommandLine::run({"quorvel-player", "devices"}, out, err), std::optional<int>(0));
    }
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    // Fields are separated by tabs: uid, name and, for the default device only, the mark. The
    // stage line must match in full, so a mark on it would fail the test.
    QVERIFY(lines.contains("booth\tBooth\t(default)"));
    QVERIFY(lines.contains("stage\tStage"));
    QVERIFY(lines.indexOf("booth\tBooth\t(default)") < lines.indexOf("stage\tStage"));
    // The filter matches substrings, so this counts marked lines over all devices, including sinks
    // other than the two known ones.
    QCOMPARE(lines.filter("(default)").size(), 1);
    QVERIFY(errors.isEmpty());
}

void TestAudioDeviceCatalog::withoutAServerNothingIsListedOrSet()
{
    // Must come before the first catalog call, so that each one below looks for a server that is
    // not there.
    NoSoundServer noServer;
    QVERIFY(AudioDeviceCatalog::outputDevices().isEmpty());
    QCOMPARE(AudioDeviceCatalog::defaultOutputDeviceUID(), std::nullopt);
    QVERIFY(AudioDeviceCatalog::setDefaultOutputDevice("stage") != 0);

    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    // Having no devices is not an error: the command prints nothing and still exits with 0.
    QCOMPARE(quorvel::DeviceCommandLine::run({"quorvel-player", "devices"}, out, err), std::optional<int>(0));
    QVERIFY(output.isEmpty());
    // A surplus argument is a usage error with exit code 2, found whether or not a server is
    // running.
    QCOMPARE(quorvel::DeviceCommandLine::run({"quorvel-player", "devices", "extra"}, out, err), std::optional<int>(2));
    // An empty optional means the arguments are not a device command, which sets it apart from any
    // exit code.
    QCOMPARE(quorvel::DeviceCommandLine::run({"quorvel-player", "check", "x.qvp"}, out, err), std::nullopt);
}

void TestAudioDeviceCatalog::asksOverThePlaybackConnection()
{
    QUORVEL_SKIP_WITHOUT_SOUND_SERVER();
    // Declared before the first index reading, so the connection it may open to read the default
    // is not counted; its destructor runs after the final count.
    const DefaultSinkRestorer restorer;
    const bool countable = clientIndexesCountClients();
    // Worked example: this pactl run lists itself as client 10, the shared connection becomes 11,
    // the pactl run inside clientsOfThisProcess 12 and the last reading 13. Then 13 - 10 - 2 = 1;
    // a second connection at any point would make it 2, even if it had closed again.
    const int before = newestClientIndex();
    QVERIFY(before >= 0);
    {
        // The probe, two streams and the catalog's questions: one connection to the server.
        quorvel::audio::AudioBackendSelection selection = quorvel::audio::createSystemBackend(
            std::chrono::milliseconds(1000), quorvel::audio::AudioBackendChoice::pulse);
        QVERIFY(selection.pulse);
        // The renderers are declared before the streams that use them, so they are destroyed after
        // them. Each has two tones to match the two channels requested.
        TestToneRenderer stageTone(48000, {{440.0, 0.25}, {440.0, 0.25}});
        TestToneRenderer boothTone(48000, {{660.0, 0.25}, {660.0, 0.25}});
        const auto stage = selection.backend->openStream(std::string("stage"), {48000, 2, 480}, stageTone);
        const auto booth = selection.backend->openStream(std::string("booth"), {48000, 2, 480}, boothTone);
        QVERIFY(stage && booth);
        QVERIFY(stage->start() && booth->start());
        const std::shared_ptr<quorvel::audio::PulseContext> connection = selection.pulse->connection();
        QVERIFY(connection);
        // Handing over the playback connection is the point of the test: a catalog that opened its
        // own would raise the client count below.
        const QStringList listed = uids(AudioDeviceCatalog::outputDevices(connection.get()));
        QVERIFY(listed.contains("booth") && listed.contains("stage"));
        QCOMPARE(AudioDeviceCatalog::setDefaultOutputDevice("booth", connection.get()), 0);
        // PipeWire's session manager takes the new default a moment after it answered the request.
        QTRY_COMPARE(AudioDeviceCatalog::defaultOutputDeviceUID(connection.get()), std::optional<QString>("booth"));
        // Waits until both streams have really asked for samples, so the client count is taken
        // while they are playing.
        QTRY_VERIFY(stageTone.calls() > 0 && boothTone.calls() > 0);
        // Counts what is open at this moment; the index difference at the end also catches
        // connections that were opened and closed in between.
        QCOMPARE(clientsOfThisProcess(), 1);
        stage->stop();
        booth->stop();
    }
    // No other connection came and went in between (besides the two pactl runs that asked).
    if (countable)
        QCOMPARE(newestClientIndex() - before - 2, 1);
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAudioDeviceCatalog)
#include "tst_audio_device_catalog.moc"
