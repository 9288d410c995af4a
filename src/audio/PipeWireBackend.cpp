/*
 * Opens streams on a PipeWire connection shared with a device catalog, and replaces both when the
 * catalog is no longer connected. openStream() goes through catalog(), which returns the live
 * catalog or calls reconnect(); that runs connect() on another thread and takes up its result in
 * the same call or a later one.
 */
#include "PipeWireBackend.h"

#include "PipeWireContext.h"
#include "PipeWireDeviceCatalog.h"
#include "PipeWireOutputStream.h"

namespace quorvel::audio {

namespace {
constexpr const char* clientName = "Quorvel Player";
}

PipeWireBackend::PipeWireBackend(std::shared_ptr<PipeWireContext> connection,
                                 std::unique_ptr<PipeWireDeviceCatalog> catalog)
    : m_connection(std::move(connection))
    , m_catalog(std::move(catalog))
{
}

// The catalog goes first: it uses the connection.
PipeWireBackend::~PipeWireBackend()
{
    m_catalog.reset();
}

PipeWireBackend::Connection PipeWireBackend::connect(std::chrono::milliseconds timeout)
{
    Connection made;
    made.context = PipeWireContext::connect(clientName, timeout);
    if (made.context)
        made.catalog = PipeWireDeviceCatalog::create(made.context, timeout);
    // A context without a catalog is dropped, so callers need to test only the catalog.
    if (!made.catalog)
        made.context.reset();
    return made;
}

bool PipeWireBackend::reconnect()
{
    // Streams still on the old connection keep it until they are gone.
    m_catalog.reset();
    m_connection.reset();
    // A valid future means an attempt is under way or its result is not yet collected, so at most
    // one exists at a time. The lambda captures nothing, so its thread does not touch the
    // backend's members.
    if (!m_connecting.valid())
        m_connecting = std::async(std::launch::async, [] { return connect(defaultConnectTimeout); });
    if (m_connecting.wait_for(connectWaitLimit) != std::future_status::ready)
        return false;  // still trying: a later use takes up the result
    // get() leaves the future invalid, so after a failed attempt the next call starts a new one.
    Connection made = m_connecting.get();
    m_connection = std::move(made.context);
    m_catalog = std::move(made.catalog);
    return m_catalog != nullptr;
}

PipeWireDeviceCatalog* PipeWireBackend::catalog()
{
    if (m_catalog && m_catalog->isConnected())
        return m_catalog.get();
    return reconnect() ? m_catalog.get() : nullptr;
}

std::unique_ptr<AudioOutputStream> PipeWireBackend::openStream(const std::optional<std::string>& deviceUid,
                                                               const AudioStreamFormat& format,
                                                               AudioRenderer& renderer)
{
    // Must come before m_connection is read below, since it may replace the connection.
    PipeWireDeviceCatalog* devices = catalog();
    if (!devices)
        return nullptr;
    // Without this the session manager would quietly link a stream for an unknown sink to the default.
    if (deviceUid && !devices->hasSink(*deviceUid))
        return nullptr;
    return PipeWireOutputStream::open(m_connection, deviceUid, format, renderer);
}

std::unique_ptr<PipeWireBackend> PipeWireBackend::createIfServerAnswers(std::chrono::milliseconds timeout)
{
    // Unlike reconnect(), this connects on the calling thread and blocks it meanwhile.
    Connection made = connect(timeout);
    if (!made.catalog)
        return nullptr;
    return std::unique_ptr<PipeWireBackend>(new PipeWireBackend(std::move(made.context), std::move(made.catalog)));
}

bool PipeWireBackend::serverAnswers(std::chrono::milliseconds timeout)
{
    // The connection made for the test is released as soon as the comparison is done.
    return PipeWireContext::connect(clientName, timeout) != nullptr;
}

} // namespace quorvel::audio
