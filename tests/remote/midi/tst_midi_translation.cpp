// MIDI messages to playback commands: channel messages by the mappings, MIDI Show Control, learn
// mode, and the machine's MIDI settings.
#include "MidiInputPort.h"
#include "MidiSettings.h"
#include "MidiTranslator.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::remote;

namespace {

// Takes ints because a braced list of char would refuse values such as 0x90 as narrowing where
// char is signed. The cast keeps the low eight bits, so 0xF0 ends up as the byte F0.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray message;
    for (int value : values)
        message.append(char(value));
    return message;
}

// A MIDI Show Control message: F0 7F <device> 02 <format> <command> <data> F7.
QByteArray showControl(int device, int format, int command, const QByteArray& data = {})
{
    // Only the fixed bytes go through bytes(). The data stays a QByteArray, so zero bytes inside
    // it survive the joining. With no data, F7 follows the command directly.
    return bytes({0xF0, 0x7F, device, 0x02, format, command}) + data + bytes({0xF7});
}

// Differs from the other addresses used in the rows (0x06, 0x70 and the all-call 0x7F), so a match
// on 0x05 can only come from setDeviceID().
constexpr int ourDevice = 0x05;

// Builds a new translator for each caller, so learning in one test or row cannot change the
// mappings seen by another. Channels in mappings count from 1 while the status byte counts from 0:
// channel 10 is matched by 0xC9. A mapping with std::nullopt takes any channel.
MidiTranslator makeTranslator()
{
    MidiTranslator translator;
    translator.setDeviceID(ourDevice);
    // The order of the last two entries matters. Both have the trigger channel 2, note 61, and the
    // unknown name stands first, so "go" comes out only if the search continues past a name it
    // cannot use.
    translator.setMappings({
        MidiMapping{1, MidiMessageType::note, 60, QStringLiteral("togglePlayback")},
        MidiMapping{std::nullopt, MidiMessageType::controlChange, 20, QStringLiteral("stop")},
        MidiMapping{10, MidiMessageType::programChange, 5, QStringLiteral("nextCueAndPlay")},
        MidiMapping{2, MidiMessageType::note, 61, QStringLiteral("noSuchCommand")},
        MidiMapping{2, MidiMessageType::note, 61, QStringLiteral("go")},
    });
    return translator;
}

} // namespace

// Holds no members: each test builds its own translator or settings file, so the tests do not
// depend on their order.
class MidiTranslationTest : public QObject {
    Q_OBJECT

private slots:
    // What each message fires: the command's name and cue number, "release" or "" for nothing.
    void translatesMessages_data()
    {
        // The expected text also selects the branch of translatesMessages(): empty, "release", or
        // otherwise a command name. The cue number is compared only in the command branch; in the
        // other rows its 0 is just a filler.
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cueNumber");

        QTest::newRow("note on") << bytes({0x90, 60, 100}) << "togglePlayback" << 0;
        QTest::newRow("velocity is ignored") << bytes({0x90, 60, 1}) << "togglePlayback" << 0;
        // By the MIDI standard a note on with velocity 0 means note off, and many keyboards send
        // it that way. Taken as a press, it would fire the command a second time when the key is
        // let go.
        QTest::newRow("note on with velocity 0 releases") << bytes({0x90, 60, 0}) << "release" << 0;
        QTest::newRow("note off releases") << bytes({0x80, 60, 64}) << "release" << 0;
        QTest::newRow("note on another channel") << bytes({0x91, 60, 100}) << "" << 0;
        QTest::newRow("note not mapped") << bytes({0x90, 62, 100}) << "" << 0;
        // 0x91 is channel 2, where note 61 is mapped twice.
        QTest::newRow("a name not known passes to the next mapping") << bytes({0x91, 61, 100}) << "go" << 0;
        QTest::newRow("controller on any channel, 127") << bytes({0xBF, 20, 127}) << "stop" << 0;
        // This row and the next pin the threshold from both sides: 64 is the lowest value that
        // presses, 63 the highest that releases.
        QTest::newRow("controller at 64 presses") << bytes({0xB0, 20, 64}) << "stop" << 0;
        QTest::newRow("controller at 63 releases") << bytes({0xB0, 20, 63}) << "release" << 0;
        QTest::newRow("controller not mapped") << bytes({0xB0, 21, 127}) << "" << 0;
        QTest::newRow("program change") << bytes({0xC9, 5}) << "nextCueAndPlay" << 0;
        QTest::newRow("program change on another channel") << bytes({0xC8, 5}) << "" << 0;
        // 0x99 is a note on for channel 10. Channel and number both equal those of the program
        // change mapping, so only the message type keeps it from firing.
        QTest::newRow("note as a program change's number") << bytes({0x99, 5, 100}) << "" << 0;
        QTest::newRow("truncated note") << bytes({0x90, 60}) << "" << 0;
        // 0xBC has its top bit set, which a MIDI data byte never has, so the message is refused as
        // a whole.
        QTest::newRow("status byte where data belongs") << bytes({0x90, 0xBC, 100}) << "" << 0;
        QTest::newRow("clock") << bytes({0xF8}) << "" << 0;
        QTest::newRow("empty") << QByteArray() << "" << 0;

        QTest::newRow("MSC GO, all-call, sound") << showControl(0x7F, 0x10, 0x01) << "go" << 0;
        QTest::newRow("MSC GO cue 3, our device") << showControl(ourDevice, 0x10, 0x01, "3") << "playCue" << 3;
        // The zero bytes separate cue, list and path. They are added as single chars because a
        // plain string literal would be cut at its first zero. Only the cue counts here, and its
        // trailing point is dropped: "12." gives 12.
        QTest::newRow("MSC GO cue 12. with list and path, lighting")
            << showControl(ourDevice, 0x01, 0x01, QByteArray("12.") + '\0' + "1" + '\0' + "2") << "playCue" << 12;
        QTest::newRow("MSC GO cue 7.00") << showControl(ourDevice, 0x7F, 0x01, "7.00") << "playCue" << 7;
        // Cue numbers are whole here. A fraction of zeros is accepted, as with 7.00 above, but 2.5
        // must not be cut to 2, which would start the wrong cue.
        QTest::newRow("MSC GO cue 2.5 is no cue of ours") << showControl(ourDevice, 0x10, 0x01, "2.5") << "" << 0;
        QTest::newRow("MSC GO cue 0") << showControl(ourDevice, 0x10, 0x01, "0") << "" << 0;
        QTest::newRow("MSC GO cue with a letter") << showControl(ourDevice, 0x10, 0x01, "3A") << "" << 0;
        QTest::newRow("MSC GO to another device") << showControl(0x06, 0x10, 0x01) << "" << 0;
        QTest::newRow("MSC GO to a group") << showControl(0x70, 0x10, 0x01) << "" << 0;
        QTest::newRow("MSC STOP") << showControl(ourDevice, 0x10, 0x02) << "pause" << 0;
        QTest::newRow("MSC STOP naming a cue") << showControl(ourDevice, 0x10, 0x02, "4") << "pause" << 0;
        QTest::newRow("MSC RESUME") << showControl(0x7F, 0x10, 0x03) << "resume" << 0;
        QTest::newRow("MSC LOAD cue 4") << showControl(ourDevice, 0x10, 0x05, "4") << "selectCue" << 4;
        QTest::newRow("MSC LOAD without a cue") << showControl(ourDevice, 0x10, 0x05) << "" << 0;
        QTest::newRow("MSC ALL_OFF") << showControl(ourDevice, 0x10, 0x08) << "panic" << 0;
        QTest::newRow("MSC RESET") << showControl(ourDevice, 0x10, 0x0A) << "stop" << 0;
        QTest::newRow("MSC TIMED_GO is not taken") << showControl(ourDevice, 0x10, 0x04) << "" << 0;
        // Differs from an all-call GO only in its second byte, 7E in place of 7F. The three rows
        // after it also vary that GO, each breaking it at one place.
        QTest::newRow("non-real-time SysEx") << bytes({0xF0, 0x7E, 0x7F, 0x02, 0x10, 0x01, 0xF7}) << "" << 0;
        QTest::newRow("SysEx without its end") << bytes({0xF0, 0x7F, 0x7F, 0x02, 0x10, 0x01}) << "" << 0;
        // F7 sits where the command is expected, so the end byte must not be read as a command.
        QTest::newRow("SysEx without a command") << bytes({0xF0, 0x7F, 0x7F, 0x02, 0x10, 0xF7}) << "" << 0;
        QTest::newRow("status byte inside SysEx")
            << bytes({0xF0, 0x7F, 0x7F, 0x02, 0x10, 0x01, 0x90, 0xF7}) << "" << 0;
    }

    void translatesMessages()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        QFETCH(int, cueNumber);

        MidiTranslator translator = makeTranslator();
        const MidiTranslation translation = translator.translate(message, QStringLiteral("Desk:out"));
        if (expected.isEmpty()) {
            QCOMPARE(translation.kind, MidiTranslation::Kind::nothing);
            QVERIFY(!translation.command);
        } else if (expected == QLatin1String("release")) {
            QCOMPARE(translation.kind, MidiTranslation::Kind::release);
            QVERIFY(!translation.command);
        } else {
            QCOMPARE(translation.kind, MidiTranslation::Kind::command);
            // Must come before the lines below: QVERIFY leaves the test when there is no command,
            // and they dereference it.
            QVERIFY(translation.command);
            QCOMPARE(PlaybackCommands::name(*translation.command), expected);
            QCOMPARE(translation.command->cueNumber, cueNumber);
            QCOMPARE(translation.command->source, PlaybackCommandSource::midi);
            QCOMPARE(translation.command->sender, QStringLiteral("Desk:out"));
        }
    }

    // Learn mode waits for a press, takes its channel, replaces a mapping with the same trigger
    // and ends; the learned trigger then fires.
    void learnsTheNextPress()
    {
        MidiTranslator translator = makeTranslator();
        const QString sender = QStringLiteral("Pedal");

        translator.startLearning(QStringLiteral("panic"));
        // While learning, a release gives nothing, not even the release it would give otherwise,
        // so letting go of a key held beforehand is not learned.
        QCOMPARE(translator.translate(bytes({0x90, 60, 0}), sender).kind, MidiTranslation::Kind::nothing);
        QCOMPARE(translator.translate(bytes({0xB2, 21, 10}), sender).kind, MidiTranslation::Kind::nothing);
        QVERIFY(translator.isLearning());
        // 0xB2 is channel 3, and the learned mapping keeps that channel instead of taking any.
        const MidiTranslation learned = translator.translate(bytes({0xB2, 21, 127}), sender);
        QCOMPARE(learned.kind, MidiTranslation::Kind::learned);
        QCOMPARE(*learned.mapping, (MidiMapping{3, MidiMessageType::controlChange, 21, QStringLiteral("panic")}));
        QVERIFY(!translator.isLearning());
        const MidiTranslation fired = translator.translate(bytes({0xB2, 21, 127}), sender);
        QCOMPARE(fired.kind, MidiTranslation::Kind::command);
        QCOMPARE(PlaybackCommands::name(*fired.command), QStringLiteral("panic"));

        // The note mapped to togglePlayback, learned again for stop: one mapping for the trigger.
        translator.startLearning(QStringLiteral("stop"));
        QCOMPARE(translator.translate(bytes({0x90, 60, 90}), sender).kind, MidiTranslation::Kind::learned);
        // Counts note 60 on all channels, so a second mapping left beside the learned one would
        // show as 2.
        const auto onNote = std::count_if(translator.mappings().cbegin(), translator.mappings().cend(),
                                          [](const MidiMapping& m) { return m.type == MidiMessageType::note && m.number == 60; });
        QCOMPARE(onNote, 1);
        QCOMPARE(PlaybackCommands::name(*translator.translate(bytes({0x90, 60, 90}), sender).command),
                 QStringLiteral("stop"));

        // Cancelled: the next press fires as before.
        translator.startLearning(QStringLiteral("go"));
        translator.cancelLearning();
        QCOMPARE(translator.translate(bytes({0xC9, 5}), sender).kind, MidiTranslation::Kind::command);
    }

    // What is saved comes back; values that cannot be read are left out, not guessed.
    void settingsRoundTripAndSkipWhatTheyCannotRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.conf"));
        // Values at the edges: the highest individual device ID, the highest channel and the
        // lowest program number. The absent channel must come back absent, not as a number.
        const MidiSettings saved{true, MidiApi::jack, QStringLiteral("Desk:out 24:0"), 0x6F,
                                 {MidiMapping{std::nullopt, MidiMessageType::controlChange, 64, QStringLiteral("go")},
                                  MidiMapping{16, MidiMessageType::programChange, 0, QStringLiteral("cueAndStop")}}};
        {
            // The block ends the object's life, and the QSettings destructor writes out pending
            // changes before the file is opened again.
            QSettings settings(path, QSettings::IniFormat);
            saved.save(settings);
        }
        {
            QSettings settings(path, QSettings::IniFormat);
            QCOMPARE(MidiSettings::load(settings), saved);
        }
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.beginGroup(QStringLiteral("remote/midi"));
            settings.setValue(QStringLiteral("api"), QStringLiteral("coreaudio"));
            // 0x7F addresses all devices, so it cannot be a device's own ID; loading falls back to
            // 0.
            settings.setValue(QStringLiteral("deviceID"), 0x7F);
            // No size is given, so endArray() stores it from the highest index used. The two
            // mappings saved earlier are overwritten by the first two entries.
            settings.beginWriteArray(QStringLiteral("mappings"));
            // Seven entries that cannot be used, and one that can.
            const QStringList entries[] = {{"0", "note", "60", "go"},     {"17", "note", "60", "go"},
                                       {"1", "aftertouch", "60", "go"}, {"1", "note", "128", "go"},
                                       {"1", "note", "x", "go"},       {"1", "note", "60", "dance"},
                                       {"1", "note", "60", "playCue"},  {"1", "note", "60", "fadePlay"}};
            int index = 0;
            // The entries before the last each have one bad field: channel 0 and 17, an unknown
            // type, number 128 and "x", then two commands. "playCue" is a real command, but a
            // mapping has no field for its cue number.
            for (const QStringList& entry : entries) {
                settings.setArrayIndex(index++);
                settings.setValue(QStringLiteral("channel"), entry.at(0));
                settings.setValue(QStringLiteral("type"), entry.at(1));
                settings.setValue(QStringLiteral("number"), entry.at(2));
                settings.setValue(QStringLiteral("command"), entry.at(3));
            }
            settings.endArray();
            settings.endGroup();
        }
        QSettings settings(path, QSettings::IniFormat);
        const MidiSettings loaded = MidiSettings::load(settings);
        QCOMPARE(loaded.api, MidiApi::alsa);
        QCOMPARE(loaded.deviceID, 0);
        // The usable entry comes last, so this also shows that a bad entry is skipped without
        // ending the reading.
        QCOMPARE(loaded.mappings, (QList<MidiMapping>{MidiMapping{1, MidiMessageType::note, 60, "fadePlay"}}));
    }

    void portNamesMatch_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("matches");

        QTest::newRow("same JACK port") << "Desk:out" << "Desk:out" << true;
        // ALSA hands out client numbers as devices appear, so 24:0 may be 28:0 after replugging.
        // The name before the numbers decides.
        QTest::newRow("sequencer numbers changed")
            << "nanoKONTROL2:nanoKONTROL2 MIDI 1 28:0" << "nanoKONTROL2:nanoKONTROL2 MIDI 1 24:0" << true;
        QTest::newRow("asked without numbers") << "Pedal:Pedal MIDI 1 20:0" << "Pedal:Pedal MIDI 1" << true;
        // Here the names differ as well ("MIDI 2" and "MIDI 1"), so leaving out the numbers does
        // not make them equal.
        QTest::newRow("another port of the device") << "Pedal:Pedal MIDI 2 20:1" << "Pedal:Pedal MIDI 1 20:0" << false;
        QTest::newRow("another client") << "Desk:out" << "Desk2:out" << false;
    }

    void portNamesMatch()
    {
        QFETCH(QString, listed);
        QFETCH(QString, wanted);
        QFETCH(bool, matches);
        // The listed name goes first. The function is static, so no port is opened and no MIDI
        // system is needed.
        QCOMPARE(MidiInputPort::portNameMatches(listed, wanted), matches);
    }
};

QTEST_GUILESS_MAIN(MidiTranslationTest)
#include "tst_midi_translation.moc"
