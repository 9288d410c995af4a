// The application's scheduler on the real event loop: order of one-shots, cancelling (also from
// inside a callback), and a repeating task until it is cancelled. No timing is asserted beyond
// order and a clock that does not run slow.
#include "TimerPlaybackScheduler.h"

#include <QtTest>

#include <vector>

using namespace quorvel;

class TimerPlaybackSchedulerTest : public QObject {
    Q_OBJECT

private slots:
    void runsOneShotsInTimeOrderAndNeverCancelledOnes()
    {
        TimerPlaybackScheduler scheduler;
        const double startedAt = scheduler.now();
        std::vector<int> ran;
        scheduler.schedule(0.03, [&] { ran.push_back(3); });
        scheduler.schedule(0.0, [&] { ran.push_back(1); });
        const auto cancelled = scheduler.schedule(0.01, [&] { ran.push_back(99); });
        scheduler.schedule(0.02, [&] { ran.push_back(2); });
        scheduler.cancel(cancelled);
        scheduler.cancel(cancelled);  // twice is harmless
        QTRY_COMPARE(ran.size(), std::size_t(3));
        QCOMPARE(ran, (std::vector<int>{1, 2, 3}));
        QTest::qWait(50);
        QCOMPARE(ran.size(), std::size_t(3));
        // Its clock ran on with the tasks: at least the last delay and the wait have passed.
        QVERIFY(scheduler.now() - startedAt >= 0.03 + 0.05);
    }

    void repeatsUntilCancelledFromItsOwnCallback()
    {
        TimerPlaybackScheduler scheduler;
        int ticks = 0;
        PlaybackScheduler::TaskId task = PlaybackScheduler::noTask;
        task = scheduler.scheduleRepeating(0.005, [&] {
            if (++ticks == 3)
                scheduler.cancel(task);
        });
        QTRY_COMPARE(ticks, 3);
        QTest::qWait(50);
        QCOMPARE(ticks, 3);
    }
};

QTEST_GUILESS_MAIN(TimerPlaybackSchedulerTest)
#include "tst_timer_playback_scheduler.moc"
