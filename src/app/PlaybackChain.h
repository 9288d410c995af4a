#pragma once

#include "AudioBackendSelection.h"

#include <QString>

#include <functional>
#include <memory>

class QSettings;

namespace quorvel {

class AudioPlaybackController;
class CueProjectStore;
class OscRemoteServer;
class PlaybackCommandCore;
class PlaybackSession;
class SystemOutputDeviceHardware;
class TimerPlaybackScheduler;

namespace audio {
class AudioEngine;
} // namespace audio

namespace remote {
class MidiRemoteControl;
} // namespace remote

// The one place that builds the engine -> player -> session -> command core -> OSC/MIDI chain of
// a process, in the order its parts depend on each other, for the window application and the
// terminal player alike. The OSC server and MIDI input are built idle: the caller turns them on
// as its settings or options say. The command core's GO guard takes this machine's setting.
// Main thread only.
class PlaybackChain {
public:
    struct Reports {
        // A line the operator should read on the terminal: why nothing will be heard, dropouts.
        std::function<void(const QString&)> line;
        // Every change of the output state (AudioOutputState::announced) as such a line too.
        bool announcesOutputState = false;
    };

    // `store` and `settings` must outlive the chain.
    PlaybackChain(CueProjectStore& store, audio::AudioBackendSelection backend, QSettings& settings,
                  Reports reports);
    // Resets the player first: nothing plays on into the destruction of the engine.
    ~PlaybackChain();
    PlaybackChain(const PlaybackChain&) = delete;
    PlaybackChain& operator=(const PlaybackChain&) = delete;

    audio::AudioEngine& engine() const { return *m_engine; }
    TimerPlaybackScheduler& scheduler() const { return *m_scheduler; }
    AudioPlaybackController& player() const { return *m_player; }
    PlaybackSession& session() const { return *m_session; }
    PlaybackCommandCore& commandCore() const { return *m_commandCore; }
    OscRemoteServer& oscServer() const { return *m_oscServer; }
    remote::MidiRemoteControl& midi() const { return *m_midi; }

private:
    std::unique_ptr<audio::AudioBackend> m_backend;
    std::unique_ptr<audio::AudioEngine> m_engine;
    std::unique_ptr<TimerPlaybackScheduler> m_scheduler;
    std::unique_ptr<SystemOutputDeviceHardware> m_devices;
    std::unique_ptr<AudioPlaybackController> m_player;
    std::unique_ptr<PlaybackSession> m_session;
    std::unique_ptr<PlaybackCommandCore> m_commandCore;
    std::unique_ptr<OscRemoteServer> m_oscServer;
    std::unique_ptr<remote::MidiRemoteControl> m_midi;
};

} // namespace quorvel
