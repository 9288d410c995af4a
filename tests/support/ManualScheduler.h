#pragma once

// A scheduler that runs its tasks only when the test advances its clock: the double for every
// window delay (menu cleanup, keyboard flash, entering full screen).

#include "PlaybackScheduler.h"

#include <cmath>
#include <functional>
#include <map>

class ManualScheduler final : public quorvel::PlaybackScheduler {
public:
    double now() const override { return m_now; }

    TaskId schedule(double delaySeconds, std::function<void()> callback) override
    {
        return add(delaySeconds, 0, std::move(callback));
    }

    TaskId scheduleRepeating(double intervalSeconds, std::function<void()> callback) override
    {
        return add(intervalSeconds, std::max(intervalSeconds, 1e-6), std::move(callback));
    }

    void cancel(TaskId task) override { m_tasks.erase(task); }

    bool isPending(TaskId task) const { return m_tasks.contains(task); }
    int pendingCount() const { return int(m_tasks.size()); }

    // Moves the clock forward, running every task that falls due on the way, in time order.
    void advance(double seconds)
    {
        const double target = m_now + seconds;
        for (;;) {
            auto due = m_tasks.end();
            for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
                if (it->second.due <= target + 1e-9 && (due == m_tasks.end() || it->second.due < due->second.due))
                    due = it;
            if (due == m_tasks.end())
                break;
            m_now = std::max(m_now, due->second.due);
            std::function<void()> callback = due->second.callback;
            if (due->second.interval > 0)
                due->second.due += due->second.interval;
            else
                m_tasks.erase(due);
            callback();
        }
        m_now = target;
    }

private:
    struct Task {
        double due = 0;
        double interval = 0;
        std::function<void()> callback;
    };

    TaskId add(double seconds, double interval, std::function<void()> callback)
    {
        const double delay = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
        const TaskId task = ++m_lastTask;
        m_tasks.emplace(task, Task{m_now + delay, interval, std::move(callback)});
        return task;
    }

    double m_now = 1000;
    TaskId m_lastTask = noTask;
    std::map<TaskId, Task> m_tasks;
};
