// The OSC protocol without sockets: what each address asks for, the wire form through liblo with
// malformed and oversized packets, SLIP framing, and where the server may listen.
#include "OscAddressMap.h"
#include "OscLogText.h"
#include "ManualClock.h"
#include "OscMessage.h"
#include "OscPasscodeGuard.h"
#include "OscPatternMatcher.h"
#include "OscServerConfiguration.h"
#include "SlipFrameDecoder.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace quorvel;

namespace {

// "i1", "f0.25", "d-6", "h2", "T", "F", "N", "s:text" as one argument each.
QList<OscArgument> arguments(const QStringList& written)
{
    QList<OscArgument> list;
    for (const QString& text : written) {
        const char type = text.at(0).toLatin1();
        // Starts with neither number nor text, which is how "N" stays: nil carries no value, so it
        // can be told apart from a numeric 0.
        OscArgument argument{type, std::nullopt, {}};
        if (type == 's')
            argument.text = text.mid(2);
        else if (type == 'T' || type == 'F')
            argument.number = type == 'T' ? 1.0 : 0.0;
        else if (type != 'N')
            argument.number = text.mid(1).toDouble();
        list.append(argument);
    }
    return list;
}

// Flattens a request to one line, so a table row can state kind, command and operands as plain
// text and a failing comparison shows what differed.
QString describe(const OscRequest& request)
{
    switch (request.kind) {
    case OscRequest::Kind::command: {
        QString text = QStringLiteral("command ") + PlaybackCommands::name(request.command);
        // Cue number 0 stands for "no cue" and is left out, so an expected text without " cue="
        // also checks that no number was set.
        if (request.command.cueNumber != 0)
            text += QStringLiteral(" cue=%1").arg(request.command.cueNumber);
        // The value is optional, and its presence is tested, not its size: a fade of 0 seconds
        // prints " value=0", while a fade without a length prints nothing.
        if (request.command.value)
            text += QStringLiteral(" value=%1").arg(*request.command.value);
        return text;
    }
    // A release names only the command; cue number and value are not printed, so "/select/12" with
    // 0 reads "release selectCue" and the 12 goes unchecked.
    case OscRequest::Kind::release: return QStringLiteral("release ") + PlaybackCommands::name(request.command);
    case OscRequest::Kind::connect: return QStringLiteral("connect ") + request.passcode;
    case OscRequest::Kind::replies: return QStringLiteral("replies %1").arg(request.enable);
    case OscRequest::Kind::updates: return QStringLiteral("updates %1").arg(request.enable);
    case OscRequest::Kind::unknownAddress: return QStringLiteral("unknown");
    case OscRequest::Kind::badArguments: return QStringLiteral("bad");
    }
    // Reached only by a kind outside the cases above; the empty text equals no expected value in
    // the table, so such a row fails.
    return {};
}

// Signed on purpose: a bundle's element size is a signed 32-bit number, and one row below needs to
// write a negative one. All four bytes are filled by the conversion, so they may start
// uninitialized.
QByteArray bigEndian(qint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Builds the bundle by hand so that tests control each size field. The layout is the marker, an
// 8-byte time tag, then a size and the bytes for each element; as an element may itself be a
// bundle, calls nest.
QByteArray bundle(const QList<QByteArray>& elements)
{
    // The length 8 takes in the literal's ending zero, which OSC needs to pad "#bundle" to a
    // multiple of four.
    QByteArray packet("#bundle", 8);
    packet += QByteArray(7, '\0') + QByteArray(1, '\1'); // "immediately"
    for (const QByteArray& element : elements)
        packet += bigEndian(qint32(element.size())) + element;
    return packet;
}

// The smallest useful message, for rows where only the number of messages or the framing around
// them matters.
QByteArray go()
{
    return OscPackets::encode(OscMessage{QStringLiteral("/go"), {}});
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus
// "_data". Every test builds its own decoder, guard or settings, so rows and tests don't depend on
// their order.
class OscProtocolTest : public QObject {
    Q_OBJECT

private slots:
    void addressesMapToCommands_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");

        // Show controllers' addresses: GO never pauses, so it is not togglePlayback.
        QTest::newRow("go") << "/go" << QStringList{} << "command go";
        // A button sends 1 when pressed and 0 when let go. The number decides between command and
        // release, so one press and its release don't perform the action twice.
        QTest::newRow("go pressed") << "/go" << QStringList{"f1"} << "command go";
        QTest::newRow("go released") << "/go" << QStringList{"f0"} << "release go";
        // The threshold belongs to the pressed side: 0.5 is a press, 0.49 a release.
        QTest::newRow("go at the threshold") << "/go" << QStringList{"f0.5"} << "command go";
        QTest::newRow("go just below") << "/go" << QStringList{"f0.49"} << "release go";
        QTest::newRow("go true / false") << "/go" << QStringList{"T"} << "command go";
        QTest::newRow("go false") << "/go" << QStringList{"F"} << "release go";
        QTest::newRow("go int64") << "/go" << QStringList{"h1"} << "command go";
        QTest::newRow("go with a string") << "/go" << QStringList{"s:yes"} << "bad";
        // Nil is an argument that can't be read as pressed or released, so it is refused and not
        // treated like a message without arguments.
        QTest::newRow("go with nil") << "/go" << QStringList{"N"} << "bad";
        QTest::newRow("stop") << "/stop" << QStringList{"i1"} << "command stop";
        QTest::newRow("pause") << "/pause" << QStringList{} << "command pause";
        QTest::newRow("resume") << "/resume" << QStringList{} << "command resume";
        QTest::newRow("panic") << "/panic" << QStringList{} << "command panic";
        QTest::newRow("playhead next") << "/playhead/next" << QStringList{} << "command selectNext";
        QTest::newRow("playhead previous") << "/playhead/previous" << QStringList{} << "command selectPrevious";
        QTest::newRow("select 3") << "/select/3" << QStringList{} << "command selectCue cue=3";
        QTest::newRow("select 12 released") << "/select/12" << QStringList{"i0"} << "release selectCue";
        // Cues count from 1. Since 0 means "no cue" inside a command, accepting it here would give
        // a selectCue without a target. A bad number makes the address unknown, not the arguments
        // bad.
        QTest::newRow("select 0") << "/select/0" << QStringList{} << "unknown";
        QTest::newRow("select minus one") << "/select/-1" << QStringList{} << "unknown";
        QTest::newRow("select a word") << "/select/two" << QStringList{} << "unknown";
        // Cue numbers have an upper limit somewhere below ten million; this row fixes only that
        // this one is beyond it.
        QTest::newRow("select too large") << "/select/10000000" << QStringList{} << "unknown";
        QTest::newRow("cue 7 start") << "/cue/7/start" << QStringList{} << "command playCue cue=7";
        // Leading zeros are accepted, and 007 is cue 7.
        QTest::newRow("cue 007 start") << "/cue/007/start" << QStringList{"f1"} << "command playCue cue=7";
        QTest::newRow("cue 7 stop") << "/cue/7/stop" << QStringList{} << "unknown";
        // The word "selected" stands where a number would, and leads to a different command that
        // carries no cue number.
        QTest::newRow("cue selected start") << "/cue/selected/start" << QStringList{} << "command playSelected";
        // Ours.
        QTest::newRow("each action") << "/quorvel/nextCueAndStop" << QStringList{} << "command nextCueAndStop";
        QTest::newRow("toggle released") << "/quorvel/togglePlayback" << QStringList{"i0"} << "release togglePlayback";
        // Action names are compared with their case, so only the exact spelling is an address.
        QTest::newRow("action in the wrong case") << "/quorvel/TogglePlayback" << QStringList{} << "unknown";
        QTest::newRow("fade in, project length") << "/fade/in" << QStringList{} << "command fadeIn";
        QTest::newRow("fade in 2.5 s") << "/fade/in" << QStringList{"f2.5"} << "command fadeIn value=2.5";
        // For a fade the number is a length, not a button state: 0 must not be read as a release,
        // and must stay distinct from leaving the length out.
        QTest::newRow("fade in 0 s is a length") << "/fade/in" << QStringList{"i0"} << "command fadeIn value=0";
        QTest::newRow("fade out 3 s") << "/fade/out" << QStringList{"d3"} << "command fadeOut value=3";
        // A length can't be negative, while the level rows below accept negative numbers because
        // those are decibels.
        QTest::newRow("fade out negative") << "/fade/out" << QStringList{"f-1"} << "bad";
        QTest::newRow("crossfade") << "/crossfade" << QStringList{"i4"} << "command crossfadeTo value=4";
        QTest::newRow("crossfade with a string") << "/crossfade" << QStringList{"s:4"} << "bad";
        QTest::newRow("master level") << "/master/level" << QStringList{"f-6"} << "command setMasterLevel value=-6";
        QTest::newRow("master level needs dB") << "/master/level" << QStringList{} << "bad";
        // The plus is a fixed part of the address, not a sign: the direction comes from the
        // argument, so -3 under "/+" lowers the level.
        QTest::newRow("master level change") << "/master/level/+" << QStringList{"f-3"}
                                             << "command changeMasterLevel value=-3";
        QTest::newRow("master level change up") << "/master/level/+" << QStringList{"i2"}
                                                << "command changeMasterLevel value=2";
        // Patterns stand for exactly one address.
        QTest::newRow("pattern, one match") << "/quorvel/toggle*" << QStringList{} << "command togglePlayback";
        QTest::newRow("pattern with a class") << "/g[aeiou]" << QStringList{} << "command go";
        QTest::newRow("pattern with choices") << "/{go,gone}" << QStringList{} << "command go";
        // With several matches nothing is performed, not even the first: one packet must not set
        // off an arbitrary or a whole series of actions.
        QTest::newRow("pattern, many matches") << "/quorvel/*" << QStringList{} << "unknown";
        QTest::newRow("pattern, no match") << "/nothing*" << QStringList{} << "unknown";
        QTest::newRow("unbalanced pattern") << "/go[" << QStringList{} << "unknown";
        QTest::newRow("unbalanced choice") << "/{go" << QStringList{} << "unknown";
        // The server's own.
        QTest::newRow("connect") << "/connect" << QStringList{"s:1234"} << "connect 1234";
        // The passcode must arrive as a string. A number is refused even if its digits are right,
        // as it couldn't keep leading zeros.
        QTest::newRow("connect with a number") << "/connect" << QStringList{"i1234"} << "bad";
        QTest::newRow("replies on") << "/replies" << QStringList{"i1"} << "replies 1";
        QTest::newRow("replies off") << "/replies" << QStringList{"i0"} << "replies 0";
        // Without an argument the switch is turned on; only an explicit 0 or false turns it off.
        QTest::newRow("updates on") << "/updates" << QStringList{} << "updates 1";
        QTest::newRow("updates off") << "/updates" << QStringList{"F"} << "updates 0";
        QTest::newRow("no such address") << "/play" << QStringList{} << "unknown";
        QTest::newRow("empty address") << "" << QStringList{} << "unknown";
        // Addresses match whole, so an extra slash makes a different one.
        QTest::newRow("trailing slash") << "/go/" << QStringList{} << "unknown";
    }

    void addressesMapToCommands()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);

        // The sender text is made up here and handed through unchanged; no socket is involved.
        const OscRequest request = OscAddressMap::interpret(OscMessage{address, arguments(args)}, "udp 127.0.0.1:9");
        QCOMPARE(describe(request), expected);
        // Source and sender are checked for commands only, the requests that carry an action to
        // perform now.
        if (request.kind == OscRequest::Kind::command) {
            QCOMPARE(request.command.source, PlaybackCommandSource::osc);
            QCOMPARE(request.command.sender, QStringLiteral("udp 127.0.0.1:9"));
        }
    }

    // What is sent arrives as sent, alone or in (nested) bundles; anything malformed or over the
    // limits gives no message at all.
    void packetsDecode_data()
    {
        QTest::addColumn<QByteArray>("packet");
        // The count separates a refused packet from a valid one that holds nothing: -1 against 0.
        QTest::addColumn<int>("messages"); // -1: refused

        // Encodes to 24 bytes: 12 for the padded address, 4 for the tags ",fs", 4 for the float
        // and 4 for "x". The value 2.5 is exact in binary, so it can be compared for equality
        // after the round trip.
        const QByteArray fade = OscPackets::encode(
            OscMessage{QStringLiteral("/fade/in"), {OscArgument::real(2.5f), OscArgument::string("x")}});
        QTest::newRow("a message") << fade << 1;
        QTest::newRow("a bundle") << bundle({go(), fade}) << 2;
        QTest::newRow("a bundle in a bundle") << bundle({go(), bundle({fade})}) << 2;
        // An empty bundle is well formed, so it decodes to an empty list and is not refused.
        QTest::newRow("an empty bundle") << bundle({}) << 0;
        // Five bundles inside one another. Two are accepted above, so the nesting limit lies
        // between; without one, a small packet could drive the decoder's recursion.
        QTest::newRow("too deep") << bundle({bundle({bundle({bundle({bundle({go()})})})})}) << -1;
        // This row and the next stand on both sides of the limit: one message too many refuses the
        // whole packet instead of delivering the first ones.
        QTest::newRow("too many messages") << bundle(QList<QByteArray>(OscPackets::maximumMessagesPerPacket + 1, go()))
                                           << -1;
        QTest::newRow("as many as allowed") << bundle(QList<QByteArray>(OscPackets::maximumMessagesPerPacket, go()))
                                            << OscPackets::maximumMessagesPerPacket;
        QTest::newRow("empty") << QByteArray() << -1;
        // Cuts off exactly the "x" with its padding. The remaining 20 bytes are still a multiple
        // of four, so only reading the tags shows that a string is missing.
        QTest::newRow("truncated") << fade.left(fade.size() - 4) << -1;
        QTest::newRow("not a multiple of four") << fade + QByteArray(1, '\0') << -1;
        // The explicit length keeps the zero in the literal. Address and padding are in order, but
        // nothing follows them, not even the comma that starts the tags.
        QTest::newRow("no type tags") << QByteArray("/go\0", 4) << -1;
        QTest::newRow("unknown type tag") << QByteArray("/go\0,Z\0\0", 8) << -1;
        // Four letters fill the last group and leave no ending zero, so a reader looking for one
        // would run past the packet.
        QTest::newRow("string without its end")
            << QByteArray("/go\0,s\0\0abcd", 12) << -1;
        // The element claims 64 bytes where only the 8 of the message follow.
        QTest::newRow("element larger than the bundle")
            << QByteArray("#bundle\0", 8) + QByteArray(8, '\0') + bigEndian(64) + go() << -1;
        // -4 is a multiple of four, so an alignment check alone would let it through; the sign has
        // to be tested before the size moves the read position.
        QTest::newRow("negative element size")
            << QByteArray("#bundle\0", 8) + QByteArray(8, '\0') + bigEndian(-4) + go() << -1;
        // The string alone is as long as the limit, so the address, the tags and the string's end
        // put the message over it.
        QTest::newRow("oversized")
            << OscPackets::encode(OscMessage{"/go", {OscArgument::string(QString(OscPackets::maximumPacketSize, 'x'))}})
            << -1;
    }

    void packetsDecode()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, messages);

        const std::optional<QList<OscMessage>> decoded = OscPackets::decode(packet);
        // An absent result becomes -1 before comparing, so an empty list can't pass for a refusal.
        QCOMPARE(decoded ? int(decoded->size()) : -1, messages);
        // Contents are compared only for a packet that is a bare message, as bundles begin with
        // "#". The one accepted row of that form is the fade, so another one with a different
        // address would need its own expectation.
        if (messages > 0 && packet.startsWith('/')) {
            QCOMPARE(decoded->first().address, QStringLiteral("/fade/in"));
            QCOMPARE(decoded->first().arguments,
                     (QList<OscArgument>{OscArgument::real(2.5f), OscArgument::string("x")}));
        }
    }

    // Frames as OSC 1.1 sends them over TCP, split anywhere, with escapes, and what is dropped.
    void slipFramesSplitAndEscape_data()
    {
        // Each chunk stands for one read from the stream, and its edges need not fall on frame
        // edges.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<int>("dropped");

        // SLIP's special bytes. END closes a frame; inside one, END is sent as ESC ESC_END and ESC
        // as ESC ESC_ESC.
        const char END = char(0xC0), ESC = char(0xDB), ESC_END = char(0xDC), ESC_ESC = char(0xDD);
        const auto bytes = [](std::initializer_list<char> list) { return QByteArray(list.begin(), qsizetype(list.size())); };
        QTest::newRow("double END") << QList<QByteArray>{bytes({END, 'a', 'b', END})} << QList<QByteArray>{"ab"} << 0;
        // The first frame has no END before it, so a decoder may not wait for a leading one.
        QTest::newRow("single END after") << QList<QByteArray>{bytes({'a', END, 'b', END})}
                                          << QList<QByteArray>{"a", "b"} << 0;
        QTest::newRow("empty frames skipped") << QList<QByteArray>{bytes({END, END, END, 'a', END, END})}
                                              << QList<QByteArray>{"a"} << 0;
        // The escape and the byte it applies to come in separate reads, so the decoder has to
        // remember a pending escape between calls. The result holds a real END as data.
        QTest::newRow("split across reads")
            << QList<QByteArray>{bytes({END, 'a'}), bytes({'b'}), bytes({ESC}), bytes({ESC_END, END})}
            << QList<QByteArray>{bytes({'a', 'b', END})} << 0;
        QTest::newRow("escaped escape") << QList<QByteArray>{bytes({END, ESC, ESC_ESC, 'x', END})}
                                        << QList<QByteArray>{bytes({ESC, 'x'})} << 0;
        // After ESC only two bytes are valid. The "q" spoils the frame, "b" is thrown away with
        // it, and reading starts again after the next END, so "c" arrives and one drop is counted.
        QTest::newRow("bad escape drops the frame")
            << QList<QByteArray>{bytes({END, 'a', ESC, 'q', 'b', END, 'c', END})} << QList<QByteArray>{"c"} << 1;
        // The END still closes the broken frame here; if it were swallowed as the escaped byte,
        // "c" would be lost as well.
        QTest::newRow("escape before END drops the frame")
            << QList<QByteArray>{bytes({END, 'a', ESC, END, 'c', END})} << QList<QByteArray>{"c"} << 1;
        QTest::newRow("no END yet") << QList<QByteArray>{bytes({END, 'a', 'b'})} << QList<QByteArray>{} << 0;
        // With a limit of 8 the ninth "x" ends the frame's chances. The 100 bytes of the next read
        // belong to the same frame, so they are skipped and the count stays at 1.
        QTest::newRow("oversized dropped until its END")
            << QList<QByteArray>{QByteArray(1, END) + QByteArray(9, 'x'), QByteArray(100, 'y'), bytes({END, 'o', 'k', END})}
            << QList<QByteArray>{"ok"} << 1;
        QTest::newRow("at the limit") << QList<QByteArray>{QByteArray(1, END) + QByteArray(8, 'x') + QByteArray(1, END)}
                                      << QList<QByteArray>{QByteArray(8, 'x')} << 0;
    }

    void slipFramesSplitAndEscape()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(int, dropped);

        // The limit of 8 is what the last two rows are measured against. One decoder takes all
        // chunks of a row, since partial frames live in it between calls.
        SlipFrameDecoder decoder(8);
        QList<QByteArray> received;
        for (const QByteArray& chunk : chunks)
            received += decoder.feed(chunk);
        QCOMPARE(received, frames);
        QCOMPARE(decoder.droppedFrames(), dropped);
    }

    void slipEncodingReadsBack()
    {
        QByteArray payload;
        // Covers each byte value, the special ones included, and the doubling below makes 512
        // bytes in which each occurs twice.
        for (int i = 0; i < 256; ++i)
            payload.append(char(i));
        payload += payload;
        const QByteArray framed = SlipFrameDecoder::encode(payload);
        // The payload has 0xC0 twice itself; a total of two shows that both were escaped and that
        // only the frame's own marks remain.
        QCOMPARE(framed.count(char(0xC0)), 2); // only the two ENDs
        // Needs a limit of at least 512 bytes, or the decoder would drop the payload it is meant
        // to return.
        SlipFrameDecoder decoder(OscPackets::maximumPacketSize);
        // Two frames in one read put END next to END, so this also needs the empty frame between
        // them to be skipped.
        QCOMPARE(decoder.feed(framed + framed), (QList<QByteArray>{payload, payload}));
    }

    void listenArgumentsAndRules_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("passcode");
        QTest::addColumn<QString>("address");
        // Port 0 marks a row whose argument must not parse at all; its address and problem are
        // then not looked at.
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("problem"); // a part of the reason, or "" when it may listen

        QTest::newRow("port only") << "53001" << "" << "127.0.0.1" << 53001 << "";
        QTest::newRow("loopback and port") << "127.0.0.1:9000" << "" << "127.0.0.1" << 9000 << "";
        // IPv6 addresses contain colons, so brackets separate the address from the port; they are
        // gone from the stored address.
        QTest::newRow("IPv6 loopback") << "[::1]:9000" << "" << "::1" << 9000 << "";
        // This parses, and the refusal comes from problem() afterwards: being readable and being
        // allowed to listen are separate questions.
        QTest::newRow("every address without a passcode") << "0.0.0.0:9000" << "" << "0.0.0.0" << 9000
                                                           << "needs a passcode";
        QTest::newRow("a LAN address without a passcode") << "192.168.1.20:9000" << "" << "192.168.1.20" << 9000
                                                          << "refusing to listen on 192.168.1.20";
        QTest::newRow("every address with a passcode") << "0.0.0.0:9000" << "2468" << "0.0.0.0" << 9000 << "";
        QTest::newRow("port zero") << "0" << "" << "" << 0 << "";
        // Above 65535, so it doesn't fit a port and must not be cut down to 16 bits.
        QTest::newRow("port too large") << "70000" << "" << "" << 0 << "";
        QTest::newRow("not a port") << "127.0.0.1:go" << "" << "" << 0 << "";
        // Only numeric addresses are taken, so whether an address is loopback can be judged
        // without a name lookup.
        QTest::newRow("a host name") << "stage.local:9000" << "" << "" << 0 << "";
    }

    void listenArgumentsAndRules()
    {
        QFETCH(QString, argument);
        QFETCH(QString, passcode);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, problem);

        // The base carries what the argument can't say, here the passcode, and problem() then
        // weighs that against the address.
        OscServerConfiguration base;
        base.passcode = passcode;
        const std::optional<OscServerConfiguration> parsed = OscServerConfiguration::withListenArgument(argument, base);
        QCOMPARE(parsed.has_value(), port != 0);
        if (!parsed)
            return;
        // Giving an argument switches the server on, although the base has it off by default.
        QVERIFY(parsed->enabled);
        QCOMPARE(parsed->address, address);
        QCOMPARE(int(parsed->port), port);
        // Any text contains "", so the second condition makes both sides false for rows that
        // expect no problem; those are decided by the next line. For the others the reason must
        // contain the given part.
        QCOMPARE(parsed->problem().value_or(QString()).contains(problem) && !problem.isEmpty(), !problem.isEmpty());
        QCOMPARE(parsed->problem().has_value(), !problem.isEmpty());
    }

    void settingsArePerMachineAndDefaultOff()
    {
        // Settings live in a temporary directory that is removed afterwards, so the machine's own
        // are neither read nor changed.
        QTemporaryDir dir;
        QSettings settings(dir.filePath("machine.ini"), QSettings::IniFormat);
        // With no file yet, loading has to give the same values as a default-constructed
        // configuration.
        QCOMPARE(OscServerConfiguration::load(settings), OscServerConfiguration{});
        QVERIFY(!OscServerConfiguration::load(settings).enabled);
        QCOMPARE(OscServerConfiguration::load(settings).port, quint16(53000));

        OscServerConfiguration chosen{true, "0.0.0.0", 9100, "s3cret"};
        chosen.save(settings);
        // Writes the pending values out before a second settings object opens the same file.
        settings.sync();
        QSettings reread(dir.filePath("machine.ini"), QSettings::IniFormat);
        QCOMPARE(OscServerConfiguration::load(reread), chosen);
        // Fixes the key itself, not just that saving and loading agree: renaming it on both sides
        // would pass the line above but lose settings already stored.
        QCOMPARE(reread.value("remote/osc/port").toInt(), 9100);

        // Too large for 16 bits: a plain conversion would wrap 99999 to 34463, a valid but wrong
        // port. Loading falls back to the default instead.
        reread.setValue("remote/osc/port", "99999");
        QCOMPARE(OscServerConfiguration::load(reread).port, quint16(53000));
    }

    // OSC address patterns, as the matcher reads them. The last rows are the patterns that made a
    // backtracking matcher try every split of the address: they are answered as quickly as any.
    void patternsMatch_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("address");
        // A pattern that doesn't compile and one that compiles but doesn't fit both count as
        // false, so these rows don't tell the two apart.
        QTest::addColumn<bool>("matches"); // unreadable patterns match nothing

        QTest::newRow("literal") << QByteArray("/go") << QByteArray("/go") << true;
        QTest::newRow("literal, longer address") << QByteArray("/go") << QByteArray("/gone") << false;
        QTest::newRow("question mark") << QByteArray("/g?") << QByteArray("/go") << true;
        QTest::newRow("question mark is one character") << QByteArray("/g?") << QByteArray("/gone") << false;
        QTest::newRow("question mark is not a slash") << QByteArray("/cue?x") << QByteArray("/cue/x") << false;
        QTest::newRow("star, empty run") << QByteArray("/go*") << QByteArray("/go") << true;
        QTest::newRow("star, long run") << QByteArray("/quorvel/toggle*") << QByteArray("/quorvel/togglePlayback") << true;
        // The star takes "quorvel" and must stop there, leaving "/togglePlayback" unmatched; the
        // next row gives each part its own star.
        QTest::newRow("star stops at a slash") << QByteArray("/*") << QByteArray("/quorvel/togglePlayback") << false;
        QTest::newRow("star per part") << QByteArray("/*/*") << QByteArray("/quorvel/togglePlayback") << true;
        QTest::newRow("stars in a row") << QByteArray("/q***l/t*") << QByteArray("/quorvel/togglePlayback") << true;
        QTest::newRow("star then a literal") << QByteArray("/*k") << QByteArray("/playback") << true;
        QTest::newRow("class") << QByteArray("/g[aeiou]") << QByteArray("/go") << true;
        QTest::newRow("class, no member") << QByteArray("/g[aei]") << QByteArray("/go") << false;
        QTest::newRow("range") << QByteArray("/cue/[0-9]/start") << QByteArray("/cue/7/start") << true;
        QTest::newRow("negated class") << QByteArray("/g[!o]") << QByteArray("/go") << false;
        QTest::newRow("negated class, other") << QByteArray("/g[!a]") << QByteArray("/go") << true;
        QTest::newRow("negated class is not a slash") << QByteArray("/a[!x]b") << QByteArray("/a/b") << false;
        // A dash with nothing after it can't form a range, so it stands for itself.
        QTest::newRow("dash at the end") << QByteArray("/a[x-]") << QByteArray("/a-") << true;
        QTest::newRow("choices") << QByteArray("/{go,stop}") << QByteArray("/stop") << true;
        QTest::newRow("choices, none") << QByteArray("/{go,stop}") << QByteArray("/pause") << false;
        // The choice "g" fits first, but then "ne" meets "one" and fails. The matcher must also
        // follow "go", not settle on the first choice that fits.
        QTest::newRow("choices, prefix of another") << QByteArray("/{g,go}ne") << QByteArray("/gone") << true;
        QTest::newRow("choices then star") << QByteArray("/{fade,master}/*") << QByteArray("/fade/in") << true;
        // False even though pattern and address are the same text: an unclosed bracket is never
        // taken literally.
        QTest::newRow("unclosed class") << QByteArray("/go[") << QByteArray("/go[") << false;
        QTest::newRow("unclosed choice") << QByteArray("/{go") << QByteArray("/go") << false;
        // One character over the limit. The stars would otherwise match "/go", so only the length
        // makes this false.
        QTest::newRow("too long")
            << QByteArray("/") + QByteArray(OscPatternMatcher::maximumLength, '*') << QByteArray("/go") << false;
        // Builds twelve pairs of a star and a class. Each class takes one character other than "#"
        // or a slash, so a match needs at least 12 characters in a single part.
        QByteArray hostile = "/";
        for (int i = 0; i < 12; ++i)
            hostile += "*[!#]";
        QTest::newRow("twelve stars, no match") << hostile + "#" << QByteArray("/quorvel/nextCueAndStop") << false;
        // False because the pattern has one slash and the address two, and neither a star nor a
        // class crosses a slash.
        QTest::newRow("twelve stars, a match") << hostile << QByteArray("/quorvel/nextCueAndStop") << false;
        // One part of 36 characters: twelve go to the classes and the stars share the other 24.
        QTest::newRow("twelve stars in a long part") << hostile << QByteArray("/abcdefghijklmnopqrstuvwxyz0123456789")
                                                     << true;
    }

    void patternsMatch()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, address);
        QFETCH(bool, matches);

        const std::optional<OscPatternMatcher> matcher = OscPatternMatcher::compile(pattern);
        QCOMPARE(matcher && matcher->matches(address), matches);
    }

    // What a sender controls reaches the log on one line, quoted, with nothing a terminal acts on.
    void senderTextIsQuoted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");

        QTest::newRow("plain") << "/go" << "\"/go\"";
        // The line break is written as a backslash and an n, so the text after it can't pass for a
        // log entry of its own.
        QTest::newRow("a forged line")
            << "/x\nquorvel.remote.osc: OSC udp 127.0.0.1:4242: /panic -> panic: performed"
            << "\"/x\\nquorvel.remote.osc: OSC udp 127.0.0.1:4242: /panic -> panic: performed\"";
        QTest::newRow("a terminal escape") << "/\x1b[2J\x1b]0;title\x07" << "\"/\\u{1b}[2J\\u{1b}]0;title\\u{7}\"";
        // Backslashes are doubled as well as quotes escaped, so a sender who types an escape can't
        // make it look like one written by the log.
        QTest::newRow("quotes and backslashes") << "/a\"b\\c" << "\"/a\\\"b\\\\c\"";
        QTest::newRow("carriage return and tab") << "/a\rb\tc" << "\"/a\\rb\\tc\"";
        // Added as a QChar because a lone 0x9b byte in a literal would not be valid UTF-8. Some
        // terminals treat this single character like ESC followed by "[".
        QTest::newRow("a C1 control") << QString("/a") + QChar(0x9b) + "2J" << "\"/a\\u{9b}2J\"";
        QTest::newRow("a line separator") << QString("/a") + QChar(0x2028) << "\"/a\\u{2028}\"";
        // This character is invisible but makes the text after it display from right to left, so
        // it is escaped although it is no control character in the narrow sense.
        QTest::newRow("a direction override") << QString("/a") + QChar(0x202e) + "og" << "\"/a\\u{202e}og\"";
        // Printable text outside ASCII is kept as it is; escaping by range alone would make such
        // addresses unreadable.
        QTest::newRow("Japanese") << "/再生" << "\"/再生\"";
        // The ellipsis stands after the closing quote, so it can't be confused with one the sender
        // wrote.
        QTest::newRow("cut when long") << QString(200, 'x')
                                       << "\"" + QString(OscLogText::maximumCharacters, 'x') + "\"…";
    }

    void senderTextIsQuoted()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(OscLogText::quoted(text), logged);
    }

    // Wrong passcodes: three free, then 1 s, doubling to a minute; one host's record is not
    // another's, but an IPv6 host's whole /64 is one; a success or a long quiet starts afresh.
    void passcodeGuardLocksOutLongerAndLonger()
    {
        using std::chrono::seconds;
        // Time moves only through advance(), so lock-outs of up to a minute are tested without
        // waiting and come out exact.
        ManualClock clock;
        OscPasscodeGuard guard(clock);
        const QHostAddress host("10.0.0.5");
        QList<qint64> waits;
        for (int i = 0; i < 12; ++i) {
            // recordFailure returns the lock-out this failure brings: none for the first three, 1
            // s for the fourth, 32 s for the ninth, and 60 s for the tenth, where doubling would
            // give 64.
            waits.append(std::chrono::duration_cast<seconds>(guard.recordFailure(host)).count());
            // Locked out just so long, then free again.
            clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(guard.remainingLockOut(host)));
            QCOMPARE(guard.remainingLockOut(host).count(), 0);
        }
        QCOMPARE(waits, (QList<qint64>{0, 0, 0, 1, 2, 4, 8, 16, 32, 60, 60, 60}));
        QCOMPARE(guard.remainingLockOut(QHostAddress("10.0.0.6")).count(), 0);

        guard.recordFailure(host);
        QVERIFY(guard.remainingLockOut(host).count() > 0);
        // Success has to clear both things: the running lock-out, checked next, and the count of
        // failures, which shows in the following failure costing nothing.
        guard.recordSuccess(host);
        QCOMPARE(guard.remainingLockOut(host).count(), 0);
        QCOMPARE(std::chrono::duration_cast<seconds>(guard.recordFailure(host)).count(), 0);

        const QHostAddress first("fd00:1:2:3::10");
        const QHostAddress sameNetwork("fd00:1:2:3:ffff::99");
        // Alternates between two addresses of one network so that the free attempts are used up
        // jointly. If each were counted separately, the next failure would still be free.
        for (int i = 0; i < OscPasscodeGuard::freeAttempts; ++i)
            guard.recordFailure(i % 2 ? first : sameNetwork);
        QCOMPARE(std::chrono::duration_cast<seconds>(guard.recordFailure(first)).count(), 1);
        QVERIFY(guard.remainingLockOut(sameNetwork).count() > 0);
        // Differs in the fourth group, the last one inside the /64, so it is another network and
        // not locked out.
        QCOMPARE(guard.remainingLockOut(QHostAddress("fd00:1:2:4::10")).count(), 0);

        // One second past the limit avoids testing the boundary itself. The next failure counts as
        // the first again and brings no wait.
        clock.advance(OscPasscodeGuard::forgetAfter + seconds(1));
        QCOMPARE(std::chrono::duration_cast<seconds>(guard.recordFailure(first)).count(), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(OscProtocolTest)
#include "tst_osc_protocol.moc"
