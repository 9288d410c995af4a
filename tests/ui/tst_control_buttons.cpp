/*
 * Exercises the press logic, style calculations and painted widgets of the outlined control
 * buttons, the repeat button and the safety lock button, plus the icon font they draw from. Style
 * and tracker objects are checked as plain values through data tables, while the widgets are
 * driven with synthetic mouse events, accessibility actions and off-screen grabs. A signal spy
 * counts activations cumulatively within a test, so a later expected count includes the earlier
 * presses. The scale animation is stepped by a hand-driven animation driver, which must be
 * installed before the animation starts.
 */
#include "Appearance.h"
#include "ControlButtonLabelCanvas.h"
#include "ControlPressTracker.h"
#include "IconCatalogue.h"
#include "ImmediateOutlinedControlButton.h"
#include "ImmediateOutlinedControlButtonStyle.h"
#include "RepeatModeButton.h"
#include "RepeatModeButtonStyle.h"
#include "SafetyLockButton.h"
#include "SafetyLockButtonStyle.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <tuple>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// Builds the shared fixture: a red button with a bound key, used at 300 by 120 in the widget
// tests. It is returned by value, so a test can change its own copy, for instance to drop the
// shortcut, without affecting the others.
ImmediateOutlinedControlButton::Options stopButton()
{
    ImmediateOutlinedControlButton::Options options;
    options.title = QStringLiteral("停止");
    options.systemImage = QStringLiteral("stop.fill");
    options.color = QColor(0xE5, 0x39, 0x35);
    options.minHeight = 120;
    options.fontSize = 42;
    options.shortcut = QStringLiteral("Esc");
    options.emphasizesShortcut = true;
    return options;
}

// The animation clock under the test's control: animations advance only by step(), so an
// animation can be looked at part of the way through however busy the machine is.
class SteppedAnimationClock final : public QAnimationDriver {
public:
    // Installing replaces Qt's default driver for as long as this object lives, so declare it
    // before the widgets whose animations it is to drive; they are then destroyed first.
    SteppedAnimationClock() { install(); }
    ~SteppedAnimationClock() override { uninstall(); }

    qint64 elapsed() const override { return m_elapsed; }

    // Animations started since the last call begin on the next turn of the event loop.
    static void startPendingAnimations()
    {
        // The driver is not running until Qt's queued start has been delivered. Calling step() for
        // a fresh animation without this would return false.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Moves the clock on; false when no animation was running to move.
    bool step(int milliseconds)
    {
        if (!isRunning())
            return false;
        // The time has to be raised before advance(), because Qt reads elapsed() from inside that
        // call to work out how far the animations have moved.
        m_elapsed += milliseconds;
        advance();
        return true;
    }

protected:
    void start() override
    {
        // Each run of the driver counts from zero, so time stepped for an earlier animation does
        // not carry over into the next one.
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named like a test with _data appended
// supplies its rows. The columns are looked up by name and type, so the strings and types in
// addColumn and QFETCH must match.
class TestControlButtons : public QObject {
    Q_OBJECT

private slots:
    void labelShrinksToFitDownToFloor_data()
    {
        QTest::addColumn<double>("measured");
        QTest::addColumn<double>("canvas");
        QTest::addColumn<double>("expected");
        QTest::newRow("fits") << 100.0 << 116.0 << 42.0;
        // The expected sizes take 16 off the canvas before comparing. Here 116 leaves 100 for a
        // line measuring 150, so 42 * 100 / 150 = 28; in the row above, a line of 100 just fits
        // and keeps 42.
        QTest::newRow("shrinks in proportion") << 150.0 << 116.0 << 28.0;
        // Plain proportion would give 42 * 100 / 1000 = 4.2, so the floor of 42 * 0.55 = 23.1
        // takes over.
        QTest::newRow("stops at 55 %") << 1000.0 << 116.0 << 42.0 * 0.55;
        // A canvas of 4 is narrower than the 16 taken off, so the room left is negative. The
        // result must still be the floor, not a zero or negative font size.
        QTest::newRow("no room at all") << 10.0 << 4.0 << 42.0 * 0.55;
    }
    void labelShrinksToFitDownToFloor()
    {
        QFETCH(double, measured);
        QFETCH(double, canvas);
        QFETCH(double, expected);
        QCOMPARE(ControlButtonLabelCanvas::fittedFontSize(42, measured, canvas), expected);
    }

    // The real line of the widest play button, measured in the real font, in a narrow canvas.
    void realLabelNeverDropsBelowFloor()
    {
        const ControlButtonLabelCanvas canvas(QStringLiteral("一時停止"), QStringLiteral("pause.fill"), 42);
        const double natural = canvas.lineWidth(42);
        // Guards the checks below: with a line wider than 210, the canvas of 60 further down is
        // certain to need the floor.
        QVERIFY(natural > 42 * 5);
        // The line's natural width plus the 16 of margin is the narrowest canvas that keeps the
        // full size. At 80 % of that width the label must already shrink.
        QCOMPARE(canvas.fontSizeFor(natural + 16), 42.0);
        QVERIFY(canvas.fontSizeFor(natural * 0.8 + 16) < 42.0);
        // 60 leaves 44 for a line of more than 210, a ratio below 0.21 and so well under the
        // minimum factor.
        QCOMPARE(canvas.fontSizeFor(60), 42 * ControlButtonLabelCanvas::minimumScaleFactor);
    }

    void pressTracking_data()
    {
        QTest::addColumn<bool>("firesOnPress");
        QTest::addColumn<bool>("pressInside");
        QTest::addColumn<bool>("moveInside");
        QTest::addColumn<bool>("releaseInside");
        QTest::addColumn<int>("firedAtPress");
        QTest::addColumn<bool>("pressedAfterMove");
        QTest::addColumn<int>("firedAtRelease");
        QTest::newRow("transport: release inside acts") << false << true << true << true << 0 << true << 1;
        QTest::newRow("transport: release outside cancels") << false << true << false << false << 0 << false << 0;
        // Leaving the button clears the pressed look but does not end the press: a release back
        // inside still fires.
        QTest::newRow("transport: back inside acts") << false << true << false << true << 0 << false << 1;
        // A press that began outside never arms the tracker, so moving in and releasing inside
        // neither shows as pressed nor fires.
        QTest::newRow("transport: press outside ignored") << false << false << true << true << 0 << false << 0;
        QTest::newRow("repeat: fires at press") << true << true << true << true << 1 << true << 0;
        // With the press trigger, the action has already happened, so dragging away changes
        // nothing: the button stays pressed until release, and the release does not fire again.
        QTest::newRow("repeat: dragged away stays pressed") << true << true << false << false << 1 << true << 0;
    }
    void pressTracking()
    {
        QFETCH(bool, firesOnPress);
        QFETCH(bool, pressInside);
        QFETCH(bool, moveInside);
        QFETCH(bool, releaseInside);
        QFETCH(int, firedAtPress);
        QFETCH(bool, pressedAfterMove);
        QFETCH(int, firedAtRelease);
        ControlPressTracker tracker(firesOnPress ? ControlPressTracker::Trigger::onPress
                                                 : ControlPressTracker::Trigger::onReleaseInside);
        // press() and release() report whether the action fires at that moment; the cast turns
        // this into the 0 or 1 of the table. Right after the press, the pressed state depends only
        // on where it landed, whichever trigger is used.
        QCOMPARE(int(tracker.press(pressInside)), firedAtPress);
        QCOMPARE(tracker.isPressed(), pressInside);
        tracker.move(moveInside);
        QCOMPARE(tracker.isPressed(), pressedAfterMove);
        QCOMPARE(int(tracker.release(releaseInside)), firedAtRelease);
        // Release ends the press in every row, wherever the pointer is, so nothing stays held for
        // the next one.
        QVERIFY(!tracker.isPressed());
    }

    void outlinedStyle_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("neutral");
        QTest::addColumn<bool>("pointer");
        QTest::addColumn<bool>("external");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<double>("width");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("scale");
        const QColor red(0xE5, 0x39, 0x35);
        QTest::newRow("light idle") << false << false << false << false << true << red << 3.0 << QColor(Qt::white) << 1.0;
        // Pointer and external presses are separate inputs with the same effect: the outline grows
        // from 3 to 5 and the scale drops to 0.97. The next row gets there through the external
        // flag alone.
        QTest::newRow("light pointer") << false << false << true << false << true << red << 5.0 << QColor(0, 0, 0, 26) << 0.97;
        QTest::newRow("dark keyboard") << true << false << false << true << true << red << 5.0
                                       << QColor(255, 255, 255, 69) << 0.97;
        // Neutral buttons ignore the red passed to the style and take a translucent outline of
        // width 1, white in dark mode and black in light mode.
        QTest::newRow("dark neutral idle") << true << true << false << false << true << QColor(255, 255, 255, 97) << 1.0
                                           << QColor(255, 255, 255, 38) << 1.0;
        // Disabled wins over an external press: fill, width and scale are all those of the idle
        // state.
        QTest::newRow("light neutral lit but disabled")
            << false << true << false << true << false << QColor(0, 0, 0, 71) << 1.0 << QColor(Qt::white) << 1.0;
    }
    void outlinedStyle()
    {
        QFETCH(bool, dark);
        QFETCH(bool, neutral);
        QFETCH(bool, pointer);
        QFETCH(bool, external);
        QFETCH(bool, enabled);
        QFETCH(QColor, outline);
        QFETCH(double, width);
        QFETCH(QColor, fill);
        QFETCH(double, scale);
        const ImmediateOutlinedControlButtonStyle style(QColor(0xE5, 0x39, 0x35), neutral,
                                                        Appearance(dark ? Appearance::Scheme::dark : Appearance::Scheme::light));
        // Aggregate initialisation goes by position: pointer, external, enabled. Reordering the
        // members of State would silently swap these flags, since all three are bool.
        const ImmediateOutlinedControlButtonStyle::State state{pointer, external, enabled};
        QCOMPARE(style.outlineColour(), outline);
        QCOMPARE(style.outlineWidth(state), width);
        QCOMPARE(style.fillColour(state), fill);
        QCOMPARE(ImmediateOutlinedControlButtonStyle::scale(state), scale);
    }

    void transportButtonActsOnReleaseInsideOnly()
    {
        ImmediateOutlinedControlButton button(stopButton());
        button.resize(300, 120);
        button.show();
        QSignalSpy triggered(&button, &PressableControl::triggered);

        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(150, 60));
        QVERIFY(button.looksPressed());
        QCOMPARE(triggered.size(), 0);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(150, 60));
        QCOMPARE(triggered.size(), 1);
        QVERIFY(!button.looksPressed());

        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(150, 60));
        // x = 400 lies beyond the 300 wide button. The pressed look must go at once during the
        // drag, and the release out there must leave the count at 1.
        QTest::mouseMove(&button, QPoint(400, 60));
        QVERIFY(!button.looksPressed());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(400, 60));
        QCOMPARE(triggered.size(), 1);

        // The rounded corner is not part of the button.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(triggered.size(), 1);

        // Disabled: no reaction to the pointer or to assistive technology.
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(150, 60));
        // The accessibility action does not pass through mouse events, so the disabled state has
        // to be honoured on this path separately. Once the button is enabled again, the same
        // action raises the count to 2.
        QAccessible::queryAccessibleInterface(&button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCOMPARE(triggered.size(), 1);
        button.setEnabled(true);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&button);
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("停止"));
        element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(triggered.size(), 2);
    }

    // The pressed scale eases out over 0.06 s and comes back when the flash ends: on the
    // animation clock it is part of the way there halfway through and arrives at the end.
    void pressedScaleAnimates()
    {
        SteppedAnimationClock clock;
        ImmediateOutlinedControlButton button(stopButton());
        button.resize(300, 120);
        button.show();
        // For 0.06 s this is 60 / 2 = 30 ms. Rounding to nearest means two steps never fall short
        // of a whole number of milliseconds, so the second step reaches the end.
        const int halfway = int(std::lround(PressableControl::scaleAnimationDuration * 1000 / 2));
        // The second pass starts from the scale at which the first one ended, so the order of the
        // two entries matters.
        for (const auto& [pressed, from, to] : {std::tuple(true, 1.0, 0.97), std::tuple(false, 0.97, 1.0)}) {
            button.setExternallyPressed(pressed);
            QCOMPARE(button.looksPressed(), pressed);
            // The logical state flips immediately, but the drawn scale must not jump: it keeps its
            // old value until the clock moves.
            QCOMPARE(button.displayedScale(), from);
            clock.startPendingAnimations();
            QVERIFY(clock.step(halfway));
            // Going from 1.0 to 0.97, the distance is 0.03, so at this point the scale must be
            // below 0.985 yet still more than 0.0001 away from 0.97.
            const double partWay = button.displayedScale();
            // Eased out: more than half of the way after half of the time, not yet there.
            QVERIFY2(std::abs(partWay - from) > std::abs(to - from) / 2 && std::abs(to - partWay) > 1e-4,
                     qPrintable(QString::number(partWay)));
            QVERIFY(clock.step(halfway));
            QCOMPARE(button.displayedScale(), to);
        }
    }

    // A badge is drawn only for a bound key: the corner where it sits differs from the button without one.
    void badgeOnlyWithShortcut()
    {
        ImmediateOutlinedControlButton with(stopButton());
        ImmediateOutlinedControlButton::Options options = stopButton();
        options.shortcut.reset();
        ImmediateOutlinedControlButton without(options);
        for (auto* button : {&with, &without})
            button->resize(300, 120);
        // Covers the lower right part of the 300 by 120 button. Comparing only this area keeps the
        // check to the place where the badge is painted.
        const QRect corner(200, 90, 90, 25);
        const QImage withImage = with.grab().toImage().copy(corner);
        const QImage withoutImage = without.grab().toImage().copy(corner);
        QVERIFY(withImage != withoutImage);
        // A control for the comparison above: two separately built buttons without a key must
        // paint identical pixels here, which shows that the difference came from the shortcut and
        // not from variation between renderings.
        ImmediateOutlinedControlButton::Options unbound = stopButton();
        unbound.shortcut.reset();
        ImmediateOutlinedControlButton again(unbound);
        again.resize(300, 120);
        QCOMPARE(again.grab().toImage().copy(corner), withoutImage);
    }

    void repeatButtonFiresOncePerPress()
    {
        RepeatModeButton button(RepeatMode::one);
        button.resize(200, 54);
        button.show();
        QSignalSpy triggered(&button, &PressableControl::triggered);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(100, 27));
        // The signal arrives on the press itself, before any release. Moving within the button,
        // dragging out of it and releasing at x = 400 must then add nothing.
        QCOMPARE(triggered.size(), 1);
        QVERIFY(button.isPointerPressed());
        QTest::mouseMove(&button, QPoint(120, 30));
        QTest::mouseMove(&button, QPoint(400, 30));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(400, 30));
        QCOMPARE(triggered.size(), 1);
        QVERIFY(!button.isPointerPressed());
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(100, 27));
        QCOMPARE(triggered.size(), 2);
        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(100, 27));
        QCOMPARE(triggered.size(), 2);
    }

    void repeatStyle_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("outlineWidth");
        QTest::newRow("light idle") << false << false << false << true << QColor(235, 235, 235) << 1.0 << 1.0;
        // Pressing changes both the background, from 235 to 199, and the label opacity, from 1.0
        // to 0.72; the outline width depends on selection instead.
        QTest::newRow("light pressed") << false << false << true << true << QColor(199, 199, 199) << 0.72 << 1.0;
        QTest::newRow("dark idle") << true << false << false << true << QColor(43, 43, 43) << 1.0 << 1.0;
        QTest::newRow("selected") << true << true << false << true << QColor(0x1E, 0x88, 0xE5) << 1.0 << 2.0;
        // Disabling only fades the label to 0.4; a selected button keeps its selected background
        // and its outline of 2, so the current mode stays visible.
        QTest::newRow("disabled") << false << true << false << false << QColor(0x1E, 0x88, 0xE5) << 0.4 << 2.0;
    }
    void repeatStyle()
    {
        QFETCH(bool, dark);
        QFETCH(bool, selected);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        QFETCH(QColor, background);
        QFETCH(double, opacity);
        QFETCH(double, outlineWidth);
        const RepeatModeButtonStyle style(Appearance(dark ? Appearance::Scheme::dark : Appearance::Scheme::light));
        // The members are set by position. The two in the middle are held at false, so these rows
        // do not cover their effect.
        const RepeatModeButtonStyle::State state{selected, pressed, false, false, enabled};
        QCOMPARE(style.background(state), background);
        QCOMPARE(RepeatModeButtonStyle::labelOpacity(state), opacity);
        QCOMPARE(RepeatModeButtonStyle::outlineWidth(state), outlineWidth);
        // White is reserved for the label of a selected button. The comparison works both ways, so
        // an unselected label must not be white even in dark mode.
        QCOMPARE(style.labelColour(state) == QColor(Qt::white), selected);
    }

    void safetyLockTogglesAndSaysWhatItWillDo()
    {
        SafetyLockButton lock(QStringLiteral("フェードタイム"));
        lock.resize(lock.sizeHint());
        lock.show();
        QSignalSpy changes(&lock, &SafetyLockButton::isLockedChanged);
        // The tooltip names the action a click will perform, not the current state: it offers to
        // lock while unlocked and to unlock while locked. The text is built around the title given
        // to the constructor.
        QCOMPARE(lock.toolTip(), QStringLiteral("フェードタイムをロック"));
        QTest::mouseClick(&lock, Qt::LeftButton, {}, lock.rect().center());
        QVERIFY(lock.isLocked());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(lock.toolTip(), QStringLiteral("フェードタイムのロックを解除"));
        QCOMPARE(SafetyLockButtonStyle::iconName(true), QStringLiteral("lock.fill"));
        QCOMPARE(SafetyLockButtonStyle::tint(true, Appearance(Appearance::Scheme::light)), QColor(0xE5, 0x39, 0x35));
        QCOMPARE(SafetyLockButtonStyle::iconName(false), QStringLiteral("lock.open.fill"));
        // Setting the value it already has must not emit a change, so the count stays at 1.
        lock.setLocked(true);
        QCOMPARE(changes.size(), 1);
        QTest::mouseClick(&lock, Qt::LeftButton, {}, lock.rect().center());
        QVERIFY(!lock.isLocked());
    }

    // Every icon the windows name is a glyph the installed font really has.
    void everyIconHasGlyph()
    {
        const QStringList names{
            "backward.end.fill", "checkmark.circle.fill", "cursorarrow.click", "folder", "forward.end.fill",
            "list.bullet", "lock.fill", "lock.open.fill", "minus.magnifyingglass", "pause.circle.fill",
            "pause.fill", "play.circle.fill", "play.fill", "plus", "plus.magnifyingglass", "plus.square",
            "repeat", "repeat.1", "shuffle", "sidebar.left", "sidebar.right", "speaker.slash.fill",
            "speaker.wave.2.fill", "stop.circle.fill", "stop.fill", "trash", "waveform",
            "waveform.badge.scissors", "waveform.slash", "xmark"};
        const QString family = IconCatalogue::fontFamily();
        // With an empty family, QFont would settle on some other font, and the glyph checks below
        // would examine the wrong one.
        QVERIFY(!family.isEmpty());
        QFont font(family);
        font.setPixelSize(24);
        // A raw font answers for this one font's own character map, whereas ordinary text drawing
        // may borrow a missing glyph from a fallback font and hide the gap.
        const QRawFont raw = QRawFont::fromFont(font);
        for (const QString& name : names) {
            const std::optional<char32_t> glyph = IconCatalogue::codepoint(name);
            // The macro leaves the test on failure, so the optional is dereferenced on the next
            // line only when it holds a value. The icon name is passed along so that a failure
            // says which one is missing.
            QVERIFY2(glyph, qPrintable(name));
            QVERIFY2(raw.supportsCharacter(uint(*glyph)), qPrintable(name));
        }
        // An unknown name must give an empty result and not some substitute glyph, otherwise the
        // check in the loop could not detect a misspelt name.
        QVERIFY(!IconCatalogue::codepoint(QStringLiteral("no.such.icon")));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestControlButtons)
#include "tst_control_buttons.moc"
