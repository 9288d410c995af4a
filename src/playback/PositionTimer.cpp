/*
 * Keeps at most one repeating scheduler task, tracked by its id.
 */
#include "PositionTimer.h"

#include <utility>

namespace quorvel {

PositionTimer::PositionTimer(PlaybackScheduler& scheduler, std::function<void()> tick)
    : m_scheduler(scheduler)
    , m_tick(std::move(tick))
{
}

PositionTimer::~PositionTimer()
{
    stop();
}

void PositionTimer::start()
{
    // Otherwise the old task's id would be overwritten and it would tick on.
    stop();
    m_task = m_scheduler.scheduleRepeating(interval, m_tick);
}

void PositionTimer::stop()
{
    m_scheduler.cancel(m_task);
    m_task = PlaybackScheduler::noTask;
}

} // namespace quorvel
