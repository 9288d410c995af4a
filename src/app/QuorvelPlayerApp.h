#pragma once

#include "ProjectRequest.h"

#include <QObject>
#include <QString>

#include "AudioBackendSelection.h"

#include <future>
#include <memory>
#include <optional>

class QSettings;
class QTextStream;

namespace quorvel {

class AudioPlaybackController;
class CueProjectStore;
class KeyboardShortcutPreferences;
class OscRemoteServer;
class PlaybackChain;
class PlaybackCommandCore;
class PlaybackCommandState;
class PlaybackSession;

namespace remote {
class MidiRemoteControl;
} // namespace remote

namespace audio {
class AudioEngine;
} // namespace audio

namespace ui {
struct ApplicationServices;
class ApplicationCommands;
class ApplicationWindows;
class ProjectWindow;
class QtUserPrompts;
class QuorvelApplicationDelegate;
} // namespace ui

// The window application: it creates the shared objects of the process once (the store, the
// player, the command state over that player and the shortcut preferences), the project window
// with its menus and key monitor, and opens the packages the system hands it. Lives as long as
// the process's event loop.

class QuorvelPlayerApp : public QObject {
    Q_OBJECT

public:
    // `settings` holds the user settings and must outlive the application object. `backend` is
    // the sound server probe when the caller started it early (see audio::createSystemBackend);
    // without it the probe runs here.
    explicit QuorvelPlayerApp(QSettings& settings, std::future<audio::AudioBackendSelection> backend = {},
                              QObject* parent = nullptr);
    ~QuorvelPlayerApp() override;

    // Opens `package` (a package handed over by the system), then shows the project window; a
    // `request` runs once the event loop has shown it.
    void start(const std::optional<QString>& package, std::optional<ProjectRequest> request = std::nullopt);

    // A package handed to the application (from the command line or another instance): opened
    // when its extension is "qvp" in any case, otherwise ignored. Brings the project window forward.
    void openPackageFromSystem(const QString& path);
    void bringProjectWindowForward();
    // A project file flow asked for from outside (the desktop entry's actions): the same flow as
    // the File menu's item, over the project window brought forward (while a panel or prompt is
    // open, that one comes forward instead).
    void performProjectRequest(ProjectRequest request);

    CueProjectStore& store() { return *m_store; }
    AudioPlaybackController& player();
    PlaybackSession& session();
    const audio::AudioEngine& engine() const;
    PlaybackCommandCore& commandCore();
    OscRemoteServer& oscServer();
    remote::MidiRemoteControl& midi();
    ui::ProjectWindow& projectWindow() { return *m_projectWindow; }
    ui::ApplicationServices& services() { return *m_services; }
    ui::ApplicationCommands& commands() { return *m_commands; }

private:
    // The OSC server listens when the machine's settings turn it on (off by default).
    void startRemoteControl();
    // MIDI input as this machine's settings have it: listening only when they turn it on (off by default).
    void startMidiInput();

    QSettings& m_settings;
    std::unique_ptr<CueProjectStore> m_store;
    std::unique_ptr<KeyboardShortcutPreferences> m_shortcutPreferences;
    std::unique_ptr<PlaybackChain> m_chain;
    std::unique_ptr<PlaybackCommandState> m_commandState;
    std::unique_ptr<ui::QtUserPrompts> m_prompts;
    std::unique_ptr<ui::ApplicationServices> m_services;
    std::unique_ptr<ui::ApplicationWindows> m_windows;
    std::unique_ptr<ui::ProjectWindow> m_projectWindow;
    std::unique_ptr<ui::ApplicationCommands> m_commands;
    std::unique_ptr<ui::QuorvelApplicationDelegate> m_delegate;
};

} // namespace quorvel
