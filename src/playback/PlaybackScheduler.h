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

    virtual ~PlaybackScheduler() = default;

    // Monotonic seconds.
    virtual double now() const = 0;
    // Runs `callback` once, `delaySeconds` from now (at once-ish for 0 or less).
    virtual TaskId schedule(double delaySeconds, std::function<void()> callback) = 0;
    // Runs `callback` every `intervalSeconds` until cancelled.
    virtual TaskId scheduleRepeating(double intervalSeconds, std::function<void()> callback) = 0;
    // Unknown, finished and already cancelled tasks are ignored.
    virtual void cancel(TaskId task) = 0;
};

} // namespace quorvel
