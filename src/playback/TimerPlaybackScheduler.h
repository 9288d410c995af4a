#pragma once

#include "PlaybackScheduler.h"

#include <QObject>

#include <map>

class QTimer;

namespace quorvel {

// The scheduler of the running application: Qt timers on the main thread's event loop.
class TimerPlaybackScheduler final : public QObject, public PlaybackScheduler {
    Q_OBJECT

public:
    explicit TimerPlaybackScheduler(QObject* parent = nullptr);
    ~TimerPlaybackScheduler() override;

    double now() const override;
    TaskId schedule(double delaySeconds, std::function<void()> callback) override;
    TaskId scheduleRepeating(double intervalSeconds, std::function<void()> callback) override;
    void cancel(TaskId task) override;

private:
    TaskId start(double seconds, bool repeating, std::function<void()> callback);

    TaskId m_lastTask = noTask;
    std::map<TaskId, QTimer*> m_timers;
};

} // namespace quorvel
