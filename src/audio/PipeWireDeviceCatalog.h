#pragma once

#include "AudioOutputDevice.h"

#include <spa/utils/hook.h>

#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pw_metadata;
struct spa_dict;
struct pw_registry;

namespace quorvel::audio {

class PipeWireContext;

// The output devices of a PipeWire server: its audio sinks (nodes of class "Audio/Sink"; never
// sources or monitors), kept up to date from the registry, and the default sink from the session
// manager's "default" metadata, which is also where the default is set. Uids are node names and
// names the nodes' descriptions, so that a show names the same device on either server.
// Error codes are PulseAudio's, as the device catalog on PulseAudio returns them. Main thread;
// the listing is filled on the connection's loop thread.
class PipeWireDeviceCatalog {
public:
    // Watches the server of `connection` and waits for its first listing. Null when the server
    // does not answer within `timeout`.
    static std::unique_ptr<PipeWireDeviceCatalog> create(std::shared_ptr<PipeWireContext> connection,
                                                         std::chrono::milliseconds timeout);
    ~PipeWireDeviceCatalog();
    PipeWireDeviceCatalog(const PipeWireDeviceCatalog&) = delete;
    PipeWireDeviceCatalog& operator=(const PipeWireDeviceCatalog&) = delete;

    // The sinks, named by description, sorted by AudioDeviceCatalog::sortedByName().
    QList<AudioOutputDevice> outputDevices() const;
    // The sink the session manager uses as the default now; none without one.
    std::optional<QString> defaultOutputDeviceUID() const;
    // Asks the session manager to make the sink named `uid` the default and waits (bounded) until
    // it has. 0 on success; PA_ERR_NOENTITY for an unknown sink, PA_ERR_NOTSUPPORTED without a
    // session manager's metadata, PA_ERR_TIMEOUT when the default did not change in time,
    // PA_ERR_CONNECTIONTERMINATED when the server has gone away.
    std::int32_t setDefaultOutputDevice(const QString& uid);
    // Whether a sink of exactly this name exists.
    bool hasSink(const std::string& name) const;
    // Whether the server connection is still up.
    bool isConnected() const;

private:
    struct Sink {
        std::uint32_t id;
        std::string name;
        std::string description;
    };

    explicit PipeWireDeviceCatalog(std::shared_ptr<PipeWireContext> connection);
    void releaseMetadataLocked();

    static void onGlobal(void* userdata, std::uint32_t id, std::uint32_t permissions, const char* type,
                         std::uint32_t version, const spa_dict* props);
    static void onGlobalRemove(void* userdata, std::uint32_t id);
    static int onMetadataProperty(void* userdata, std::uint32_t subject, const char* key, const char* type,
                                  const char* value);

    std::shared_ptr<PipeWireContext> m_connection;
    // Used with the loop's lock held.
    pw_registry* m_registry = nullptr;
    spa_hook m_registryListener{};
    pw_metadata* m_metadata = nullptr;
    std::uint32_t m_metadataId = 0;
    spa_hook m_metadataListener{};
    std::vector<Sink> m_sinks;
    std::string m_defaultSink;
};

} // namespace quorvel::audio
