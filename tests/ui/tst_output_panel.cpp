// The output panel over a real store and the offline player: the master fader in dBFS (typed,
// dragged, locked), the project locks and their undo steps, and the pre/post meter choice.
#include "ApplicationRig.h"
#include "AudioStateLine.h"
#include "DecibelEntryField.h"
#include "DigitalGainFader.h"
#include "DigitalGainFaderTrack.h"
#include "MeterPositionButton.h"
#include "OutputDevicePicker.h"
#include "OutputPanel.h"
#include "OutputPanelModel.h"
#include "PeakMeterView.h"
#include "PlaybackCommand.h"
#include "PlaybackCommandCore.h"
#include "SafetyLockButton.h"

#include <QPushButton>
#include <QKeyEvent>
#include <QtTest>

#include <cmath>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// Writes the level straight into the store, without the fader or its model. The whole project is
// copied, changed and put back, so the other settings stay as they are.
void setMasterVolume(CueProjectStore& store, double volume)
{
    CueProject project = store.project();
    project.masterVolume = volume;
    store.correctProject([&](CueProject& replaced) { replaced = project; });
}

// Types as the operator does: the field's text replaced keystroke by keystroke, then Return.
void typeAndSubmit(DecibelEntryField& field, const QString& text)
{
    // The old text is selected and deleted first; otherwise the typed characters would join the
    // figure already shown.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    for (const QChar character : text) {  // key events carrying the text: not only ASCII
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(&field, &press);
    }
    QTest::keyClick(&field, Qt::Key_Return);
}

// The track's point at a design height (the panel is shown at scale 1).
QPoint trackPoint(DigitalGainFaderTrack& track, double y)
{
    // y may lie outside the track on purpose: the drag test passes -40 and height + 50 to go past
    // both ends.
    return QPoint(int(track.trackRect().center().x()), int(y));
}

} // namespace

// Each test builds its own rig first and the panel after it, so the panel, which is built on the
// rig's services, is destroyed before them.
class OutputPanelTest : public QObject {
    Q_OBJECT

private slots:
    void faderReadsTheMasterGain_data()
    {
        QTest::addColumn<double>("masterVolume");
        QTest::addColumn<QString>("shown");
        // The shown figure is 20 * log10(volume) with one decimal: 0.5 gives -6.02, shown as -6.0.
        // Silence has no finite logarithm and 0.0005 would be -66.02, so both show the floor of
        // -60.0.
        QTest::newRow("unity") << 1.0 << QStringLiteral("0.0");
        QTest::newRow("half") << 0.5 << QStringLiteral("-6.0");
        QTest::newRow("silence") << 0.0 << QStringLiteral("-60.0");
        QTest::newRow("below the floor") << 0.0005 << QStringLiteral("-60.0");
    }
    void faderReadsTheMasterGain()
    {
        QFETCH(double, masterVolume);
        QFETCH(QString, shown);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        OutputPanel panel(rig.services);
        // Set after the panel is built, so the fader has to follow a change in the store and not
        // just read the level once.
        setMasterVolume(rig.store, masterVolume);
        QCOMPARE(panel.masterFader().editedValue(), shown);
    }

    void typedMasterGain_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("masterVolume");
        QTest::addColumn<QString>("shownAfter");
        // The typed figure becomes a linear gain of 10^(dB / 20), here about 0.237. Both the
        // Unicode minus sign and the decimal comma must be understood, while the field shows an
        // ASCII minus and a point afterwards.
        QTest::newRow("minus sign, decimal comma") << QStringLiteral("\u221212,5") << std::pow(10.0, -12.5 / 20)
                                                   << QStringLiteral("-12.5");
        // Figures out of range are clamped, not refused: 3 becomes 0 dB, a gain of 1.0, and -75
        // becomes -60 dB, a gain of 0.001.
        QTest::newRow("above 0 dB") << QStringLiteral("3") << 1.0 << QStringLiteral("0.0");
        QTest::newRow("below -60") << QStringLiteral("-75") << 0.001 << QStringLiteral("-60.0");
        // Text that is no number leaves the volume at the 0.5 set before, and the field returns to
        // the figure for it.
        QTest::newRow("letters") << QStringLiteral("loud") << 0.5 << QStringLiteral("-6.0");
    }
    void typedMasterGain()
    {
        QFETCH(QString, typed);
        QFETCH(double, masterVolume);
        QFETCH(QString, shownAfter);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        // Differs from a new project's 1.0, so a refused entry can be told from one that reset the
        // level.
        setMasterVolume(rig.store, 0.5);
        OutputPanel panel(rig.services);
        typeAndSubmit(panel.masterFader().entryField(), typed);
        QVERIFY(qFuzzyCompare(rig.store.project().masterVolume, masterVolume));
        QCOMPARE(panel.masterFader().editedValue(), shownAfter);
    }

    // The knob's ends are exact, and one drag, however many moves, is one undo step.
    void dragReachesTheEndsInOneUndoStep()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        setMasterVolume(rig.store, 0.5);
        QVERIFY(rig.store.save());
        OutputPanel panel(rig.services);
        // At the design height the panel has scale 1, so the pointer positions below can be given
        // directly in track pixels.
        panel.resize(300, int(OutputPanel::designHeight));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        DigitalGainFaderTrack& track = panel.masterFader().track();
        const double height = track.trackRect().height();

        // One drag from the middle, down towards the bottom, then past the top edge. The release
        // at 2 is still above the knob's highest centre of 24, so the level stays at the upper
        // end.
        QTest::mousePress(&track, Qt::LeftButton, {}, trackPoint(track, height / 2));
        QTest::mouseMove(&track, trackPoint(track, height - 30));
        QTest::mouseMove(&track, trackPoint(track, -40));
        QTest::mouseRelease(&track, Qt::LeftButton, {}, trackPoint(track, 2));
        QCOMPARE(rig.store.project().masterVolume, 1.0);
        QCOMPARE(panel.masterFader().editedValue(), QStringLiteral("0.0"));
        // The knob's centre travels between 24 and height - 24, not over the full track; positions
        // beyond these limits count as the ends.
        QCOMPARE(track.knobRect().center().y(), 24.0);

        // A single undo must bring back the level from before the press. If each move were its own
        // step, this would land on a level in the middle of the drag.
        QVERIFY(rig.store.undoLastChange());
        QCOMPARE(rig.store.project().masterVolume, 0.5);
        QCOMPARE(panel.masterFader().editedValue(), QStringLiteral("-6.0"));

        // Already below the knob's lowest centre when pressed, so the press alone asks for the
        // lower end, and the release outside the track must not change that.
        QTest::mousePress(&track, Qt::LeftButton, {}, trackPoint(track, height - 1));
        QTest::mouseRelease(&track, Qt::LeftButton, {}, trackPoint(track, height + 50));
        // The bottom of the fader is -60 dB, a gain of 10^-3, and not silence.
        QCOMPARE(rig.store.project().masterVolume, 0.001);
        QCOMPARE(panel.masterFader().value(), -60.0);
        QCOMPARE(track.knobRect().center().y(), height - 24);
    }

    // A lock is a project setting of its own undo step; the locked fader ignores the pointer and
    // its entry is disabled.
    void locksAreUndoableProjectSettings()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        OutputPanel panel(rig.services);
        panel.resize(300, int(OutputPanel::designHeight));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        panel.masterFader().lockButton().activate();
        QVERIFY(rig.store.project().workspaceState.masterLocked);
        QVERIFY(rig.store.hasUnsavedChanges());
        QVERIFY(!panel.masterFader().entryField().isEnabled());
        DigitalGainFaderTrack& track = panel.masterFader().track();
        // A click at half height would take the master off 1.0 if the locked track accepted it.
        QTest::mouseClick(&track, Qt::LeftButton, {}, trackPoint(track, track.trackRect().height() / 2));
        QCOMPARE(rig.store.project().masterVolume, 1.0);

        panel.outputDeviceLock().activate();
        QVERIFY(rig.store.project().workspaceState.outputDeviceLocked);
        QVERIFY(!panel.devicePicker().isEnabled());
        QVERIFY(!panel.reloadButton().isEnabled());

        // Undo goes backwards through the two steps: the device lock set last is released first
        // while the master stays locked, and the second undo releases the master. The controls
        // must follow the store each time, although no button was pressed.
        QVERIFY(rig.store.undoLastChange());
        QVERIFY(!rig.store.project().workspaceState.outputDeviceLocked);
        QVERIFY(rig.store.project().workspaceState.masterLocked);
        QVERIFY(panel.devicePicker().isEnabled());
        QVERIFY(panel.masterFader().lockButton().isLocked());
        QVERIFY(rig.store.undoLastChange());
        QVERIFY(!panel.masterFader().isLocked());
        QVERIFY(panel.masterFader().entryField().isEnabled());

        // Another project brings its own locks.
        CueProject project = rig.store.project();
        // The lock is written into the project and saved, not switched on the panel, so the panel
        // can learn of it only from the store. The new project then starts unlocked, and opening
        // the saved one brings the lock back.
        project.workspaceState.masterLocked = true;
        rig.store.correctProject([&](CueProject& replaced) { replaced = project; });
        QVERIFY(rig.store.save());
        QVERIFY(rig.store.createNewProject(rig.path(QStringLiteral("Other.qvp"))));
        QVERIFY(!panel.masterFader().isLocked());
        QVERIFY(rig.store.openProject(rig.path(QStringLiteral("Show.qvp"))));
        QVERIFY(panel.masterFader().isLocked());
    }

    // The master's lock holds whatever sets the level: the fader's model and the remote commands
    // are refused alike while it is on, and all of them set the level again once it is off.
    void lockedMasterRefusesEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("fader") << QStringLiteral("fader");
        QTest::newRow("OSC level") << QStringLiteral("osc");
        QTest::newRow("MIDI step") << QStringLiteral("midi");
    }
    void lockedMasterRefusesEveryPath()
    {
        QFETCH(QString, path);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        OutputPanel panel(rig.services);
        OutputPanelModel& model = panel.model();
        // −20 dB, as each path asks for it.
        const auto setMinus20 = [&] {
            // The model call gives no result to pass on, so true here means only that the level
            // was asked for.
            if (path == QStringLiteral("fader")) {
                model.setMasterGainDBFS(-20);
                return true;
            }
            // OSC sets an absolute level, while MIDI changes the current one by the given value.
            // The same -20 leads both to -20 dB only because the master starts at 0 dB.
            PlaybackCommand command = PlaybackCommand::of(
                path == QStringLiteral("osc") ? PlaybackCommand::Kind::setMasterLevel
                                              : PlaybackCommand::Kind::changeMasterLevel,
                path == QStringLiteral("osc") ? PlaybackCommandSource::osc : PlaybackCommandSource::midi);
            command.value = -20.0;
            return rig.commandCore.submit(command) == PlaybackCommandOutcome::performed;
        };

        model.setMasterLocked(true);
        QVERIFY(rig.session.masterLevel().isLocked());
        // Locking is itself a change to the project. Saving now and reading canUndo afterwards
        // means that an unsaved change or a new undo step found below can come only from the
        // refused attempt.
        QVERIFY(rig.store.save());
        const bool couldUndo = rig.store.canUndo();
        // Only the commands report a refusal; for the fader the unchanged project and panel are
        // the evidence.
        if (path != QStringLiteral("fader"))
            QVERIFY(!setMinus20());
        else
            setMinus20();
        QCOMPARE(rig.store.project().masterVolume, 1.0);
        QCOMPARE(panel.masterFader().value(), 0.0);
        QVERIFY(!rig.store.hasUnsavedChanges());
        QCOMPARE(rig.store.canUndo(), couldUndo);

        model.setMasterLocked(false);
        // The same request succeeds once the lock is off, which shows that the lock was the reason
        // for the refusal. -20 dB is a gain of 10^-1 = 0.1.
        QVERIFY(setMinus20());
        QVERIFY(std::abs(rig.store.project().masterVolume - 0.1) < 1e-12);
        QVERIFY(std::abs(panel.masterFader().value() + 20.0) < 1e-9);
    }

    // The meters show the post-master signal unless "Pre" is chosen; the choice applies to both
    // channels and outlives the panel. The tone peaks at 0.25 (−12.04 dBFS).
    void metersShowThePreOrPostSignal()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        // A gain of 0.5 is -6.02 dB, so the tone reads -12.04 before the master and -12.04 - 6.02
        // = -18.06 after it, shown as -12.0 and -18.1.
        setMasterVolume(rig.store, 0.5);
        {
            // The inner scope destroys this panel before the next one is built, so the choice can
            // survive only through the settings.
            OutputPanel panel(rig.services);
            QVERIFY(panel.postButton().isSelected());
            rig.playSelectedCue();
            rig.playbackScheduler.advance(0.3);
            QCOMPARE(panel.meters().channel(0).text, QStringLiteral("-18.1 dBFS"));
            QCOMPARE(panel.meters().channel(1).text, QStringLiteral("-18.1 dBFS"));
            panel.preButton().click();
            QVERIFY(panel.preButton().isSelected());
            QVERIFY(!panel.postButton().isSelected());
            // No playback time passes after the click: the meters must switch to the other
            // signal's level at once.
            QCOMPARE(panel.meters().channel(0).text, QStringLiteral("-12.0 dBFS"));
            QCOMPARE(panel.meters().channel(1).text, QStringLiteral("-12.0 dBFS"));
        }
        QCOMPARE(rig.settings.value(OutputPanelModel::peakMeterPositionKey).toString(), QStringLiteral("pre"));
        OutputPanel again(rig.services);
        QVERIFY(again.preButton().isSelected());
        QCOMPARE(again.meters().channel(0).text, QStringLiteral("-12.0 dBFS"));

        // A stored value that is neither choice must fall back to the post-master signal.
        rig.settings.setValue(OutputPanelModel::peakMeterPositionKey, QStringLiteral("sideways"));
        OutputPanel unknown(rig.services);
        QVERIFY(unknown.postButton().isSelected());
        QCOMPARE(unknown.meters().channel(0).text, QStringLiteral("-18.1 dBFS"));
        QCOMPARE(unknown.preButton().toolTip(), QStringLiteral("Master適用直前の音量"));
        QCOMPARE(unknown.postButton().toolTip(), QStringLiteral("Master適用直後の音量"));
    }

    // While shown the panel reads the machine's device list again every 2 seconds (and once as it
    // appears); hidden, it reads nothing.
    void refreshesDevicesWhileShown()
    {
        ApplicationRig rig;
        OutputPanel panel(rig.services);
        // Counted after construction, so listings made while building the rig or the panel do not
        // matter.
        const int atStart = rig.devices.listings;
        rig.windowScheduler.advance(3 * OutputPanel::deviceRefreshInterval);
        QCOMPARE(rig.devices.listings, atStart);

        panel.show();
        QCOMPARE(rig.devices.listings, atStart + 1);
        // Half an interval brings no listing and the second half brings one, so the period is
        // counted from the moment the panel is shown.
        rig.windowScheduler.advance(OutputPanel::deviceRefreshInterval / 2);
        QCOMPARE(rig.devices.listings, atStart + 1);
        rig.windowScheduler.advance(OutputPanel::deviceRefreshInterval / 2);
        QCOMPARE(rig.devices.listings, atStart + 2);
        rig.windowScheduler.advance(2 * OutputPanel::deviceRefreshInterval);
        QCOMPARE(rig.devices.listings, atStart + 4);

        panel.hide();
        // Hiding must stop the refresh: three more intervals leave the count at the four listings
        // made while shown.
        rig.windowScheduler.advance(3 * OutputPanel::deviceRefreshInterval);
        QCOMPARE(rig.devices.listings, atStart + 4);
    }

    // A focus passing through the master field commits nothing: the rounded figure it shows
    // would move the master volume.
    void untouchedMasterFieldCommitsNothing()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        // Chosen because rounding shows: 0.5 is -6.0206 dB, displayed as -6.0, and committing -6.0
        // would store about 0.5012.
        setMasterVolume(rig.store, 0.5);
        QVERIFY(rig.store.save());
        OutputPanel panel(rig.services);
        panel.resize(300, int(OutputPanel::designHeight));
        panel.show();
        // The window must be active, not just exposed, or the field could not take the focus
        // checked below.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        DecibelEntryField& field = panel.masterFader().entryField();
        field.setFocus();
        QVERIFY(field.hasFocus());
        field.clearFocus();
        // Sent straight to the field although it no longer has the focus; even Return commits
        // nothing while the text is untouched.
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(rig.store.project().masterVolume, 0.5);
        QVERIFY(!rig.store.hasUnsavedChanges());
        QCOMPARE(panel.masterFader().editedValue(), QStringLiteral("-6.0"));
    }

    // The audio state line appears over free room when the output has a fault and goes when it
    // is over: no control moves or is covered, and the focus stays where the operator put it.
    void audioStateLineComesAndGoesWithoutMovingAnything()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        OutputPanel panel(rig.services);
        panel.resize(300, int(OutputPanel::designHeight));
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        AudioStateLine& line = panel.audioStateLine();
        QVERIFY(!line.isVisible());
        const QList<QWidget*> controls{&panel.devicePicker(),  &panel.reloadButton(), &panel.outputDeviceLock(),
                                       &panel.masterFader(),   &panel.preButton(),    &panel.postButton(),
                                       &panel.meters()};
        // The positions are taken before the fault, as the reference for the comparison while the
        // line is visible.
        QList<QRect> placed;
        for (QWidget* control : controls)
            placed.append(control->geometry());
        DecibelEntryField& field = panel.masterFader().entryField();
        field.setFocus();
        QVERIFY(field.hasFocus());

        // The fault is set directly on the player's output state, so no sound server has to fail
        // for the line to appear.
        AudioOutputState& state = rig.player.outputState();
        state.setServerLost(true);
        QVERIFY(line.isVisible());
        QCOMPARE(line.shownText(), state.text());
        QVERIFY(line.showsSerious());
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QCOMPARE(controls[i]->geometry(), placed[i]);
            // Unmoved controls could still lie under the line, so overlap is checked separately;
            // the class name tells which control failed.
            QVERIFY2(!controls[i]->geometry().intersects(line.geometry()), controls[i]->metaObject()->className());
        }
        QVERIFY(field.hasFocus());
        // Typing must still reach the field and change the level while the fault is shown.
        typeAndSubmit(field, QStringLiteral("-3"));
        QCOMPARE(panel.masterFader().editedValue(), QStringLiteral("-3.0"));

        state.setServerLost(false);
        QVERIFY(!line.isVisible());
        QVERIFY(line.shownText().isEmpty());
    }
};

// The tests use widgets, so the main function made here has to create a QApplication. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(OutputPanelTest)
#include "tst_output_panel.moc"
