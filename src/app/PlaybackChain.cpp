/*
 * Wires the playback parts together from the audio backend up to the remote inputs. Each part is
 * constructed with references to parts made earlier, so the constructor's statements cannot be
 * freely reordered. The report callback is connected to the engine and to the player's output
 * state as soon as each exists. The destructor stops playback and both remote inputs by hand; the
 * other members then go in reverse order of declaration, the engine before its backend.
 */
#include "PlaybackChain.h"

#include "AudioEngine.h"
#include "AudioPlaybackController.h"
#include "GoGuard.h"
#include "MidiRemoteControl.h"
#include "OscRemoteServer.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "SystemOutputDeviceHardware.h"
#include "TimerPlaybackScheduler.h"

namespace quorvel {

PlaybackChain::PlaybackChain(CueProjectStore& store, audio::AudioBackendSelection backend, QSettings& settings,
                             Reports reports)
{
    if (backend.usesNullOutput && reports.line)
        reports.line(QString::fromStdString(backend.reason));
    // Only the backend itself is moved out: the selection's other members are still read further
    // down.
    m_backend = std::move(backend.backend);
    m_engine = std::make_unique<audio::AudioEngine>(*m_backend);
    if (reports.line) {
        // Told once, on the terminal the program runs from.
        QObject::connect(m_engine.get(), &audio::AudioEngine::dropoutsBegan, m_engine.get(), reports.line);
    }
    m_scheduler = std::make_unique<TimerPlaybackScheduler>();
    m_devices = std::make_unique<SystemOutputDeviceHardware>(backend.pulse, backend.pipewire);
    m_player = std::make_unique<AudioPlaybackController>(*m_engine, *m_scheduler, *m_devices);
    if (reports.line && reports.announcesOutputState) {
        // What the window's output panel shows, said as it changes.
        QObject::connect(&m_player->outputState(), &AudioOutputState::announced, m_player.get(), reports.line);
    }
    // Set after the connection above, so an announcement made here reaches the operator too.
    m_player->outputState().setNoOutput(AudioOutputState::noOutputCause(backend));
    m_session = std::make_unique<PlaybackSession>(store, *m_player);
    m_commandCore = std::make_unique<PlaybackCommandCore>(*m_session);
    m_commandCore->goGuard().setMinimumInterval(GoGuard::storedInterval(settings));
    m_oscServer = std::make_unique<OscRemoteServer>(*m_commandCore);
    m_midi = std::make_unique<remote::MidiRemoteControl>(*m_commandCore);
}

PlaybackChain::~PlaybackChain()
{
    // This is the player's own reset(), which leaves the object in place; the two below are the
    // smart pointers' and destroy what they hold.
    m_player->reset();
    // Remote commands stop before the parts they reach go.
    m_midi.reset();
    m_oscServer.reset();
}

} // namespace quorvel
