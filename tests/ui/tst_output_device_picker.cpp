// The output device menu against the sound server that scripts/sound-server starts (sinks
// "stage", described "Stage", the default, and "booth", "Booth"): listing, choosing, following
// sinks that come and go while the menu stays open, the wheel and keys that must not change it,
// and the lock.
#include "ApplicationServices.h"
#include "AudioDeviceCatalog.h"
#include "AudioEngine.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "KeyboardShortcutPreferences.h"
#include "ManualScheduler.h"
#include "OfflineBackend.h"
#include "OutputDevicePicker.h"
#include "OutputPanel.h"
#include "PlaybackCommandState.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "PulseAudioBackend.h"
#include "PulseTestServer.h"
#include "SafetyLockButton.h"
#include "ScriptedUserPrompts.h"
#include "SystemOutputDeviceHardware.h"
#include "VirtualPlaybackScheduler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// The shared objects of the application with the machine's real output devices.
struct DeviceRig {
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    audio::OfflineBackend backend;
    audio::AudioEngine engine{backend};
    VirtualPlaybackScheduler playbackScheduler{engine, backend};
    std::unique_ptr<audio::PulseAudioBackend> pulse = audio::PulseAudioBackend::createIfServerAnswers(std::chrono::seconds(1));
    SystemOutputDeviceHardware devices{pulse.get()};
    CueProjectStore store{folder.filePath(QStringLiteral("support"))};
    KeyboardShortcutPreferences shortcutPreferences{&settings};
    AudioPlaybackController player{engine, playbackScheduler, devices};
    PlaybackSession session{store, player};
    PlaybackCommandCore commandCore{session};
    PlaybackCommandState commandState{player};
    ScriptedUserPrompts prompts;
    ManualScheduler windowScheduler;
    ApplicationServices services{store,   player,          session,  commandCore, commandState, shortcutPreferences,
                                 prompts, windowScheduler, settings};
};

// Puts the server's default sink back and unloads the extra sink, whatever the test asserted.
class ServerRestorer {
public:
    ServerRestorer()
        : m_default(AudioDeviceCatalog::defaultOutputDeviceUID())
    {
    }
    ~ServerRestorer()
    {
        if (m_extraModule)
            PulseTestServer::pactl({QStringLiteral("unload-module"), *m_extraModule});
        if (m_default)
            AudioDeviceCatalog::setDefaultOutputDevice(*m_default);
    }
    std::optional<QString> m_extraModule;

private:
    std::optional<QString> m_default;
};

} // namespace

class OutputDevicePickerTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QUORVEL_SKIP_WITHOUT_SOUND_SERVER(); }

    void listsAndChoosesTheServersSinks()
    {
        ServerRestorer restorer;
        DeviceRig rig;
        OutputPanel panel(rig.services);
        panel.show();
        OutputDevicePicker& picker = panel.devicePicker();
        const QStringList uids = picker.uids();
        QVERIFY2(uids.contains(QStringLiteral("stage")) && uids.contains(QStringLiteral("booth")), qPrintable(uids.join(' ')));
        QCOMPARE(picker.shownUID(), rig.player.selectedOutputDeviceUID());
        QCOMPARE(picker.itemText(picker.findData(QStringLiteral("booth"))), QStringLiteral("Booth"));

        // The server is asked on a worker thread: the window goes on at once and the choice follows.
        const QString before = rig.player.selectedOutputDeviceUID();
        emit picker.activated(picker.findData(QStringLiteral("booth")));
        QVERIFY(rig.player.isSelectingOutputDevice());
        QCOMPARE(rig.player.selectedOutputDeviceUID(), before);
        QTRY_COMPARE(rig.player.selectedOutputDeviceUID(), QStringLiteral("booth"));
        QVERIFY(!rig.player.isSelectingOutputDevice());
        QCOMPARE(picker.shownUID(), QStringLiteral("booth"));
        QCOMPARE(PulseTestServer::pactl({QStringLiteral("get-default-sink")}), std::optional<QString>("booth"));
        QVERIFY(!rig.player.errorTitle());
    }

    // A sink loaded or unloaded shows up at the next 2-second refresh; an open menu stays open
    // with the chosen device kept.
    void followsSinksThatComeAndGo()
    {
        ServerRestorer restorer;
        DeviceRig rig;
        OutputPanel panel(rig.services);
        panel.resize(300, int(OutputPanel::designHeight));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        OutputDevicePicker& picker = panel.devicePicker();
        emit picker.activated(picker.findData(QStringLiteral("booth")));
        QTRY_COMPARE(rig.player.selectedOutputDeviceUID(), QStringLiteral("booth"));
        picker.showPopup();
        QVERIFY(picker.view()->isVisible());

        restorer.m_extraModule = PulseTestServer::pactl(
            {QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=quorvel_extra"),
             QStringLiteral("sink_properties=device.description=Annex")});
        QVERIFY(restorer.m_extraModule);
        rig.windowScheduler.advance(OutputPanel::deviceRefreshInterval);
        QTRY_VERIFY(picker.uids().contains(QStringLiteral("quorvel_extra")));
        QCOMPARE(picker.itemText(picker.findData(QStringLiteral("quorvel_extra"))), QStringLiteral("Annex"));
        QVERIFY(picker.view()->isVisible());
        QCOMPARE(picker.shownUID(), QStringLiteral("booth"));

        QVERIFY(PulseTestServer::pactl({QStringLiteral("unload-module"), *restorer.m_extraModule}));
        restorer.m_extraModule.reset();
        rig.windowScheduler.advance(OutputPanel::deviceRefreshInterval);
        QVERIFY(!picker.uids().contains(QStringLiteral("quorvel_extra")));
        QCOMPARE(picker.shownUID(), QStringLiteral("booth"));
        picker.hidePopup();

        // A refresh that finds the same devices leaves the menu as it is.
        QSignalSpy rowChanges(picker.model(), &QAbstractItemModel::rowsInserted);
        rig.windowScheduler.advance(OutputPanel::deviceRefreshInterval);
        QCOMPARE(rowChanges.size(), 0);
    }

    // The device changes only by opening the menu and choosing: the wheel over it and the keys
    // that step a menu's choice leave the device, the system default and the menu as they were;
    // the keys that open a menu open it.
    void onlyAChoiceInTheOpenMenuChangesTheDevice_data()
    {
        QTest::addColumn<int>("wheelSteps");  // 0: a key instead
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opensMenu");
        QTest::newRow("wheel down") << -1 << 0 << false;
        QTest::newRow("wheel up") << 1 << 0 << false;
        QTest::newRow("down") << 0 << int(Qt::Key_Down) << false;
        QTest::newRow("up") << 0 << int(Qt::Key_Up) << false;
        QTest::newRow("page down") << 0 << int(Qt::Key_PageDown) << false;
        QTest::newRow("end") << 0 << int(Qt::Key_End) << false;
        QTest::newRow("home") << 0 << int(Qt::Key_Home) << false;
        QTest::newRow("first letter of another device") << 0 << int(Qt::Key_B) << false;
        QTest::newRow("space") << 0 << int(Qt::Key_Space) << true;
    }
    void onlyAChoiceInTheOpenMenuChangesTheDevice()
    {
        QFETCH(int, wheelSteps);
        QFETCH(int, key);
        QFETCH(bool, opensMenu);
        ServerRestorer restorer;
        DeviceRig rig;
        OutputPanel panel(rig.services);
        panel.resize(300, int(OutputPanel::designHeight));
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        OutputDevicePicker& picker = panel.devicePicker();
        // Clicked once (as an operator would before a slip), then stepped from "stage" toward "booth".
        emit picker.activated(picker.findData(QStringLiteral("stage")));
        QTRY_VERIFY(!rig.player.isSelectingOutputDevice());
        QCOMPARE(rig.player.selectedOutputDeviceUID(), QStringLiteral("stage"));
        picker.setFocus();
        QVERIFY(picker.hasFocus());
        QSignalSpy chosen(&picker, &OutputDevicePicker::deviceChosen);

        for (int turn = 0; turn < 3; ++turn) {
            if (wheelSteps != 0) {
                const QPointF centre = QRectF(picker.rect()).center();
                QWheelEvent wheel(centre, picker.mapToGlobal(centre), QPoint(), QPoint(0, 120 * wheelSteps), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&picker, &wheel);
            } else {
                QTest::keyClick(&picker, Qt::Key(key));
            }
        }
        QCoreApplication::processEvents();
        QCOMPARE(chosen.size(), 0);
        QVERIFY(!rig.player.isSelectingOutputDevice());
        QCOMPARE(picker.shownUID(), QStringLiteral("stage"));
        QCOMPARE(rig.player.selectedOutputDeviceUID(), QStringLiteral("stage"));
        QCOMPARE(PulseTestServer::pactl({QStringLiteral("get-default-sink")}), std::optional<QString>("stage"));
        QCOMPARE(picker.view()->isVisible(), opensMenu);
        picker.hidePopup();
    }

    void lockKeepsTheDeviceChoice()
    {
        ServerRestorer restorer;
        DeviceRig rig;
        QVERIFY(rig.store.createNewProject(rig.folder.filePath(QStringLiteral("Show.qvp"))));
        OutputPanel panel(rig.services);
        panel.show();
        panel.outputDeviceLock().activate();
        QVERIFY(rig.store.project().workspaceState.outputDeviceLocked);
        QVERIFY(!panel.devicePicker().isEnabled());
        QVERIFY(!panel.reloadButton().isEnabled());
        panel.outputDeviceLock().activate();
        QVERIFY(panel.devicePicker().isEnabled());
        QVERIFY(panel.reloadButton().isEnabled());
    }
};

QTEST_MAIN(OutputDevicePickerTest)
#include "tst_output_device_picker.moc"
