/*
 * Hands out one shared server connection and opens streams on it. connection() returns the held
 * one while it is ready; otherwise it connects on the spot the first time, and through a future
 * after a loss. m_connecting and m_lost carry that state from one call to the next.
 */
#include "PulseAudioBackend.h"

#include "PulseAudioOutputStream.h"
#include "PulseContext.h"

namespace quorvel::audio {

namespace {
constexpr const char* clientName = "Quorvel Player";
}

PulseAudioBackend::PulseAudioBackend(std::chrono::milliseconds connectTimeout, std::shared_ptr<PulseContext> connection)
    : m_connectTimeout(connectTimeout)
    , m_connection(std::move(connection))
{
}

// The future comes from std::async, so destroying it waits for an attempt still running.
PulseAudioBackend::~PulseAudioBackend() = default;

std::shared_ptr<PulseContext> PulseAudioBackend::connection()
{
    // The guard's scope ends before the reset below, which may destroy the connection it locks.
    if (m_connection) {
        PulseContext::LockGuard lock(*m_connection);
        if (m_connection->isReadyLocked())
            return m_connection;
    }
    // Streams still on the old connection keep it until they are gone.
    const bool reconnecting = m_connection != nullptr || m_connecting.valid() || m_lost;
    // Remembers the loss once m_connection is empty, so later calls do not take the blocking
    // first-connection path.
    m_lost = m_lost || m_connection != nullptr;
    m_connection.reset();
    if (!reconnecting) {
        // The first connection: its user (start-up, a first stream) waits for it.
        m_connection = PulseContext::connect(clientName, m_connectTimeout);
        return m_connection;
    }
    if (!m_connecting.valid()) {
        const std::chrono::milliseconds timeout = m_connectTimeout;
        // Captures only the timeout, so the thread touches no member of the backend.
        m_connecting = std::async(std::launch::async, [timeout] {
            return std::shared_ptr<PulseContext>(PulseContext::connect(clientName, timeout));
        });
    }
    if (m_connecting.wait_for(connectWaitLimit) != std::future_status::ready)
        return nullptr;  // still trying: a later use takes up the result
    // get() leaves the future invalid: after a failed attempt m_lost stays true and the next call
    // launches another.
    m_connection = m_connecting.get();
    m_lost = m_connection == nullptr;
    return m_connection;
}

std::unique_ptr<AudioOutputStream> PulseAudioBackend::openStream(const std::optional<std::string>& deviceUid,
                                                                 const AudioStreamFormat& format,
                                                                 AudioRenderer& renderer)
{
    std::shared_ptr<PulseContext> shared = connection();
    if (!shared)
        return nullptr;
    return PulseAudioOutputStream::open(std::move(shared), deviceUid, format, renderer);
}

std::unique_ptr<PulseAudioBackend> PulseAudioBackend::createIfServerAnswers(std::chrono::milliseconds timeout)
{
    std::shared_ptr<PulseContext> connection = PulseContext::connect(clientName, timeout);
    if (!connection)
        return nullptr;
    // The probe's timeout applies to this connect only; later ones use the default.
    return std::make_unique<PulseAudioBackend>(defaultConnectTimeout, std::move(connection));
}

bool PulseAudioBackend::serverAnswers(std::chrono::milliseconds timeout)
{
    return PulseContext::connect(clientName, timeout) != nullptr;
}

} // namespace quorvel::audio
