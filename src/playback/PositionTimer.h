#pragma once

#include "PlaybackScheduler.h"

#include <functional>

namespace quorvel {

// The cue player's position and meter timer: one repeating task on the scheduler while a cue
// plays. Main thread only; the scheduler must outlive it.
class PositionTimer {
public:
    static constexpr double interval = 0.1;

    PositionTimer(PlaybackScheduler& scheduler, std::function<void()> tick);
    ~PositionTimer();
    PositionTimer(const PositionTimer&) = delete;
    PositionTimer& operator=(const PositionTimer&) = delete;

    // Starts ticking every interval, from now on (a running timer starts over).
    void start();
    void stop();

private:
    PlaybackScheduler& m_scheduler;
    std::function<void()> m_tick;
    PlaybackScheduler::TaskId m_task = PlaybackScheduler::noTask;
};

} // namespace quorvel
