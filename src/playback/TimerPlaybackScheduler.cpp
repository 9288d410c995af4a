/*
 * Runs delayed and repeating callbacks on Qt timers, each kept in m_timers under its task id. Both
 * schedule calls end in start, and cancel also clears away a one-shot that fires.
 */
#include "TimerPlaybackScheduler.h"

#include "MonotonicClock.h"

#include <QTimer>

#include <chrono>
#include <cmath>

namespace quorvel {

TimerPlaybackScheduler::TimerPlaybackScheduler(QObject* parent)
    : QObject(parent)
{
}

TimerPlaybackScheduler::~TimerPlaybackScheduler() = default;  // the timers are children

double TimerPlaybackScheduler::now() const
{
    return std::chrono::duration<double>(MonotonicClock::system().now()).count();
}

PlaybackScheduler::TaskId TimerPlaybackScheduler::schedule(double delaySeconds, std::function<void()> callback)
{
    return start(delaySeconds, false, std::move(callback));
}

PlaybackScheduler::TaskId TimerPlaybackScheduler::scheduleRepeating(double intervalSeconds,
                                                                    std::function<void()> callback)
{
    return start(intervalSeconds, true, std::move(callback));
}

void TimerPlaybackScheduler::cancel(TaskId task)
{
    // An id no longer in the map, such as that of a one-shot that has fired, is ignored.
    const auto found = m_timers.find(task);
    if (found == m_timers.end())
        return;
    found->second->stop();
    found->second->deleteLater();  // it may be the timer whose callback is running now
    m_timers.erase(found);
}

PlaybackScheduler::TaskId TimerPlaybackScheduler::start(double seconds, bool repeating,
                                                        std::function<void()> callback)
{
    const TaskId task = ++m_lastTask;
    auto* timer = new QTimer(this);
    // Precise one-shots so that trim ends and fades complete on time; the repeating position
    // timer tolerates a few milliseconds.
    timer->setTimerType(repeating ? Qt::CoarseTimer : Qt::PreciseTimer);
    timer->setSingleShot(!repeating);
    // Negative, NaN and infinite values all become 0, so an infinite delay fires at the next
    // chance rather than never. 0.0126 s gives 12.6, rounded to 13 ms.
    const double milliseconds = std::isfinite(seconds) ? std::max(seconds, 0.0) * 1000.0 : 0.0;
    timer->setInterval(std::chrono::milliseconds(std::llround(milliseconds)));
    connect(timer, &QTimer::timeout, this, [this, task, repeating, callback = std::move(callback)] {
        if (!m_timers.contains(task))
            return;
        if (repeating) {
            callback();
            return;
        }
        // Taken out first, so the callback can cancel its own id without effect or schedule again.
        // The timer owns this lambda and the callback in it, and its deferred deletion keeps both
        // alive during the call.
        cancel(task);
        callback();
    });
    m_timers.emplace(task, timer);
    timer->start();
    return task;
}

} // namespace quorvel
