// The transport panel against the real store and the offline player: what its buttons do, when
// they are enabled, the command flash, the fade-time editors and their locks, the repeat panel.
#include "ApplicationRig.h"
#include "FadePanel.h"
#include "FadeTimeEditor.h"
#include "FadeTimeText.h"
#include "ImmediateOutlinedControlButton.h"
#include "KeyboardControlFeedbackFlash.h"
#include "PlaybackCommandCore.h"
#include "RepeatModeButton.h"
#include "RepeatPanel.h"
#include "SafetyLockButton.h"
#include "SingleLineSlider.h"
#include "TransportPanel.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

using Lit = KeyboardControlFeedback;
using Kind = quorvel::FadeKind;

// A show with a given number of cues and a visible panel on top of it. Members are destroyed in
// reverse order, so the panel goes before the application objects it was given; keep `app`
// declared first.
struct PanelRig {
    ApplicationRig app;
    std::unique_ptr<TransportPanel> panel;

    // A failed createShow leaves `panel` null, because a check in here could not end the calling
    // test. Tests therefore verify `rig.panel` before they touch it.
    explicit PanelRig(int cueCount)
    {
        if (!app.createShow(QStringLiteral("Show.qvp"), cueCount))
            return;
        panel = std::make_unique<TransportPanel>(app.services, app.window.keyboardControlFeedback());
        panel->resize(900, int(panel->designHeight()));
        panel->show();
    }

    void click(Lit which)
    {
        ImmediateOutlinedControlButton& button = panel->button(which);
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        // Runs playback work due within the next 0.2 s without real waiting. The flash runs on
        // windowScheduler instead, so this call does not age a lit button.
        app.playbackScheduler.advance(0.2);
    }

    int selectedIndex() const
    {
        const QList<Cue>& cues = app.store.project().cues;
        for (int i = 0; i < cues.size(); ++i)
            if (cues.at(i).id == app.store.selectedCueID())
                return i;
        // No cue has the selected ID. -1 matches none of the indices the tests expect, so a lost
        // selection fails the comparison.
        return -1;
    }

    // Goes through the store rather than the panel. The index must be below the cue count, since
    // at() does not accept anything else.
    void select(int index) { app.store.setSelectedCueID(app.store.project().cues.at(index).id); }

    // Lit buttons, in the order of the feedback cases.
    QList<Lit> litButtons() const
    {
        QList<Lit> lit;
        // Walks the enumerators by number, which needs them to be contiguous from play to fadeStop
        // and button() to accept each one. A case added outside these two ends would not be seen
        // here.
        for (int i = int(Lit::play); i <= int(Lit::fadeStop); ++i)
            if (panel->button(Lit(i)).isExternallyPressed())
                lit.append(Lit(i));
        return lit;
    }
};

// Types text key by key, also characters that have no key of their own.
void type(QWidget& widget, const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() < 128) {
            QTest::keyClick(&widget, character.toLatin1());
        } else {
            // A line edit inserts the text carried by the event, not the key code, so an unknown
            // key with the character as its text is enough, for example for the minus sign U+2212.
            QTest::sendKeyEvent(QTest::Press, &widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
}

} // namespace

// Lets the enum be a test data column. The macro specialises a Qt template, so it has to stand at
// global scope and ahead of the addColumn call that uses the type.
Q_DECLARE_METATYPE(quorvel::PlaybackCommandSource)

class TransportPanelTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsAct_data()
    {
        // Buttons and statuses travel as int, which needs no metatype declaration. Both
        // isPlaying() and the status are listed because paused and stopped are alike in the first
        // and differ only in the second.
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<bool>("playingAfter");
        QTest::addColumn<int>("statusAfter");
        const int stopped = int(PlaybackStatus::stopped);
        const int playing = int(PlaybackStatus::playing);
        const int paused = int(PlaybackStatus::paused);
        QTest::newRow("play") << 0 << false << int(Lit::play) << 0 << true << playing;
        // The button is not a toggle: pressed during playback it leaves the cue playing. The
        // play/pause key is the one that switches.
        QTest::newRow("play does not pause") << 0 << true << int(Lit::play) << 0 << true << playing;
        QTest::newRow("pause") << 0 << true << int(Lit::pause) << 0 << false << paused;
        QTest::newRow("stop goes to the first cue") << 2 << true << int(Lit::stop) << 0 << false << stopped;
        // With three cues, index 2 wraps round to 0, and playback starts although nothing was
        // playing before.
        QTest::newRow("next after the last is the first") << 2 << false << int(Lit::nextCueAndPlay) << 0 << true << playing;
        QTest::newRow("next and stop loads paused") << 0 << true << int(Lit::nextCueAndStop) << 1 << false << paused;
        QTest::newRow("cue and stop rewinds paused") << 1 << true << int(Lit::cueAndStop) << 1 << false << paused;
        QTest::newRow("restart plays") << 1 << false << int(Lit::cueAndPlay) << 1 << true << playing;
    }
    void buttonsAct()
    {
        QFETCH(int, selected);
        QFETCH(bool, playingBefore);
        QFETCH(int, button);
        QFETCH(int, selectedAfter);
        QFETCH(bool, playingAfter);
        QFETCH(int, statusAfter);
        PanelRig rig(3);
        QVERIFY(rig.panel);
        // Selection comes first, since the next step plays whichever cue is selected.
        rig.select(selected);
        if (playingBefore)
            rig.app.playSelectedCue();
        rig.click(Lit(button));
        QCOMPARE(rig.selectedIndex(), selectedAfter);
        QCOMPARE(rig.app.player.isPlaying(), playingAfter);
        QCOMPARE(int(rig.app.player.playbackStatus()), statusAfter);
        // The player must hold the selected cue in every row, also after stop and after loading
        // paused; otherwise a later play could start a different cue from the one shown.
        QCOMPARE(rig.app.player.currentCueID(), rig.app.store.selectedCueID());
    }

    // "一時停止" needs something playing; "クロスフェード" needs a next cue to go to.
    void pauseAndCrossfadeEnablement_data()
    {
        QTest::addColumn<int>("cues");
        QTest::addColumn<bool>("crossfadeWhilePlaying");
        QTest::newRow("two cues") << 2 << true;
        QTest::newRow("one cue") << 1 << false;
    }
    void pauseAndCrossfadeEnablement()
    {
        QFETCH(int, cues);
        QFETCH(bool, crossfadeWhilePlaying);
        PanelRig rig(cues);
        QVERIFY(rig.panel);
        // The references are taken once and read again after each change, so the test relies on
        // the panel updating these buttons in place rather than replacing them.
        ImmediateOutlinedControlButton& pause = rig.panel->button(Lit::pause);
        ImmediateOutlinedControlButton& crossfade = rig.panel->button(Lit::crossfade);
        QVERIFY(!pause.isEnabled());
        QVERIFY(!crossfade.isEnabled());
        QSignalSpy pressed(&pause, &PressableControl::triggered);
        QTest::mouseClick(&pause, Qt::LeftButton, {}, pause.rect().center());
        // The click is delivered to the disabled button and must not reach `triggered`.
        QCOMPARE(pressed.size(), 0);

        rig.app.playSelectedCue();
        QVERIFY(pause.isEnabled());
        QCOMPARE(crossfade.isEnabled(), crossfadeWhilePlaying);

        // Paused does not count as playing, so both buttons go back to disabled, crossfade even
        // when a next cue exists.
        rig.click(Lit::pause);
        QVERIFY(!pause.isEnabled());
        QVERIFY(!crossfade.isEnabled());
    }

    // A key command lights its button for 0.18 s from its own press: a repeated press does not
    // prolong it, and another command lights its own button instead.
    void keyboardFlash()
    {
        PanelRig rig(2);
        QVERIFY(rig.panel);
        KeyboardControlFeedbackFlash& flash = rig.app.window.keyboardControlFeedback();
        // The flash is timed by this hand-driven clock, so the test can stop just before and just
        // after the limit without depending on machine speed.
        ManualScheduler& clock = rig.app.windowScheduler;
        QCOMPARE(rig.litButtons(), QList<Lit>());

        flash.flash(KeyboardShortcutActionID::stop, false);
        QCOMPARE(rig.litButtons(), QList<Lit>{Lit::stop});
        QVERIFY(rig.panel->button(Lit::stop).looksPressed());
        clock.advance(0.1);
        flash.flash(KeyboardShortcutActionID::stop, false);
        // 0.1 + 0.079 is 0.179 s after the first press, just inside 0.18. The next 0.002 makes
        // 0.181 and the light is out; had the second press restarted the time, it would last until
        // 0.28.
        clock.advance(0.079);
        QCOMPARE(rig.litButtons(), QList<Lit>{Lit::stop});
        clock.advance(0.002);
        QCOMPARE(rig.litButtons(), QList<Lit>());

        flash.flash(KeyboardShortcutActionID::stop, false);
        clock.advance(0.1);
        flash.flash(KeyboardShortcutActionID::fadePlay, false);
        QCOMPARE(rig.litButtons(), QList<Lit>{Lit::fadePlay});
        // 0.2 s after stop was flashed and 0.1 s after fadePlay. The end of stop's time at 0.18
        // has passed and must not put out the newer light, which lasts until 0.28.
        clock.advance(0.1);
        QCOMPARE(rig.litButtons(), QList<Lit>{Lit::fadePlay});
        clock.advance(0.1);
        QCOMPARE(rig.litButtons(), QList<Lit>());

        // The play/pause key lights the button of what it will do.
        flash.flash(KeyboardShortcutActionID::togglePlayback, true);
        // The second argument is true here, standing for playback under way, so the toggle lights
        // pause. In flashFollowsEverySource the same key lights play from a stopped player.
        QCOMPARE(rig.litButtons(), QList<Lit>{Lit::pause});
    }

    // Every source lights the button of its command through the command core; a command the
    // GO guard holds back lights it as ignored, not pressed, for the same moment.
    void flashFollowsEverySource_data()
    {
        QTest::addColumn<PlaybackCommandSource>("source");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("OSC") << PlaybackCommandSource::osc << false;
        QTest::newRow("MIDI") << PlaybackCommandSource::midi << false;
        QTest::newRow("pipe") << PlaybackCommandSource::pipe << false;
        QTest::newRow("OSC, too soon") << PlaybackCommandSource::osc << true;
        QTest::newRow("button, too soon") << PlaybackCommandSource::transportButton << true;
    }
    void flashFollowsEverySource()
    {
        QFETCH(PlaybackCommandSource, source);
        QFETCH(bool, guarded);
        PanelRig rig(2);
        QVERIFY(rig.panel);
        // Set before the first command, so that the guard is already in force when the go below
        // follows it. An interval of 0 lets the go through.
        rig.app.commandCore.goGuard().setMinimumInterval(guarded ? 1.0 : 0.0);
        rig.app.window.handleKeyboardShortcut(KeyboardShortcutActionID::togglePlayback);
        QCOMPARE(rig.litButtons(), QList<Lit>{Lit::play});
        // 0.2 s is longer than the 0.18 s flash, so the first light is gone, but shorter than the
        // guard's 1.0 s, so a guarded go still comes too soon.
        rig.app.windowScheduler.advance(0.2);
        QCOMPARE(rig.litButtons(), QList<Lit>());

        // GO while the first cue sounds stands for "次を再生".
        rig.app.commandCore.submit(PlaybackCommand::of(PlaybackCommand::Kind::go, source));
        ImmediateOutlinedControlButton& next = rig.panel->button(Lit::nextCueAndPlay);
        // The two looks exclude each other: an accepted go shows as pressed, a held-back one as
        // ignored.
        QCOMPARE(next.isExternallyPressed(), !guarded);
        QCOMPARE(next.showsIgnored(), guarded);
        QCOMPARE(rig.selectedIndex(), guarded ? 0 : 1);
        // Holds in both cases. A go that is held back leaves the first cue sounding and selected.
        QVERIFY(rig.app.player.isPlaying());
        rig.app.windowScheduler.advance(0.2);
        QVERIFY(!next.isExternallyPressed() && !next.showsIgnored());
    }

    void buttonsShowTheirKeys()
    {
        PanelRig rig(1);
        QVERIFY(rig.panel);
        const KeyboardShortcutPreferences& preferences = rig.app.shortcutPreferences;
        const CueProject& project = rig.app.store.project();
        // The expected text is asked from the preferences, so the test does not depend on which
        // keys are the defaults. Play and pause both show the toggle key, because one key serves
        // both.
        const QString toggle = preferences.definition(KeyboardShortcutActionID::togglePlayback, project).displayString();
        QCOMPARE(rig.panel->button(Lit::play).shortcut(), toggle);
        QCOMPARE(rig.panel->button(Lit::pause).shortcut(), toggle);
        QCOMPARE(rig.panel->button(Lit::fadeStop).shortcut(),
                 preferences.definition(KeyboardShortcutActionID::fadeStop, project).displayString());

        // A copy of the whole table is changed and handed back, which keeps the other bindings as
        // they were.
        KeyboardShortcutBindingTable bindings = preferences.globalBindings();
        bindings[KeyboardShortcutActions::rawValue(KeyboardShortcutActionID::stop)] =
            KeyboardShortcutDefinition(17, QStringLiteral("T"), {KeyboardShortcutDefinition::shift});
        rig.app.shortcutPreferences.setGlobalBindings(bindings);
        // The panel already exists when the binding changes, so the label has to follow the
        // preferences while it is shown.
        QCOMPARE(rig.panel->button(Lit::stop).shortcut(), QStringLiteral("⇧T"));
    }

    // Typing commits on Return: out-of-range values are clamped, text that is not a number
    // changes nothing; each commit is one undo step.
    void typingInFadeField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("above 20") << "25" << 20.0;
        QTest::newRow("typographic minus") << QStringLiteral("−3") << 0.0;
        QTest::newRow("hyphen minus") << "-3" << 0.0;
        // Written with the editor's own formatter, so the typed text has the form the field itself
        // shows.
        QTest::newRow("in range") << FadeTimeText::format(7.5) << 7.5;
        // 3 is also the starting value, and the test reads an expected 3.0 as "nothing was
        // committed".
        QTest::newRow("not a number") << "abc" << 3.0;
    }
    void typingInFadeField()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        PanelRig rig(1);
        QVERIFY(rig.panel);
        CueProject project = rig.app.store.project();
        project.crossfadeDuration = 3;
        rig.app.store.correctProject([&](CueProject& replaced) { replaced = project; });
        // Saving clears the unsaved mark, so hasUnsavedChanges() below reports only what the
        // typing did.
        QVERIFY(rig.app.store.save());
        QLineEdit& field = rig.panel->fadePanel().editor(Kind::crossfade).field();
        QCOMPARE(field.text(), FadeTimeText::format(3));

        field.setFocus();
        // The typed text replaces the selection. Without it, the characters would be added to the
        // formatted 3 already in the field.
        field.selectAll();
        type(field, typed);
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(rig.app.store.project().crossfadeDuration, stored);
        QCOMPARE(field.text(), FadeTimeText::format(stored));
        // Field and slider both show the stored, clamped value: typing 25 leaves 20 in the store
        // and in the two controls.
        QCOMPARE(rig.panel->fadePanel().editor(Kind::crossfade).slider().value(), stored);
        QCOMPARE(rig.app.store.hasUnsavedChanges(), stored != 3.0);
        if (stored != 3.0) {
            // A single undo has to bring back 3. If Return had committed in two steps, the first
            // undo would stop short of it.
            QVERIFY(rig.app.store.undoLastChange());
            QCOMPARE(rig.app.store.project().crossfadeDuration, 3.0);
            QCOMPARE(field.text(), FadeTimeText::format(3));
        }
    }

    // A stored time above the editor's range shows as 20 (the fade itself is capped by the
    // playback command the button runs) and is not rewritten until the operator edits it.
    void longStoredTimeShowsAs20()
    {
        PanelRig rig(1);
        QVERIFY(rig.panel);
        CueProject project = rig.app.store.project();
        project.fadeInDuration = 30;
        rig.app.store.correctProject([&](CueProject& replaced) { replaced = project; });
        // The panel was built before the correction, so the 20 it shows comes from following the
        // store, not from its first fill.
        FadeTimeEditor& editor = rig.panel->fadePanel().editor(Kind::fadeIn);
        QCOMPARE(editor.field().text(), FadeTimeText::format(20));
        QCOMPARE(editor.slider().value(), 20.0);
        rig.click(Lit::fadePlay);
        QVERIFY(rig.app.player.isPlaying());
        QCOMPARE(rig.app.store.project().fadeInDuration, 30.0);
    }

    // A focus passing through a fade field commits nothing: a stored time finer than the tenths
    // shown stays as it is.
    void untouchedFadeFieldCommitsNothing()
    {
        PanelRig rig(1);
        QVERIFY(rig.panel);
        // 2.25 cannot be shown in tenths, so committing the displayed text would store a different
        // number and reveal an unwanted write.
        rig.app.store.correctProject([](CueProject& project) { project.fadeOutDuration = 2.25; });
        QVERIFY(rig.app.store.save());
        QLineEdit& field = rig.panel->fadePanel().editor(Kind::fadeOut).field();
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_Return);
        // Losing focus is tried as well as Return, since an editor may commit at either moment.
        field.clearFocus();
        QCOMPARE(rig.app.store.project().fadeOutDuration, 2.25);
        QVERIFY(!rig.app.store.hasUnsavedChanges());
    }

    // One slider drag is one undo step.
    void sliderDragIsOneUndoStep()
    {
        PanelRig rig(1);
        QVERIFY(rig.panel);
        // Read rather than assumed, so the test holds for whichever default a new show has.
        const double before = rig.app.store.project().fadeOutDuration;
        SingleLineSlider& slider = rig.panel->fadePanel().editor(Kind::fadeOut).slider();
        const int y = slider.height() / 2;
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.width() / 4, y));
        QTest::mouseMove(&slider, QPoint(slider.width() / 2, y));
        // The last pixel column lies past the end of the thumb's travel, so the value is held at
        // the upper end, 20.
        QTest::mouseMove(&slider, QPoint(slider.width() - 1, y));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, y));
        QCOMPARE(rig.app.store.project().fadeOutDuration, 20.0);
        // Press and moves pass through three positions. With one undo step per edit, this would
        // return to the middle position instead of the value before the drag.
        QVERIFY(rig.app.store.undoLastChange());
        // One undo goes all the way back: the drag's edits were one step.
        QCOMPARE(rig.app.store.project().fadeOutDuration, before);
    }

    void lockedEditorRefusesInputWhileFadeButtonWorks()
    {
        PanelRig rig(1);
        QVERIFY(rig.panel);
        FadeTimeEditor& editor = rig.panel->fadePanel().editor(Kind::fadeIn);
        QSignalSpy lockChanges(rig.panel.get(), &TransportPanel::fadeInLockedChanged);
        SafetyLockButton& lock = editor.lockButton();
        QTest::mouseClick(&lock, Qt::LeftButton, {}, lock.rect().center());
        QVERIFY(rig.panel->fadeInLocked());
        QCOMPARE(lockChanges.size(), 1);
        // The tooltip names what a click would do next, so a locked editor offers to unlock.
        QCOMPARE(lock.toolTip(), QStringLiteral("フェードタイムのロックを解除"));
        // The locks are separate: locking the fade-in time leaves the crossfade time editable.
        QVERIFY(!rig.panel->crossfadeLocked());

        const double before = rig.app.store.project().fadeInDuration;
        SingleLineSlider& slider = editor.slider();
        // Near the right end, where an accepted click would set a value close to 20 and change the
        // store.
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 2, slider.height() / 2));
        QVERIFY(!editor.field().isEnabled());
        // The keys are sent straight to the field. Qt drops key events for a disabled widget, so
        // neither the digit nor the Return takes effect.
        QTest::keyClicks(&editor.field(), QStringLiteral("9"));
        QTest::keyClick(&editor.field(), Qt::Key_Return);
        QCOMPARE(rig.app.store.project().fadeInDuration, before);
        QVERIFY(!rig.app.store.hasUnsavedChanges());

        // The lock covers editing the time only; the fade itself can still be started.
        rig.click(Lit::fadePlay);
        QVERIFY(rig.app.player.isPlaying());

        // The owner's state comes back in without echoing as an operator toggle.
        rig.panel->setFadeInLocked(false);
        // The change signal also fires for a change made through the setter, taking the count from
        // 1 to 2. Setting the same state again is silent, which keeps an owner that stores the
        // state and passes it back from looping.
        QCOMPARE(lockChanges.size(), 2);
        QVERIFY(editor.slider().isEnabled());
        rig.panel->setFadeInLocked(false);
        QCOMPARE(lockChanges.size(), 2);
    }

    void repeatButtonsSetModeOnPressUnlessLocked()
    {
        PanelRig rig(1);
        QVERIFY(rig.panel);
        RepeatPanel& repeat = rig.panel->repeatPanel();
        RepeatModeButton& one = repeat.button(RepeatMode::one);
        QVERIFY(repeat.button(RepeatMode::off).isSelected());
        QTest::mousePress(&one, Qt::LeftButton, {}, one.rect().center());
        // Checked between press and release: the mode changes on the press already.
        QCOMPARE(rig.app.player.repeatMode(), RepeatMode::one);
        QVERIFY(one.isSelected());
        // Ends the first gesture before the next button is clicked, so the two do not overlap.
        QTest::mouseRelease(&one, Qt::LeftButton, {}, one.rect().center());

        rig.panel->setRepeatLocked(true);
        RepeatModeButton& all = repeat.button(RepeatMode::all);
        QTest::mouseClick(&all, Qt::LeftButton, {}, all.rect().center());
        // The mode is still the one chosen before locking, so the click on `all` had no effect.
        QCOMPARE(rig.app.player.repeatMode(), RepeatMode::one);
        QCOMPARE(repeat.lockButton().toolTip(), QStringLiteral("リピートのロックを解除"));
    }
};

// Each test function builds its own PanelRig, so none relies on the show or player left behind by
// another.
QTEST_MAIN(TransportPanelTest)
#include "tst_transport_panel.moc"
