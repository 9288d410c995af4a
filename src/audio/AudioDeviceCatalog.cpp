/*
 * Turns PulseAudio's callback-based queries into plain calls that list the sinks, read the default
 * one and change it. Each server call picks a connection through Session, takes that connection's
 * lock, starts a request and waits for it in finishLocked(), while a callback fills a local struct
 * passed as userdata. The result is read only once the wait reports success. Naming and sorting
 * need no server and work on plain values.
 */
#include "AudioDeviceCatalog.h"

#include "PulseContext.h"

#include <QCollator>
#include <QLocale>

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/introspect.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <memory>

namespace quorvel::AudioDeviceCatalog {

namespace {

using audio::PulseContext;

// The bound applies to each wait, not to a whole call: setDefaultOutputDevice() without a shared
// connection can use it three times (connect, look up, set), so about 3 s.
constexpr std::chrono::milliseconds serverTimeout{1000};

// The caller's connection, or a short one of the catalog's own for this call.
class Session {
public:
    explicit Session(PulseContext* shared)
        : m_owned(shared ? nullptr : PulseContext::connect("Quorvel Player device catalog", serverTimeout))
        , m_connection(shared ? shared : m_owned.get())
    {
    }
    // Null when no connection was given and the catalog's own could not be made, so callers test
    // it before locking.
    PulseContext* connection() const { return m_connection; }

private:
    // Declared before m_connection because members initialize in this order and m_connection reads
    // it. It stays empty with a shared connection, which is therefore left open when the session
    // ends.
    std::unique_ptr<PulseContext> m_owned;
    PulseContext* m_connection;
};

struct SinkListing {
    QList<AudioOutputDevice> devices;
};

// Runs once per sink and then once more with a nonzero eol and no sink, which marks the end of the
// list or an error.
void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    if (eol != 0 || !info)
        return;
    auto* listing = static_cast<SinkListing*>(userdata);
    std::optional<QString> port;
    // The strings belong to the library and last only for this callback, so they are copied into
    // QStrings here.
    if (info->active_port && info->active_port->description)
        port = QString::fromUtf8(info->active_port->description);
    const QString description = info->description ? QString::fromUtf8(info->description)
                                                  : QString::fromUtf8(info->name);
    listing->devices.append(AudioOutputDevice{info->index, QString::fromUtf8(info->name), displayName(description, port)});
}

struct ServerDefaults {
    std::optional<QString> defaultSinkName;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* defaults = static_cast<ServerDefaults*>(userdata);
    // An empty name counts as no default, just like a missing one.
    if (info && info->default_sink_name && *info->default_sink_name)
        defaults->defaultSinkName = QString::fromUtf8(info->default_sink_name);
}

struct SinkLookup {
    const char* name = nullptr;
    bool found = false;
};

// PipeWire's pulse server answers a lookup of "<sink>.monitor" with the sink itself: only a sink
// of exactly that name counts.
void onSinkFound(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* lookup = static_cast<SinkLookup*>(userdata);
    if (eol == 0 && info && info->name && std::strcmp(info->name, lookup->name) == 0)
        lookup->found = true;
}

struct Outcome {
    bool success = false;
};

void onSuccess(pa_context*, int success, void* userdata)
{
    static_cast<Outcome*>(userdata)->success = success != 0;
}

// Callers return this after a failure, where 0 would read as success, so PA_OK becomes
// PA_ERR_UNKNOWN.
std::int32_t lastError(const PulseContext& connection)
{
    const int error = pa_context_errno(connection.context());
    return error != PA_OK ? error : PA_ERR_UNKNOWN;
}

} // namespace

QList<AudioOutputDevice> outputDevices(PulseContext* shared)
{
    const Session session(shared);
    PulseContext* connection = session.connection();
    if (!connection)
        return {};
    SinkListing listing;
    // Taken after the session is built, so that it is released before a connection the session
    // owns is destroyed.
    PulseContext::LockGuard lock(*connection);
    if (!connection->finishLocked(pa_context_get_sink_info_list(connection->context(), onSinkInfo, &listing),
                                  serverTimeout))
        return {};
    return sortedByName(std::move(listing.devices));
}

std::optional<QString> defaultOutputDeviceUID(PulseContext* shared)
{
    const Session session(shared);
    PulseContext* connection = session.connection();
    if (!connection)
        return std::nullopt;
    ServerDefaults defaults;
    PulseContext::LockGuard lock(*connection);
    if (!connection->finishLocked(pa_context_get_server_info(connection->context(), onServerInfo, &defaults),
                                  serverTimeout))
        return std::nullopt;
    return defaults.defaultSinkName;
}

std::int32_t setDefaultOutputDevice(const QString& uid, PulseContext* shared)
{
    const Session session(shared);
    PulseContext* connection = session.connection();
    if (!connection)
        return PA_ERR_CONNECTIONREFUSED;
    // Must outlive both requests: the lookup struct and the calls below point into its bytes.
    const QByteArray name = uid.toUtf8();
    PulseContext::LockGuard lock(*connection);
    // The server accepts any name as its configured default, so an unknown sink is refused here.
    SinkLookup lookup{name.constData()};
    if (!connection->finishLocked(
            pa_context_get_sink_info_by_name(connection->context(), name.constData(), onSinkFound, &lookup),
            serverTimeout))
        return lastError(*connection);
    if (!lookup.found)
        return PA_ERR_NOENTITY;
    Outcome outcome;
    if (!connection->finishLocked(
            pa_context_set_default_sink(connection->context(), name.constData(), onSuccess, &outcome),
            serverTimeout))
        return lastError(*connection);
    // A completed request can still be a refusal: the callback then leaves success false and the
    // connection's error is returned.
    return outcome.success ? 0 : lastError(*connection);
}

QString displayName(const QString& description, const std::optional<QString>& activePortDescription)
{
    if (!activePortDescription)
        return description;
    // "Built-in Audio" with the port "Headphones" gives "Built-in Audio — Headphones".
    return description + QStringLiteral(" \u2014 ") + *activePortDescription;
}

QList<AudioOutputDevice> sortedByName(QList<AudioOutputDevice> devices)
{
    // The C locale compares code points only, with no numeric mode; command-line runs without
    // LANG get that locale, so they sort with a neutral one instead.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // With numeric mode "usb 9" sorts before "USB 10", where comparing digit by digit would put
    // the 1 first. Names that differ only in case compare equal, and the stable sort keeps them in
    // the order the server listed them.
    std::stable_sort(devices.begin(), devices.end(), [&collator](const AudioOutputDevice& a, const AudioOutputDevice& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return devices;
}

} // namespace quorvel::AudioDeviceCatalog
