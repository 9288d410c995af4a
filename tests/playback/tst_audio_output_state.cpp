/*
 * Checks how the audio output's troubles become one status line. A table feeds each combination of
 * causes into a fresh AudioOutputState through its setters and compares the resulting fault,
 * seriousness and Japanese text. A second test drives one object through a run of events and
 * watches its two signals, since what is announced depends on the state before. Both tests first
 * teach the object device names, because the setters receive only uids.
 */
#include "AudioOutputState.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvel;

namespace {
using Fault = AudioOutputState::Fault;
using Cause = AudioOutputState::NoOutputCause;
} // namespace

class TestAudioOutputState : public QObject {
    Q_OBJECT

private slots:
    void eachFaultHasItsLine_data()
    {
        // Cause and fault travel as int: the rows cast them in, and the test casts the cause back
        // before setting it.
        QTest::addColumn<int>("cause");
        QTest::addColumn<bool>("serverLost");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<int>("dropouts");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("serious");
        QTest::addColumn<QString>("text");

        const int none = int(Cause::none);
        QTest::newRow("all well") << none << false << QStringList() << 0 << int(Fault::none) << false << QString();
        QTest::newRow("no server at start") << int(Cause::noServer) << false << QStringList() << 0 << int(Fault::noOutput)
                                            << true << QStringLiteral("音声出力なし（サーバーなし）");
        QTest::newRow("silent output chosen") << int(Cause::silentOutputChosen) << false << QStringList() << 0
                                              << int(Fault::noOutput) << true
                                              << QStringLiteral("音声出力なし（無音出力）");
        QTest::newRow("server lost") << none << true << QStringList() << 0 << int(Fault::serverLost) << true
                                     << QStringLiteral("サーバー切断・再接続中…");
        // All three troubles at once: the lost server outranks the others, and neither the device
        // nor the count of 2 shows in the text.
        QTest::newRow("server lost before a missing device and dropouts")
            << none << true << QStringList{"usb"} << 2 << int(Fault::serverLost) << true
            << QStringLiteral("サーバー切断・再接続中…");
        // The 2 dropouts stay out of the text, so a missing device outranks them.
        QTest::newRow("device missing, by the name it was listed under")
            << none << false << QStringList{"usb"} << 2 << int(Fault::deviceMissing) << false
            << QStringLiteral("既定で再生中：「USB Interface」なし");
        // Only the first uid in the list is named; "ほか" stands for the rest, so "booth" does not
        // appear.
        QTest::newRow("two devices missing") << none << false << QStringList{"usb", "booth"} << 0
                                             << int(Fault::deviceMissing) << false
                                             << QStringLiteral("既定で再生中：「USB Interface」ほかなし");
        QTest::newRow("device never listed, by its uid") << none << false << QStringList{"alsa_output.hdmi"} << 0
                                                         << int(Fault::deviceMissing) << false
                                                         << QStringLiteral("既定で再生中：「alsa_output.hdmi」なし");
        QTest::newRow("dropouts so far") << none << false << QStringList() << 3 << int(Fault::dropouts) << false
                                         << QStringLiteral("音切れ 3回");
    }

    void eachFaultHasItsLine()
    {
        QFETCH(int, cause);
        QFETCH(bool, serverLost);
        QFETCH(QStringList, missing);
        QFETCH(int, dropouts);
        QFETCH(int, fault);
        QFETCH(bool, serious);
        QFETCH(QString, text);

        AudioOutputState state;
        // A device listed once keeps its name after it has gone from the list.
        state.rememberDeviceNames({{0, QStringLiteral("usb"), QStringLiteral("USB Interface")}});
        // This list leaves out "usb", so the rows expecting "USB Interface" fail if a new list
        // replaces the remembered names instead of adding to them.
        state.rememberDeviceNames({{0, QStringLiteral("booth"), QStringLiteral("Booth")}});
        state.setNoOutput(Cause(cause));
        state.setServerLost(serverLost);
        state.setMissingDevices(missing);
        state.setDropouts(quint64(dropouts));
        QCOMPARE(int(state.fault()), fault);
        QCOMPARE(state.isSerious(), serious);
        QCOMPARE(state.text(), text);
    }

    void tellsWhenAFaultBeginsAndWhenItIsOver()
    {
        AudioOutputState state;
        state.rememberDeviceNames({{0, QStringLiteral("usb"), QStringLiteral("USB Interface")}});
        QSignalSpy announced(&state, &AudioOutputState::announced);
        QSignalSpy changed(&state, &AudioOutputState::changed);
        // Returns the texts announced since its last call and empties the spy, so each comparison
        // covers just the steps before it.
        const auto lines = [&announced] {
            QStringList said;
            for (const QList<QVariant>& arguments : std::as_const(announced))
                said.append(arguments.at(0).toString());
            announced.clear();
            return said;
        };

        state.setServerLost(true);
        state.setServerLost(true);  // nothing new: nothing said, nothing to repaint
        QCOMPARE(lines(), QStringList{QStringLiteral("サーバー切断・再接続中…")});
        QCOMPARE(changed.count(), 1);
        // Back, but the device it played on is not: the sound is on the default device.
        state.setMissingDevices({QStringLiteral("usb")});
        // The missing device was set while the server was still lost. Its line must come second,
        // after the reconnection, which shows it was held back until then.
        state.setServerLost(false);
        QCOMPARE(lines(), (QStringList{QStringLiteral("サウンドサーバーに再接続しました"),
                                       QStringLiteral("既定で再生中：「USB Interface」なし")}));
        // Hidden at first behind the missing device: the dropout line follows only once the
        // device's return has been announced.
        state.setDropouts(1);
        state.setMissingDevices({});
        QCOMPARE(lines(), (QStringList{QStringLiteral("「USB Interface」に戻りました"), QStringLiteral("音切れ 1回")}));
        // Earlier steps also emitted this signal; clearing it lets the count of 0 below speak for
        // the repeated value alone.
        changed.clear();
        state.setDropouts(1);
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAudioOutputState)
#include "tst_audio_output_state.moc"
