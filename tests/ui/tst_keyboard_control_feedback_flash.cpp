/*
 * Plays timed key commands into a KeyboardControlFeedbackFlash on a hand-advanced scheduler, so no
 * real time passes, and compares the changes it signals with an expected list. The data function
 * supplies pairs of presses and changes. The test function advances the clock to each press,
 * records each signalled value with its time, then runs the clock on until the last flash has
 * ended.
 */
#include "KeyboardControlFeedbackFlash.h"

#include "ManualScheduler.h"

#include <QtTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

using Feedback = std::optional<KeyboardControlFeedback>;

// A key command `at` seconds after the first one.
struct Press {
    double at = 0;
    KeyboardShortcutActionID action = KeyboardShortcutActionID::togglePlayback;
    bool isPlaying = false;
};

// The flash taking `value`, `at` seconds after the first command.
struct Change {
    double at = 0;
    Feedback value;

    friend bool operator==(const Change& a, const Change& b)
    {
        // Times get a tolerance because they come from sums and differences of doubles, such as
        // 0.1 + 0.18; the value must match exactly.
        return std::abs(a.at - b.at) < 1e-9 && a.value == b.value;
    }
};

// Found by QCOMPARE through the argument's namespace to print a mismatch; QtTest frees the
// returned string, hence qstrdup.
char* toString(const Change& change)
{
    const QByteArray value = change.value ? QByteArray::number(int(*change.value)) : QByteArray("none");
    return qstrdup(QByteArray::number(change.at, 'f', 3) + " -> " + value);
}

} // namespace

Q_DECLARE_METATYPE(QList<Press>)
Q_DECLARE_METATYPE(QList<Change>)

class TestKeyboardControlFeedbackFlash : public QObject {
    Q_OBJECT

private slots:
    void flashes_data();
    void flashes();
};

void TestKeyboardControlFeedbackFlash::flashes_data()
{
    using Action = KeyboardShortcutActionID;
    using Lit = KeyboardControlFeedback;
    QTest::addColumn<QList<Press>>("presses");
    QTest::addColumn<QList<Change>>("changes");

    QTest::newRow("one command") << QList<Press>{{0, Action::stop}}
                                 << QList<Change>{{0, Lit::stop}, {0.18, std::nullopt}};
    QTest::newRow("toggle while stopped lights play")
        << QList<Press>{{0, Action::togglePlayback, false}} << QList<Change>{{0, Lit::play}, {0.18, std::nullopt}};
    QTest::newRow("toggle while playing lights pause")
        << QList<Press>{{0, Action::togglePlayback, true}} << QList<Change>{{0, Lit::pause}, {0.18, std::nullopt}};
    // The repeat at 0.1 neither signals again nor moves the end from 0.18 to 0.28.
    QTest::newRow("same command twice does not prolong")
        << QList<Press>{{0, Action::fadeStop}, {0.1, Action::fadeStop}}
        << QList<Change>{{0, Lit::fadeStop}, {0.18, std::nullopt}};
    // The end due at 0.18 for stop must not clear crossfade, which lasts until 0.1 + 0.18 = 0.28.
    QTest::newRow("another command keeps its own time")
        << QList<Press>{{0, Action::stop}, {0.1, Action::crossfade}}
        << QList<Change>{{0, Lit::stop}, {0.1, Lit::crossfade}, {0.28, std::nullopt}};
    QTest::newRow("toggle that started playback, then toggle again")
        << QList<Press>{{0, Action::togglePlayback, false}, {0.1, Action::togglePlayback, true}}
        << QList<Change>{{0, Lit::play}, {0.1, Lit::pause}, {0.28, std::nullopt}};
    QTest::newRow("commands after the flash ended")
        << QList<Press>{{0, Action::nextCueAndPlay}, {0.5, Action::nextCueAndPlay}}
        << QList<Change>{{0, Lit::nextCueAndPlay}, {0.18, std::nullopt}, {0.5, Lit::nextCueAndPlay},
                         {0.68, std::nullopt}};
}

void TestKeyboardControlFeedbackFlash::flashes()
{
    QFETCH(QList<Press>, presses);
    QFETCH(QList<Change>, changes);

    ManualScheduler scheduler;
    KeyboardControlFeedbackFlash flash(scheduler);
    const double start = scheduler.now();
    QList<Change> seen;
    connect(&flash, &KeyboardControlFeedbackFlash::keyboardControlFeedbackChanged, this,
            [&] { seen.append({scheduler.now() - start, flash.keyboardControlFeedback()}); });

    for (const Press& press : presses) {
        // advance takes a duration, not a point in time, so the presses of a row must be in
        // ascending order.
        scheduler.advance(start + press.at - scheduler.now());
        flash.flash(press.action, press.isPlaying);
    }
    // One second outlasts the 0.18 s flash, so the final change to none is recorded too.
    scheduler.advance(1);

    QCOMPARE(seen, changes);
    QCOMPARE(flash.keyboardControlFeedback(), Feedback());
}

QTEST_MAIN(TestKeyboardControlFeedbackFlash)
#include "tst_keyboard_control_feedback_flash.moc"
