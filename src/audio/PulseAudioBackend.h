#pragma once

#include "AudioBackend.h"

#include <chrono>
#include <future>
#include <memory>

namespace quorvel::audio {

class PulseContext;

// Real output devices through a PulseAudio server (PipeWire's pulse server included). The
// streams and the device catalog share one connection to the server, which the backend keeps;
// when the server has gone away the next use connects anew, so the backend can be kept for the
// life of the process and survives server restarts. Connecting anew after a connection was lost
// runs on a thread of its own and is waited for only briefly (connectWaitLimit): during an outage
// a server that is gone or hangs costs the main thread no more than that per attempt, and the
// attempt's result is taken up by a later use. The first connection is waited for.
// Main thread.
class PulseAudioBackend final : public AudioBackend {
public:
    static constexpr std::chrono::milliseconds defaultConnectTimeout{1000};
    // How long a use waits for a new connection before it goes on without one. A server that
    // answers connects well within it.
    static constexpr std::chrono::milliseconds connectWaitLimit{8};

    // `connection`, when given, is the first one to use (the probe's).
    explicit PulseAudioBackend(std::chrono::milliseconds connectTimeout = defaultConnectTimeout,
                               std::shared_ptr<PulseContext> connection = nullptr);
    ~PulseAudioBackend() override;

    const char* name() const override { return "pulse"; }
    // A stream to the sink named `deviceUid`, or to the server's default sink. Null when no
    // server answers in time, the sink does not exist or the format is not playable.
    std::unique_ptr<AudioOutputStream> openStream(const std::optional<std::string>& deviceUid,
                                                  const AudioStreamFormat& format,
                                                  AudioRenderer& renderer) override;

    // Whether a server answers within `timeout`.
    static bool serverAnswers(std::chrono::milliseconds timeout);
    // A backend on the connection made here, when a server answers within `timeout`; null otherwise.
    static std::unique_ptr<PulseAudioBackend> createIfServerAnswers(std::chrono::milliseconds timeout);

    // The shared connection when it is up; otherwise a new one (after a lost one, only when it is
    // made within connectWaitLimit; the attempt goes on meanwhile). Null when none is up.
    std::shared_ptr<PulseContext> connection();

private:
    std::chrono::milliseconds m_connectTimeout;
    std::shared_ptr<PulseContext> m_connection;
    std::future<std::shared_ptr<PulseContext>> m_connecting;
    bool m_lost = false;  // a connection went away and none has been made since
};

} // namespace quorvel::audio
