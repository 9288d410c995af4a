#pragma once

// A playback scheduler on virtual time that renders the offline outputs in step: advancing by a
// second renders exactly a second of frames on every open output, so the sound a test reads back
// is what the player made at each moment. Time is counted in output frames; a task falls due at
// the frame nearest to its time, after the frames before it are rendered and the engine has
// delivered its notifications.
//
// Two departures from that ideal, as a real machine has them, can be switched on: outputs that
// render whole blocks ahead of the clock like a device (a command given mid-block takes effect
// at the next block), and a main thread that is busy while the outputs play on (tasks that fall
// due meanwhile run late).

#include "AudioEngine.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "PlaybackScheduler.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

class VirtualPlaybackScheduler final : public quorvel::PlaybackScheduler {
public:
    VirtualPlaybackScheduler(quorvel::audio::AudioEngine& engine, quorvel::audio::OfflineBackend& backend)
        : m_engine(engine)
        , m_backend(backend)
        , m_rate(engine.sampleRate())
    {
    }

    double now() const override { return double(m_frame) / m_rate; }
    std::int64_t frame() const { return m_frame; }

    TaskId schedule(double delaySeconds, std::function<void()> callback) override
    {
        return add(delaySeconds, false, std::move(callback));
    }

    TaskId scheduleRepeating(double intervalSeconds, std::function<void()> callback) override
    {
        return add(intervalSeconds, true, std::move(callback));
    }

    void cancel(TaskId task) override { m_tasks.erase(task); }

    bool isPending(TaskId task) const { return m_tasks.contains(task); }

    // From now on the outputs render in whole blocks of `frames` frames, each as soon as the clock
    // enters it, so they run up to a block ahead of the clock (0: exactly in step).
    void setOutputBlockFrames(int frames) { m_blockFrames = std::max(frames, 0); }

    // The main thread is busy for `seconds`: the outputs render on, but no task runs and the
    // engine is not polled; whatever fell due meanwhile runs late, on the next advance.
    void advanceWhileBusy(double seconds)
    {
        m_frame += std::max<std::int64_t>(std::llround(seconds * m_rate), 0);
        renderTo(m_frame);
    }

    // Renders up to `seconds` from now, running every task that falls due on the way.
    void advance(double seconds) { advanceFrames(std::llround(seconds * m_rate)); }

    void advanceFrames(std::int64_t frames)
    {
        const std::int64_t target = m_frame + std::max<std::int64_t>(frames, 0);
        for (;;) {
            auto due = m_tasks.end();
            for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it)
                if (it->second.dueFrame <= target && (due == m_tasks.end() || it->second.dueFrame < due->second.dueFrame))
                    due = it;  // the map is ordered by id, so ties run in the order they were scheduled
            const bool none = due == m_tasks.end();
            const TaskId dueTask = none ? noTask : due->first;
            const std::int64_t until = none ? target : std::max(due->second.dueFrame, m_frame);
            m_frame = until;
            renderTo(until);
            m_engine.poll();
            if (none)
                return;
            // The poll may have cancelled the task: look again.
            auto still = m_tasks.find(dueTask);
            if (still == m_tasks.end() || still->second.dueFrame > m_frame)
                continue;
            std::function<void()> callback = still->second.callback;
            if (still->second.intervalFrames > 0)
                still->second.dueFrame += still->second.intervalFrames;
            else
                m_tasks.erase(still);
            callback();
        }
    }

private:
    struct Task {
        std::int64_t dueFrame = 0;
        std::int64_t intervalFrames = 0;
        std::function<void()> callback;
    };

    TaskId add(double seconds, bool repeating, std::function<void()> callback)
    {
        const std::int64_t frames = std::isfinite(seconds) ? std::max<std::int64_t>(std::llround(seconds * m_rate), 0) : 0;
        const TaskId task = ++m_lastTask;
        m_tasks.emplace(task, Task{m_frame + frames, repeating ? std::max<std::int64_t>(frames, 1) : 0,
                                   std::move(callback)});
        return task;
    }

    // Renders every output up to the clock frame `frame` (or the end of its block).
    void renderTo(std::int64_t frame)
    {
        const std::int64_t target =
            m_blockFrames > 0 ? (frame + m_blockFrames - 1) / m_blockFrames * m_blockFrames : frame;
        if (target <= m_rendered)
            return;
        for (quorvel::audio::OfflineOutputStream* stream : m_backend.streams())
            stream->renderFrames(target - m_rendered);
        m_rendered = target;
    }

    quorvel::audio::AudioEngine& m_engine;
    quorvel::audio::OfflineBackend& m_backend;
    int m_rate;
    std::int64_t m_frame = 0;     // the clock
    std::int64_t m_rendered = 0;  // frames every output has rendered
    int m_blockFrames = 0;
    TaskId m_lastTask = noTask;
    std::map<TaskId, Task> m_tasks;
};
