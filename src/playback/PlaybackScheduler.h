#pragma once

#include <cstdint>
#include <functional>

namespace quorvel {

// Where the player's waits run: one-shot delays (trim end, fade-out, crossfade) and its repeating
// position timer, all on the main thread. Cancelling is how a newer command supersedes an older
// pending one, so a cancelled callback never runs. The production scheduler runs on real time; a
// test scheduler runs on virtual time in step with an offline audio output.
class PlaybackScheduler {
public:
    using TaskId = std::uint64_t;
    static constexpr TaskId noTask = 0;
    // How soon a wait whose sound is not there yet looks again (the output's next block brings it).
    static constexpr double soundRecheckInterval = 0.001;
    // A sound that has not got there this long after it was due is stuck: the wait acts without it.
    static constexpr double soundWaitLimit = 0.5;

    virtual ~PlaybackScheduler() = default;

    // Monotonic seconds.
    virtual double now() const = 0;
    // Runs `callback` once, `delaySeconds` from now (at once-ish for 0 or less).
    virtual TaskId schedule(double delaySeconds, std::function<void()> callback) = 0;
    // Runs `callback` every `intervalSeconds` until cancelled.
    virtual TaskId scheduleRepeating(double intervalSeconds, std::function<void()> callback) = 0;
    // Unknown, finished and already cancelled tasks are ignored.
    virtual void cancel(TaskId task) = 0;

    // Waits for a sound to get somewhere: sleeps `delay`, then asks `remaining` how much longer to
    // wait (seconds) and sleeps again until it answers 0 or less, then runs `act`. `limit` seconds
    // after the first sleep it acts anyway (a sound that never arrives: a decoder that stopped
    // delivering). `task` always holds the pending sleep, so cancelling it ends the whole wait; it
    // must outlive the wait.
    void scheduleWhenDone(TaskId& task, double delay, double limit, std::function<double()> remaining,
                          std::function<void()> act);

private:
    void sleepThenCheck(TaskId& task, double delay, double giveUpAt, std::function<double()> remaining,
                        std::function<void()> act);
};

} // namespace quorvel
