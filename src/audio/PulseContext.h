#pragma once

#include <chrono>
#include <functional>
#include <memory>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace quorvel::audio {

// One connection to the sound server: a libpulse threaded main loop with its context. Every
// wait is bounded, so a server that stops answering can delay a caller but never hang it.
//
// libpulse objects of this connection are used only with the loop's lock held (LockGuard) or
// from the loop's own thread (the callbacks). Control calls come from one thread at a time.
class PulseContext {
public:
    // Connects to the server libpulse chooses (PULSE_SERVER, then its configuration) without
    // spawning one. Null when none is ready within `timeout`.
    static std::unique_ptr<PulseContext> connect(const char* clientName, std::chrono::milliseconds timeout);

    ~PulseContext();
    PulseContext(const PulseContext&) = delete;
    PulseContext& operator=(const PulseContext&) = delete;

    pa_threaded_mainloop* mainloop() const { return m_mainloop; }
    pa_context* context() const { return m_context; }

    class LockGuard {
    public:
        explicit LockGuard(const PulseContext& connection);
        ~LockGuard();
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;

    private:
        pa_threaded_mainloop* m_mainloop;
    };

    // With the lock held: whether the server connection is still up.
    bool isReadyLocked() const;
    // With the lock held: waits (releasing the lock meanwhile) until `done` returns true or
    // `timeout` has passed; returns the last answer of `done`. Whatever `done` waits for must
    // call wake() from its callback.
    bool waitLocked(const std::function<bool()>& done, std::chrono::milliseconds timeout) const;
    // With the lock held: waits for the operation to complete and releases it. On timeout the
    // operation is cancelled, so its callback is never called afterwards. Null counts as failure.
    bool finishLocked(pa_operation* operation, std::chrono::milliseconds timeout) const;
    // From the loop's thread: wakes every waitLocked().
    void wake() const;

private:
    PulseContext(pa_threaded_mainloop* mainloop, pa_context* context);

    pa_threaded_mainloop* m_mainloop;
    pa_context* m_context;
};

} // namespace quorvel::audio
