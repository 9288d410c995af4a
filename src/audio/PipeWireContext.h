#pragma once

#include <spa/utils/hook.h>

#include <chrono>
#include <functional>
#include <memory>

struct pw_context;
struct pw_core;
struct pw_thread_loop;

namespace quorvel::audio {

// One connection to a PipeWire server: a thread loop with its context and core proxy. Every wait
// is bounded, so a server that stops answering can delay a caller but never hang it.
//
// PipeWire objects of this connection are used only with the loop's lock held (LockGuard) or from
// the loop's own thread (the callbacks). Streams' process callbacks run on the context's separate
// real-time data thread, never on this loop. Control calls come from one thread at a time.
class PipeWireContext {
public:
    // Connects to the server libpipewire chooses (PIPEWIRE_REMOTE, then "pipewire-0" in
    // PIPEWIRE_RUNTIME_DIR or XDG_RUNTIME_DIR) and waits for its first answer. Null when no server
    // answers within `timeout`.
    static std::unique_ptr<PipeWireContext> connect(const char* clientName, std::chrono::milliseconds timeout);

    ~PipeWireContext();
    PipeWireContext(const PipeWireContext&) = delete;
    PipeWireContext& operator=(const PipeWireContext&) = delete;

    pw_thread_loop* loop() const { return m_loop; }
    pw_core* core() const { return m_core; }

    class LockGuard {
    public:
        explicit LockGuard(const PipeWireContext& connection);
        ~LockGuard();
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;

    private:
        pw_thread_loop* m_loop;
    };

    // With the lock held: whether the server connection is still up.
    bool isConnectedLocked() const { return !m_broken; }
    // With the lock held: waits (releasing the lock meanwhile) until `done` returns true or
    // `timeout` has passed; returns the last answer of `done`. Whatever `done` waits for must
    // call wake() from its callback.
    bool waitLocked(const std::function<bool()>& done, std::chrono::milliseconds timeout) const;
    // With the lock held: a round trip to the server; when it returns true, every event the server
    // sent before it (registry globals, metadata properties) has been handled.
    bool syncLocked(std::chrono::milliseconds timeout);
    // From the loop's thread: wakes every waitLocked().
    void wake() const;

private:
    PipeWireContext(pw_thread_loop* loop, pw_context* context);

    static void onCoreDone(void* userdata, std::uint32_t id, int seq);
    static void onCoreError(void* userdata, std::uint32_t id, int seq, int result, const char* message);

    pw_thread_loop* m_loop;
    pw_context* m_context;
    pw_core* m_core = nullptr;
    spa_hook m_coreListener{};
    // Written on the loop's thread, read with the lock held.
    int m_lastDone = -1;
    bool m_broken = false;
};

} // namespace quorvel::audio
