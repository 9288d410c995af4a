/*
 * Opens a libpulse connection and turns its asynchronous events into bounded, blocking waits. The
 * callbacks only signal the threaded main loop; a caller holding the loop's lock sleeps in
 * waitLocked() and checks its own condition again after each signal. connect() uses that wait for
 * the context to settle, and finishLocked() uses it for a single operation. The lock must be held
 * around both waits, because sleeping releases it and takes it back.
 */
#include "PulseContext.h"

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>

namespace quorvel::audio {

namespace {

// Lives on the stack of waitLocked(), so its timer must be freed before that call returns.
struct Deadline {
    pa_threaded_mainloop* mainloop;
    bool passed = false;
};

void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
{
    auto* deadline = static_cast<Deadline*>(userdata);
    deadline->passed = true;
    pa_threaded_mainloop_signal(deadline->mainloop, 0);
}

void onContextState(pa_context*, void* userdata)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

void onOperationState(pa_operation*, void* userdata)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

} // namespace

PulseContext::PulseContext(pa_threaded_mainloop* mainloop, pa_context* context)
    : m_mainloop(mainloop)
    , m_context(context)
{
}

std::unique_ptr<PulseContext> PulseContext::connect(const char* clientName, std::chrono::milliseconds timeout)
{
    pa_threaded_mainloop* mainloop = pa_threaded_mainloop_new();
    if (!mainloop)
        return nullptr;
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(mainloop), clientName);
    if (!context) {
        pa_threaded_mainloop_free(mainloop);
        return nullptr;
    }
    // From here on the destructor releases both, whatever happens below.
    std::unique_ptr<PulseContext> connection(new PulseContext(mainloop, context));
    // Set before connecting, so that no state change goes by without a signal.
    pa_context_set_state_callback(context, onContextState, mainloop);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(mainloop) < 0)
        return nullptr;

    // Declared after the connection, so an early return unlocks before the destructor stops the
    // loop, which must not happen with the lock held.
    LockGuard lock(*connection);
    const bool ready = connection->waitLocked(
        [context] {
            const pa_context_state_t state = pa_context_get_state(context);
            // A failed or terminated context also ends the wait, so a refused connection doesn't
            // use up the timeout; readiness is therefore checked again below.
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeout);
    if (!ready || !connection->isReadyLocked())
        return nullptr;
    return connection;
}

PulseContext::~PulseContext()
{
    // Stopping the loop first means nothing runs on its thread while the context goes away.
    pa_threaded_mainloop_stop(m_mainloop);
    // Disconnecting changes the context's state, which would otherwise call the callback.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_mainloop);
}

PulseContext::LockGuard::LockGuard(const PulseContext& connection)
    : m_mainloop(connection.m_mainloop)
{
    pa_threaded_mainloop_lock(m_mainloop);
}

PulseContext::LockGuard::~LockGuard()
{
    pa_threaded_mainloop_unlock(m_mainloop);
}

bool PulseContext::isReadyLocked() const
{
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

bool PulseContext::waitLocked(const std::function<bool()>& done, std::chrono::milliseconds timeout) const
{
    if (done())
        return true;
    // A timer on the loop itself wakes the wait, so no second clock or polling is needed.
    Deadline deadline{m_mainloop};
    // libpulse counts in microseconds: a timeout of 250 ms becomes 250000.
    const auto micros = pa_usec_t(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    pa_time_event* timer = pa_context_rttime_new(m_context, pa_rtclock_now() + micros, onDeadline, &deadline);
    // Without a timer nothing would bound the sleep, so the condition is answered as it stands.
    if (!timer)
        return done();
    bool finished = done();
    while (!finished && !deadline.passed) {
        pa_threaded_mainloop_wait(m_mainloop);
        // Any signal on the loop ends the sleep, so only the condition decides; if it holds when
        // the deadline passes, the wait still succeeds.
        finished = done();
    }
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_mainloop);
    api->time_free(timer);
    return finished;
}

bool PulseContext::finishLocked(pa_operation* operation, std::chrono::milliseconds timeout) const
{
    if (!operation)
        return false;
    pa_operation_set_state_callback(operation, onOperationState, m_mainloop);
    const bool finished = waitLocked(
        [operation, this] {
            // A lost connection ends the wait too, as the operation may then never complete.
            return pa_operation_get_state(operation) != PA_OPERATION_RUNNING || !isReadyLocked();
        },
        timeout);
    // Done means the operation ran to completion; whether the server granted the request is for
    // its own callback to tell.
    const bool done = finished && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_set_state_callback(operation, nullptr, nullptr);
    pa_operation_unref(operation);
    return done;
}

void PulseContext::wake() const
{
    pa_threaded_mainloop_signal(m_mainloop, 0);
}

} // namespace quorvel::audio
