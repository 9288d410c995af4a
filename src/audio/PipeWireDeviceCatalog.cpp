/*
 * Keeps a list of a PipeWire server's sinks and the name of its default sink, and answers queries
 * from that copy. create() attaches a registry listener and waits two round trips; after that the
 * callbacks on the loop's thread edit m_sinks and m_defaultSink, and the queries read them under
 * the loop's lock. A new default is sent as a metadata property, and its effect comes back through
 * the metadata callback that also tracks changes made elsewhere. Callbacks that change this state
 * wake the loop, so a wait on it checks its condition again.
 */
#include "PipeWireDeviceCatalog.h"

#include "AudioDeviceCatalog.h"
#include "PipeWireContext.h"

#include <pipewire/core.h>
#include <pipewire/extensions/metadata.h>
#include <pipewire/keys.h>
#include <pipewire/node.h>
#include <pipewire/proxy.h>
#include <pipewire/type.h>
#include <spa/utils/dict.h>
#include <spa/utils/json.h>

#include <pulse/def.h>

#include <algorithm>
#include <cstring>

namespace quorvel::audio {

namespace {

constexpr std::chrono::milliseconds serverTimeout{2000};
constexpr const char* defaultSinkKey = "default.audio.sink";
// Setting the default writes this key, while the tracked default is read from the key above. The
// wish and the sink in use are separate properties, so a successful write alone does not prove a
// change.
constexpr const char* configuredSinkKey = "default.configured.audio.sink";

// The node name in a metadata value such as {"name":"stage"}; empty when there is none.
std::string nameFromJson(const char* value)
{
    // Null arrives when the property has been removed, and the empty result then stands for no
    // default.
    if (!value)
        return {};
    spa_json outer;
    spa_json object;
    spa_json_init(&outer, value, std::strlen(value));
    if (spa_json_enter_object(&outer, &object) <= 0)
        return {};
    char key[64];
    while (spa_json_get_string(&object, key, sizeof(key)) > 0) {
        char name[1024];
        if (std::strcmp(key, "name") == 0) {
            if (spa_json_get_string(&object, name, sizeof(name)) > 0)
                return name;
            return {};
        }
        // Steps over the value of a key other than "name", so that the next turn starts at a key
        // again. For {"a":1,"name":"stage"} the first turn skips 1 and the second returns stage.
        const char* skipped = nullptr;
        if (spa_json_next(&object, &skipped) <= 0)
            return {};
    }
    return {};
}

// A JSON string for a node name: quotes and backslashes escaped, control characters dropped.
std::string jsonValueForName(const std::string& name)
{
    std::string json = "{\"name\":\"";
    for (const char c : name) {
        // The backslash goes in front of the character, which is then appended below: a"b becomes
        // {"name":"a\"b"}.
        if (c == '"' || c == '\\')
            json += '\\';
        // Without the cast, the bytes of a UTF-8 name from 0x80 up would be negative where char is
        // signed, and would be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20)
            json += c;
    }
    json += "\"}";
    return json;
}

} // namespace

PipeWireDeviceCatalog::PipeWireDeviceCatalog(std::shared_ptr<PipeWireContext> connection)
    : m_connection(std::move(connection))
{
}

std::unique_ptr<PipeWireDeviceCatalog> PipeWireDeviceCatalog::create(std::shared_ptr<PipeWireContext> connection,
                                                                     std::chrono::milliseconds timeout)
{
    if (!connection)
        return nullptr;
    // Declared before the lock, so an early return releases the lock first and then destroys the
    // catalog, whose destructor takes the lock itself and detaches whatever was set up so far.
    std::unique_ptr<PipeWireDeviceCatalog> catalog(new PipeWireDeviceCatalog(connection));
    PipeWireContext::LockGuard lock(*connection);
    catalog->m_registry = pw_core_get_registry(connection->core(), PW_VERSION_REGISTRY, 0);
    if (!catalog->m_registry)
        return nullptr;
    // Static because the hook keeps a pointer to this table, which therefore has to outlive the
    // listener.
    static const pw_registry_events events = [] {
        pw_registry_events e{};
        e.version = PW_VERSION_REGISTRY_EVENTS;
        e.global = &PipeWireDeviceCatalog::onGlobal;
        e.global_remove = &PipeWireDeviceCatalog::onGlobalRemove;
        return e;
    }();
    pw_registry_add_listener(catalog->m_registry, &catalog->m_registryListener, &events, catalog.get());
    // The first round trip brings every global (and binds the metadata); the second, the
    // metadata's properties.
    if (!connection->syncLocked(timeout) || !connection->syncLocked(timeout))
        return nullptr;
    return catalog;
}

PipeWireDeviceCatalog::~PipeWireDeviceCatalog()
{
    // The lock keeps the loop's thread out of the callbacks while their listeners are removed. It
    // is released at the end of this body, before m_connection gives up its share of the
    // connection.
    PipeWireContext::LockGuard lock(*m_connection);
    releaseMetadataLocked();
    if (m_registry) {
        spa_hook_remove(&m_registryListener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_registry));
    }
}

// Returns to the state before any metadata was bound. The null pointer lets onGlobal() bind the
// next "default" metadata, for example after a session manager restart, and the cleared name keeps
// the old default from being reported meanwhile.
void PipeWireDeviceCatalog::releaseMetadataLocked()
{
    if (!m_metadata)
        return;
    spa_hook_remove(&m_metadataListener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_metadata));
    m_metadata = nullptr;
    m_defaultSink.clear();
}

void PipeWireDeviceCatalog::onGlobal(void* userdata, std::uint32_t id, std::uint32_t, const char* type,
                                     std::uint32_t, const spa_dict* props)
{
    auto* self = static_cast<PipeWireDeviceCatalog*>(userdata);
    if (!type || !props)
        return;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
        const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
        const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
        if (!mediaClass || std::strcmp(mediaClass, "Audio/Sink") != 0 || !name)
            return;
        const char* description = spa_dict_lookup(props, PW_KEY_NODE_DESCRIPTION);
        // A missing or empty description falls back to the node name, so a listed device has a
        // text to show unless its node name is empty too.
        self->m_sinks.push_back(Sink{id, name, description && *description ? description : name});
    } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0 && !self->m_metadata) {
        const char* metadataName = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
        if (!metadataName || std::strcmp(metadataName, "default") != 0)
            return;
        // Binding is what makes the properties arrive. The request leaves during create()'s first
        // round trip, which is why the second one is needed before the default is known.
        self->m_metadata = static_cast<pw_metadata*>(
            pw_registry_bind(self->m_registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
        if (!self->m_metadata)
            return;
        // Kept because a removal event carries just the id; onGlobalRemove() compares it to notice
        // that the bound metadata has gone.
        self->m_metadataId = id;
        static const pw_metadata_events events = [] {
            pw_metadata_events e{};
            e.version = PW_VERSION_METADATA_EVENTS;
            e.property = &PipeWireDeviceCatalog::onMetadataProperty;
            return e;
        }();
        pw_metadata_add_listener(self->m_metadata, &self->m_metadataListener, &events, self);
    }
    self->m_connection->wake();
}

void PipeWireDeviceCatalog::onGlobalRemove(void* userdata, std::uint32_t id)
{
    auto* self = static_cast<PipeWireDeviceCatalog*>(userdata);
    // Removal events come for globals of other types as well; their ids match no sink and the list
    // stays as it is.
    std::erase_if(self->m_sinks, [id](const Sink& sink) { return sink.id == id; });
    if (self->m_metadata && self->m_metadataId == id)
        self->releaseMetadataLocked();
    self->m_connection->wake();
}

int PipeWireDeviceCatalog::onMetadataProperty(void* userdata, std::uint32_t subject, const char* key, const char*,
                                              const char* value)
{
    auto* self = static_cast<PipeWireDeviceCatalog*>(userdata);
    // A null key clears every property of the subject.
    if (subject == PW_ID_CORE && (!key || std::strcmp(key, defaultSinkKey) == 0)) {
        // With a null value, as on a removal, this clears the name, and defaultOutputDeviceUID()
        // then reports none.
        self->m_defaultSink = nameFromJson(value);
        self->m_connection->wake();
    }
    return 0;
}

QList<AudioOutputDevice> PipeWireDeviceCatalog::outputDevices() const
{
    QList<AudioOutputDevice> devices;
    {
        PipeWireContext::LockGuard lock(*m_connection);
        // The sinks of a lost connection remain in m_sinks, so this check is what makes the list
        // empty once the server is gone.
        if (!m_connection->isConnectedLocked())
            return {};
        for (const Sink& sink : m_sinks)
            devices.append(AudioOutputDevice{sink.id, QString::fromStdString(sink.name),
                                             QString::fromStdString(sink.description)});
    }
    // Sorting works on the finished copy after the lock is released, so it does not hold up the
    // loop's thread.
    return AudioDeviceCatalog::sortedByName(std::move(devices));
}

std::optional<QString> PipeWireDeviceCatalog::defaultOutputDeviceUID() const
{
    PipeWireContext::LockGuard lock(*m_connection);
    if (!m_connection->isConnectedLocked() || m_defaultSink.empty())
        return std::nullopt;
    return QString::fromStdString(m_defaultSink);
}

bool PipeWireDeviceCatalog::hasSink(const std::string& name) const
{
    PipeWireContext::LockGuard lock(*m_connection);
    return std::any_of(m_sinks.begin(), m_sinks.end(), [&name](const Sink& sink) { return sink.name == name; });
}

bool PipeWireDeviceCatalog::isConnected() const
{
    PipeWireContext::LockGuard lock(*m_connection);
    return m_connection->isConnectedLocked();
}

std::int32_t PipeWireDeviceCatalog::setDefaultOutputDevice(const QString& uid)
{
    const std::string name = uid.toStdString();
    PipeWireContext::LockGuard lock(*m_connection);
    if (!m_connection->isConnectedLocked())
        return PA_ERR_CONNECTIONTERMINATED;
    // The listing may lag a sink that was just added: one round trip brings it up to date.
    const auto known = [this, &name] {
        return std::any_of(m_sinks.begin(), m_sinks.end(), [&name](const Sink& sink) { return sink.name == name; });
    };
    // A known name costs no round trip. An unknown one is looked up again after the sync, during
    // which onGlobal() can add the sink.
    if (!known() && (!m_connection->syncLocked(serverTimeout) || !known()))
        return PA_ERR_NOENTITY;
    // Tested after the sync and not before, since the sync lets callbacks run and onGlobalRemove()
    // may have dropped the metadata in that time.
    if (!m_metadata)
        return PA_ERR_NOTSUPPORTED;
    // Nothing would change in this case, so there is no write and no wait.
    if (m_defaultSink == name)
        return 0;
    const std::string json = jsonValueForName(name);
    if (pw_metadata_set_property(m_metadata, PW_ID_CORE, configuredSinkKey, "Spa:String:JSON", json.c_str()) < 0)
        return PA_ERR_UNKNOWN;
    // The session manager takes the configured default and publishes it as the default in use.
    if (!m_connection->waitLocked([this, &name] { return m_defaultSink == name || !m_connection->isConnectedLocked(); },
                                  serverTimeout))
        return PA_ERR_TIMEOUT;
    // The wait above also ends when the connection breaks, so its success has to be told apart
    // here.
    return m_connection->isConnectedLocked() ? 0 : PA_ERR_CONNECTIONTERMINATED;
}

} // namespace quorvel::audio
