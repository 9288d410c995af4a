// The window "リモート操作" in the application: opened from the application menu (the menu
// self-check still passes), the GO guard setting kept per machine and in force at once, the
// list of the last remote commands, and the sections the remote controls add.
#include "ApplicationMenuController.h"
#include "ApplicationRig.h"
#include "GoGuardSettingView.h"
#include "MidiInputPort.h"
#include "MidiRemoteControl.h"
#include "MidiSettings.h"
#include "MidiSettingsSection.h"
#include "OscRemoteServer.h"
#include "OscServerConfiguration.h"
#include "OscSettingsSection.h"
#include "RemoteCommandLogModel.h"
#include "RemoteControlWindow.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QTreeView>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// The texts of one row of the command list.
QStringList rowTexts(const QAbstractItemModel& model, int row)
{
    // Reads the text of each column through the model itself, so the result follows the column
    // order and needs no view on screen.
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

// Each test builds its own ApplicationRig first. Views, servers and sections that a test makes by
// hand are declared after the rig they refer to, so they are destroyed before it; keep that order
// when adding to a test.
class RemoteControlWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensFromTheApplicationMenu()
    {
        ApplicationRig rig;
        QAction* item = rig.commands.action(QStringLiteral("remoteControl"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("リモート操作…"));
        // The entry has to be the third action of the first menu. Separators count as actions too,
        // and a missing entry would give -1.
        QCOMPARE(rig.window.menuBar()->actions().constFirst()->menu()->actions().indexOf(item), 2);
        // trigger() runs the connected handlers before it returns, so the window can be asked for
        // on the next line.
        item->trigger();
        RemoteControlWindow* window = rig.windows.remoteControlWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("リモート操作"));
        QVERIFY(rig.windows.openWindows().contains(window));
        item->trigger();
        QCOMPARE(rig.windows.remoteControlWindow(), window);  // brought forward, not opened twice
        // Just the verdict at the head of the report is compared; the text after the first line
        // break is free to change.
        QVERIFY(ApplicationMenuController::verificationReport(*rig.window.menuBar())
                    .startsWith(QStringLiteral("MENU_VERIFY_PASS\n")));
    }

    void goGuardSettingIsKeptPerMachine_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<double>("seconds");
        // The test starts from 3 seconds, so both rows are real changes. Switching the guard off
        // is kept as an interval of 0.
        QTest::newRow("one and a half seconds") << "1.5秒" << 1.5;
        QTest::newRow("off") << "オフ" << 0.0;
    }

    void goGuardSettingIsKeptPerMachine()
    {
        QFETCH(QString, chosen);
        QFETCH(double, seconds);
        ApplicationRig rig;
        // The interval lives in two places, the settings and the running guard. Both are put to 3
        // seconds before the window is first asked for, so that neither can match the chosen value
        // by chance afterwards.
        rig.settings.setValue(GoGuard::settingsKey, 3.0);
        rig.commandCore.goGuard().setMinimumInterval(3.0);
        QComboBox& choice = rig.windows.showRemoteControl()->goGuardSetting().choice();
        QCOMPARE(choice.currentText(), QStringLiteral("3秒"));
        const int index = choice.findText(chosen);
        QVERIFY(index >= 0);
        choice.setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand. Without it the test would not act as a user does.
        emit choice.activated(index);
        QCOMPARE(rig.commandCore.goGuard().minimumInterval(), seconds);
        // sync() writes the pending value out before a second QSettings object opens the same
        // file, so the check does not lean on the rig's own object.
        rig.settings.sync();
        QSettings machine(rig.settings.fileName(), QSettings::IniFormat);
        QCOMPARE(GoGuard::storedInterval(machine), seconds);
        // A window made afresh shows the setting.
        GoGuardSettingView again(rig.commandCore.goGuard(), rig.settings);
        QCOMPARE(again.choice().currentText(), chosen);
    }

    // Remote commands are listed newest first with their source and sender; the window's own
    // commands are not.
    void listsTheLastRemoteCommands()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        RemoteControlWindow* window = rig.windows.showRemoteControl();
        // The model is fetched once and must follow the commands as they come in. It starts empty,
        // so the two rows counted later come from this test.
        const QAbstractItemModel& list = *window->commandList().model();
        QCOMPARE(list.rowCount(), 0);

        PlaybackCommand fromDesk = PlaybackCommand::of(PlaybackCommand::Kind::playCue, PlaybackCommandSource::osc);
        fromDesk.cueNumber = 2;
        fromDesk.sender = QStringLiteral("udp 127.0.0.1:50123");
        rig.commandCore.submit(fromDesk);
        // The keyboard stop sits between the two remote commands on purpose: if it were listed,
        // the count would be 3 and the OSC row would move from row 1 to row 2.
        rig.window.handleKeyboardShortcut(KeyboardShortcutActionID::stop);
        PlaybackCommand fromPedal = PlaybackCommand::of(PlaybackCommand::Kind::playCue, PlaybackCommandSource::midi);
        // The show was made with 2 and this asks for cue 5, so the command cannot run. Together
        // with cue 2 above, the list gets one row of each outcome.
        fromPedal.cueNumber = 5;
        fromPedal.sender = QStringLiteral("Pedal MIDI 1");
        rig.commandCore.submit(fromPedal);

        QCOMPARE(list.rowCount(), 2);
        // mid(1) drops the time, which differs on every run. What remains is source, sender,
        // command with its cue number, and outcome.
        QCOMPARE(rowTexts(list, 0).mid(1), (QStringList{"MIDI", "Pedal MIDI 1", "playCue 5", "実行できず"}));
        QCOMPARE(rowTexts(list, 1).mid(1), (QStringList{"OSC", "udp 127.0.0.1:50123", "playCue 2", "実行"}));
        // The time is checked for its form alone: fromString() gives an invalid time when the text
        // does not match the pattern, milliseconds included.
        QVERIFY(QTime::fromString(rowTexts(list, 0).at(0), QStringLiteral("HH:mm:ss.zzz")).isValid());
    }

    // The remote controls' sections come first, in the order added, above the GO guard.
    void sectionsAreAddedAboveTheGoGuard()
    {
        ApplicationRig rig;
        RemoteControlWindow* window = rig.windows.showRemoteControl();
        // The labels are made without a parent. mapTo() below needs the window among their
        // ancestors, so addSection() has to place them inside it.
        auto* osc = new QLabel(QStringLiteral("osc body"));
        auto* midi = new QLabel(QStringLiteral("midi body"));
        window->addSection(QStringLiteral("OSC"), osc);
        window->addSection(QStringLiteral("MIDI"), midi);
        QCoreApplication::processEvents();
        // Widgets added to a window that is already open are shown and laid out through events.
        // Comparing positions before that could compare places not yet assigned.
        QTRY_VERIFY(osc->isVisible() && midi->isVisible());
        // The widgets may have different parents, so their own y() values cannot be compared;
        // mapping each top left corner to the window gives one common scale.
        const auto top = [window](QWidget* widget) { return widget->mapTo(window, QPoint()).y(); };
        QVERIFY(top(osc) < top(midi));
        QVERIFY(top(midi) < top(&window->goGuardSetting()));
        QVERIFY(top(&window->goGuardSetting()) < top(&window->commandList()));
    }

    // The OSC section restarts the server as set and keeps the setting; a setting the server
    // cannot take is explained, not kept, and the server goes on as it was.
    void oscSectionAppliesWhatTheServerCanTake()
    {
        ApplicationRig rig;
        OscRemoteServer server(rig.commandCore);
        OscSettingsSection section(server, rig.settings);
        QVERIFY(!server.isListening());

        QUdpSocket probe;  // a port free for both UDP and TCP, most likely
        // Port 0 lets the system pick a free port. Its number has to be read while the socket is
        // bound, and the socket closed before the server can take the port.
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        const quint16 port = probe.localPort();
        probe.close();
        section.enabledBox().setChecked(true);
        section.addressField().setText(QStringLiteral("127.0.0.1"));
        section.portField().setValue(port);
        QVERIFY(section.apply());
        QVERIFY(server.isListening());
        QCOMPARE(server.port(), port);
        QVERIFY(section.statusLabel().text().contains(QString::number(port)));
        // The setting is loaded afresh instead of being read from the section's fields, so saving
        // and loading are both covered.
        QVERIFY(OscServerConfiguration::load(rig.settings).enabled);
        QCOMPARE(OscServerConfiguration::load(rig.settings).port, port);

        // Every address of the machine, without a passcode: refused, the running server kept.
        section.addressField().setText(QStringLiteral("0.0.0.0"));
        QVERIFY(!section.apply());
        // The expected explanation comes from problem() of an equal configuration, so its wording
        // is not repeated here. value_or() avoids reading an empty optional if no problem is
        // reported.
        OscServerConfiguration everyAddress;
        everyAddress.enabled = true;
        everyAddress.address = QStringLiteral("0.0.0.0");
        everyAddress.port = port;
        QCOMPARE(section.statusLabel().text(), everyAddress.problem().value_or(QString()));
        QVERIFY(server.isListening());
        // The running address and the stored address are checked apart, because a refused setting
        // must reach neither of them.
        QCOMPARE(server.address(), QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(OscServerConfiguration::load(rig.settings).address, QStringLiteral("127.0.0.1"));

        // A good address goes back in first, so that switching off does not depend on how a
        // refused address is judged while the server is disabled.
        section.addressField().setText(QStringLiteral("127.0.0.1"));
        section.enabledBox().setChecked(false);
        QVERIFY(section.apply());
        QVERIFY(!server.isListening());
        QVERIFY(!OscServerConfiguration::load(rig.settings).enabled);
    }

    // The MIDI section keeps what it shows and hands it to the running input; a removed mapping
    // is gone from the settings and from the input at once.
    void midiSectionKeepsAndAppliesTheSettings()
    {
        ApplicationRig rig;
        remote::MidiSettings stored;
        // The first mapping names no channel, which the list shows as "すべて"; the second is tied to
        // 3. They are saved before the section is made, because it has to show them from the
        // start.
        stored.mappings = {{std::nullopt, remote::MidiMessageType::note, 60, QStringLiteral("togglePlayback")},
                           {3, remote::MidiMessageType::controlChange, 20, QStringLiteral("go")}};
        stored.save(rig.settings);
        remote::MidiRemoteControl control(rig.commandCore);
        MidiSettingsSection section(control, rig.settings);
        QCOMPARE(section.mappingList().topLevelItemCount(), 2);
        QCOMPARE(section.mappingList().topLevelItem(0)->text(0), QStringLiteral("すべて"));
        QCOMPARE(section.mappingList().topLevelItem(1)->text(1), QStringLiteral("コントロールチェンジ"));
        QVERIFY(section.commandChoice().findData(QStringLiteral("go")) >= 0);
        QCOMPARE(section.commandChoice().findData(QStringLiteral("playCue")), -1);  // needs a cue number

        section.enabledBox().setChecked(true);
        // The entry is found by its data, not its label, so a changed label does not matter. A
        // missing entry would give -1 and clear the choice.
        section.apiChoice().setCurrentIndex(section.apiChoice().findData(QStringLiteral("jack")));
        // An editable combo box takes this text as if typed, while a fixed list ignores a name it
        // does not hold.
        section.portChoice().setCurrentText(QStringLiteral("Desk:out"));
        section.deviceIDField().setValue(5);
        section.apply();
        const remote::MidiSettings kept = remote::MidiSettings::load(rig.settings);
        QVERIFY(kept.enabled);
        QCOMPARE(kept.api, remote::MidiApi::jack);
        QCOMPARE(kept.portName, QStringLiteral("Desk:out"));
        QCOMPARE(kept.deviceID, 5);
        // No mapping was edited, so applying the other fields must carry the stored mappings over
        // unchanged.
        QCOMPARE(kept.mappings, stored.mappings);
        // A port exists while the input is enabled and is gone after disabling, so it is checked
        // before being used.
        QVERIFY(control.port());
        QCOMPARE(control.port()->portName(), QStringLiteral("Desk:out"));
        QCOMPARE(control.translator().deviceID(), 5);
        QVERIFY(!section.statusLabel().text().isEmpty());

        // The removal works on the current item, so one has to be chosen first. Taking row 0, the
        // note mapping, leaves the control change mapping, which is at(1) of the stored list.
        section.mappingList().setCurrentItem(section.mappingList().topLevelItem(0));
        section.removeSelectedMapping();
        QCOMPARE(section.mappingList().topLevelItemCount(), 1);
        // There is no apply() between the removal and these checks: removing saves and hands over
        // the mappings by itself.
        QCOMPARE(remote::MidiSettings::load(rig.settings).mappings, QList<remote::MidiMapping>{stored.mappings.at(1)});
        QCOMPARE(control.translator().mappings(), QList<remote::MidiMapping>{stored.mappings.at(1)});

        section.enabledBox().setChecked(false);
        section.apply();
        QVERIFY(!control.port());
        QVERIFY(!remote::MidiSettings::load(rig.settings).enabled);
    }
};

// QTEST_MAIN runs the private slots as tests and takes the rows from the slot ending in _data. The
// moc include after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(RemoteControlWindowTest)
#include "tst_remote_control_window.moc"
