/*
 * Builds a wait with a time limit out of one-shot tasks: each wake-up either sleeps again or acts.
 */
#include "PlaybackScheduler.h"

#include <algorithm>

namespace quorvel {

void PlaybackScheduler::scheduleWhenDone(TaskId& task, double delay, double limit, std::function<double()> remaining,
                                         std::function<void()> act)
{
    // A delay of 2 with a limit of 0.5 gives up 2.5 seconds from now.
    const double due = now() + std::max(delay, 0.0);
    sleepThenCheck(task, delay, due + limit, std::move(remaining), std::move(act));
}

void PlaybackScheduler::sleepThenCheck(TaskId& task, double delay, double giveUpAt, std::function<double()> remaining,
                                       std::function<void()> act)
{
    task = schedule(delay, [this, &task, giveUpAt, remaining = std::move(remaining), act = std::move(act)] {
        // Cleared before `act`, which may then store a new task here.
        task = noTask;
        const double more = remaining();
        if (more > 0 && now() < giveUpAt) {
            sleepThenCheck(task, std::min(more, giveUpAt - now()), giveUpAt, remaining, act);
            return;
        }
        act();
    });
}

} // namespace quorvel
