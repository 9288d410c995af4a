#pragma once

#include "AudioBackend.h"

#include <chrono>
#include <future>
#include <memory>

namespace quorvel::audio {

class PipeWireContext;
class PipeWireDeviceCatalog;

// Real output devices through a PipeWire server, natively (no pulse server needed). The streams
// and the device catalog share one connection, which the backend keeps; when the server has gone
// away the next use connects anew, so the backend can be kept for the life of the process. That
// attempt runs on a thread of its own and is waited for only briefly (connectWaitLimit): during an
// outage the main thread never waits out a server that accepts and then does not answer.
// Main thread.
class PipeWireBackend final : public AudioBackend {
public:
    static constexpr std::chrono::milliseconds defaultConnectTimeout{1000};
    static constexpr std::chrono::milliseconds connectWaitLimit{8};

    ~PipeWireBackend() override;

    const char* name() const override { return "pipewire"; }
    // A stream to the sink named `deviceUid`, or to the default sink. Null when no server answers
    // in time, the sink does not exist or the format is not playable.
    std::unique_ptr<AudioOutputStream> openStream(const std::optional<std::string>& deviceUid,
                                                  const AudioStreamFormat& format,
                                                  AudioRenderer& renderer) override;

    // A backend on the connection made here, when a server answers within `timeout`; null otherwise.
    static std::unique_ptr<PipeWireBackend> createIfServerAnswers(std::chrono::milliseconds timeout);
    // Whether a server answers within `timeout`.
    static bool serverAnswers(std::chrono::milliseconds timeout);

    // The device catalog on the shared connection when it is up; otherwise on a new connection when
    // one is made within connectWaitLimit (the attempt goes on meanwhile). Null when none is up.
    PipeWireDeviceCatalog* catalog();

private:
    PipeWireBackend(std::shared_ptr<PipeWireContext> connection, std::unique_ptr<PipeWireDeviceCatalog> catalog);
    bool reconnect();

    struct Connection {
        std::shared_ptr<PipeWireContext> context;
        std::unique_ptr<PipeWireDeviceCatalog> catalog;
    };
    static Connection connect(std::chrono::milliseconds timeout);

    std::shared_ptr<PipeWireContext> m_connection;
    std::unique_ptr<PipeWireDeviceCatalog> m_catalog;
    std::future<Connection> m_connecting;
};

} // namespace quorvel::audio
