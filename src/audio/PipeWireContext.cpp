#include "PipeWireContext.h"

#include <pipewire/core.h>
#include <pipewire/context.h>
#include <pipewire/keys.h>
#include <pipewire/pipewire.h>
#include <pipewire/properties.h>
#include <pipewire/thread-loop.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include <unistd.h>

namespace quorvel::audio {

namespace {

void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// Whether a server's socket is there, looked for where the client library looks: the name in
// PIPEWIRE_REMOTE (or "pipewire-0"; an absolute path as it is) in the runtime folders, then in
// /run/pipewire. Making a context loads the client modules and asks for real-time scheduling,
// tens of milliseconds before the window can show, so a machine without the socket is not asked.
bool serverSocketExists()
{
    const char* remote = std::getenv("PIPEWIRE_REMOTE");
    const std::string name = remote && *remote ? remote : "pipewire-0";
    if (name.front() == '/')
        return access(name.c_str(), F_OK) == 0;
    for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR", "USERPROFILE"}) {
        const char* folder = std::getenv(variable);
        if (folder && *folder && access((std::string(folder) + '/' + name).c_str(), F_OK) == 0)
            return true;
    }
    return access(("/run/pipewire/" + name).c_str(), F_OK) == 0;
}

} // namespace

PipeWireContext::PipeWireContext(pw_thread_loop* loop, pw_context* context)
    : m_loop(loop)
    , m_context(context)
{
}

std::unique_ptr<PipeWireContext> PipeWireContext::connect(const char* clientName, std::chrono::milliseconds timeout)
{
    if (!serverSocketExists())
        return nullptr;
    initialiseLibraryOnce();
    pw_thread_loop* loop = pw_thread_loop_new("quorvel-pipewire", nullptr);
    if (!loop)
        return nullptr;
    // The real-time configuration gives the data thread (where streams render) real-time
    // scheduling when the system allows it.
    pw_context* context = pw_context_new(pw_thread_loop_get_loop(loop),
                                         pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (!context) {
        pw_thread_loop_destroy(loop);
        return nullptr;
    }
    // From here on the destructor releases everything, whatever happens below.
    std::unique_ptr<PipeWireContext> connection(new PipeWireContext(loop, context));
    if (pw_thread_loop_start(loop) < 0)
        return nullptr;

    LockGuard lock(*connection);
    connection->m_core = pw_context_connect(context, pw_properties_new(PW_KEY_APP_NAME, clientName, nullptr), 0);
    if (!connection->m_core)
        return nullptr;
    static const pw_core_events events = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.done = &PipeWireContext::onCoreDone;
        e.error = &PipeWireContext::onCoreError;
        return e;
    }();
    pw_core_add_listener(connection->m_core, &connection->m_coreListener, &events, connection.get());
    if (!connection->syncLocked(timeout))
        return nullptr;
    return connection;
}

PipeWireContext::~PipeWireContext()
{
    // Stopping the loop first means nothing runs on its thread while the connection goes away.
    pw_thread_loop_stop(m_loop);
    if (m_core) {
        spa_hook_remove(&m_coreListener);
        pw_core_disconnect(m_core);
    }
    pw_context_destroy(m_context);
    pw_thread_loop_destroy(m_loop);
}

PipeWireContext::LockGuard::LockGuard(const PipeWireContext& connection)
    : m_loop(connection.m_loop)
{
    pw_thread_loop_lock(m_loop);
}

PipeWireContext::LockGuard::~LockGuard()
{
    pw_thread_loop_unlock(m_loop);
}

bool PipeWireContext::waitLocked(const std::function<bool()>& done, std::chrono::milliseconds timeout) const
{
    timespec deadline{};
    if (pw_thread_loop_get_time(m_loop, &deadline, std::chrono::nanoseconds(timeout).count()) < 0)
        return done();
    bool finished = done();
    while (!finished) {
        if (pw_thread_loop_timed_wait_full(m_loop, &deadline) == -ETIMEDOUT)
            return done();
        finished = done();
    }
    return true;
}

bool PipeWireContext::syncLocked(std::chrono::milliseconds timeout)
{
    if (!m_core || m_broken)
        return false;
    const int seq = pw_core_sync(m_core, PW_ID_CORE, 0);
    if (seq < 0)
        return false;
    // Sequence numbers only grow, so a later answer also covers this one.
    return waitLocked([this, seq] { return m_broken || m_lastDone >= seq; }, timeout) && !m_broken;
}

void PipeWireContext::wake() const
{
    pw_thread_loop_signal(m_loop, false);
}

void PipeWireContext::onCoreDone(void* userdata, std::uint32_t id, int seq)
{
    auto* self = static_cast<PipeWireContext*>(userdata);
    if (id == PW_ID_CORE) {
        self->m_lastDone = seq;
        self->wake();
    }
}

void PipeWireContext::onCoreError(void* userdata, std::uint32_t id, int, int result, const char*)
{
    auto* self = static_cast<PipeWireContext*>(userdata);
    // Errors about single objects (a refused link, a missing target) belong to those objects;
    // only a broken connection ends this one.
    if (id == PW_ID_CORE && result == -EPIPE) {
        self->m_broken = true;
        self->wake();
    }
}

} // namespace quorvel::audio
