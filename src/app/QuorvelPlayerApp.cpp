#include "QuorvelPlayerApp.h"

#include "ApplicationCommands.h"
#include "ApplicationServices.h"
#include "ApplicationWindows.h"
#include "AudioBackendSelection.h"
#include "AudioEngine.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "DecodingLibrary.h"
#include "DecodingWarmUp.h"
#include "KeyboardShortcutPreferences.h"
#include "MidiRemoteControl.h"
#include "MidiSettings.h"
#include "MidiSettingsSection.h"
#include "OscRemoteServer.h"
#include "OscServerConfiguration.h"
#include "OscSettingsSection.h"
#include "PlaybackChain.h"
#include "PlaybackCommandCore.h"
#include "PlaybackCommandState.h"
#include "PlaybackSession.h"
#include "ProjectFileActions.h"
#include "ProjectWindow.h"
#include "RemoteControlWindow.h"
#include "QtUserPrompts.h"
#include "MenuVerification.h"
#include "QuorvelApplicationDelegate.h"
#include "TimerPlaybackScheduler.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace quorvel {

QuorvelPlayerApp::QuorvelPlayerApp(QSettings& settings, std::future<audio::AudioBackendSelection> backendProbe,
                                   QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    // The shared objects, once, in the order they depend on each other.
    m_store = std::make_unique<CueProjectStore>();
    m_shortcutPreferences = std::make_unique<KeyboardShortcutPreferences>(&m_settings);
    m_chain = std::make_unique<PlaybackChain>(
        *m_store, backendProbe.valid() ? backendProbe.get() : audio::createSystemBackend(), m_settings,
        PlaybackChain::Reports{[](const QString& line) { QTextStream(stderr) << "quorvel-player: " << line << '\n'; }});
    startRemoteControl();
    m_commandState = std::make_unique<PlaybackCommandState>(player());
    startMidiInput();

    m_prompts = std::make_unique<ui::QtUserPrompts>();
    m_services = std::make_unique<ui::ApplicationServices>(ui::ApplicationServices{
        *m_store, player(), session(), commandCore(), *m_commandState, *m_shortcutPreferences, *m_prompts,
        m_chain->scheduler(), m_settings});
    m_windows = std::make_unique<ui::ApplicationWindows>(*m_services);
    m_projectWindow = std::make_unique<ui::ProjectWindow>(*m_services);
    m_windows->setProjectWindow(m_projectWindow.get());
    m_windows->setRemoteSections([this](ui::RemoteControlWindow& window) {
        window.addSection(QStringLiteral("OSC"), new ui::OscSettingsSection(oscServer(), m_settings));
        window.addSection(QStringLiteral("MIDI"), new ui::MidiSettingsSection(midi(), m_settings));
    });
    m_commands = std::make_unique<ui::ApplicationCommands>(*m_services, *m_windows, [] { QCoreApplication::quit(); });
    m_commands->install(m_projectWindow->menuBar());
    m_delegate = std::make_unique<ui::QuorvelApplicationDelegate>(*m_projectWindow->menuBar(), m_chain->scheduler());

    connect(m_projectWindow.get(), &ui::ProjectWindow::firstPainted, this, [this] {
        // FFmpeg is loaded and its first-use costs paid now, beside the painted window, instead
        // of before it; a cue prepared before that has finished waits for the load. Not sooner:
        // while the dynamic loader works through FFmpeg's libraries it holds a lock that every
        // new thread of the process needs, and the window's first paint starts one (Qt's image
        // scaling), so the window would not appear until the load was done.
        audio::DecodingWarmUp::startInBackground(QDir::tempPath(), m_chain->engine().sampleRate());
    });
    connect(m_projectWindow.get(), &ui::ProjectWindow::firstShown, this, [this] {
        QTextStream out(stdout);
        // Queued: the check may run before the event loop has started.
        ui::performMenuVerificationIfRequested(*m_projectWindow->menuBar(), QProcessEnvironment::systemEnvironment(),
                                               out, [] {
                                                   QMetaObject::invokeMethod(qApp, &QCoreApplication::quit,
                                                                             Qt::QueuedConnection);
                                               });
    });
}

QuorvelPlayerApp::~QuorvelPlayerApp()
{
    // Nothing plays on into the destruction of the engine, and the decoding warm-up has finished
    // before the application goes.
    player().reset();
    audio::DecodingLibrary::waitForBackgroundLoad();
    oscServer().close();
    m_delegate.reset();
    m_commands.reset();
    m_windows.reset();
    m_projectWindow.reset();
}

void QuorvelPlayerApp::startRemoteControl()
{
    const OscServerConfiguration osc = OscServerConfiguration::load(m_settings);
    if (!osc.enabled)
        return;
    // Told on the terminal; the player goes on without remote control.
    if (const std::optional<QString> problem = oscServer().listen(osc))
        QTextStream(stderr) << "quorvel-player: OSC: " << *problem << '\n';
}

void QuorvelPlayerApp::startMidiInput()
{
    // The port's state (waiting, connected, the API missing) on the terminal the application runs from.
    connect(&midi(), &remote::MidiRemoteControl::statusChanged, this,
            [](const QString& text) { QTextStream(stderr) << "quorvel-player: " << text << '\n'; });
    midi().apply(remote::MidiSettings::load(m_settings));
}

AudioPlaybackController& QuorvelPlayerApp::player()
{
    return m_chain->player();
}

PlaybackSession& QuorvelPlayerApp::session()
{
    return m_chain->session();
}

const audio::AudioEngine& QuorvelPlayerApp::engine() const
{
    return m_chain->engine();
}

PlaybackCommandCore& QuorvelPlayerApp::commandCore()
{
    return m_chain->commandCore();
}

OscRemoteServer& QuorvelPlayerApp::oscServer()
{
    return m_chain->oscServer();
}

remote::MidiRemoteControl& QuorvelPlayerApp::midi()
{
    return m_chain->midi();
}

void QuorvelPlayerApp::start(const std::optional<QString>& package, std::optional<ProjectRequest> request)
{
    m_delegate->applicationDidFinishLaunching();
    // A package given at start is open before the window first shows, so the operator never sees
    // the start screen flash by (a failure shows its alert over the start screen).
    if (package && ui::ProjectFileActions::isProjectPackagePath(*package))
        ui::ProjectFileActions::openProjectAt(*package, session(), *m_prompts);
    m_projectWindow->show();
    // From the event loop, so that the flow's panel opens over the shown window.
    if (request)
        QTimer::singleShot(0, this, [this, request = *request] { performProjectRequest(request); });
}

void QuorvelPlayerApp::openPackageFromSystem(const QString& path)
{
    bringProjectWindowForward();
    if (!ui::ProjectFileActions::isProjectPackagePath(path))
        return;
    ui::ProjectFileActions::openProjectAt(path, session(), *m_prompts);
}

void QuorvelPlayerApp::bringProjectWindowForward()
{
    if (!m_projectWindow->isVisible())
        m_projectWindow->show();
    ui::ApplicationWindows::bringForward(m_projectWindow.get());
}

void QuorvelPlayerApp::performProjectRequest(ProjectRequest request)
{
    // A panel or prompt that is already asking the operator finishes first: a second flow is not
    // stacked over it, the one waiting comes forward instead.
    if (QWidget* asking = QApplication::activeModalWidget()) {
        ui::ApplicationWindows::bringForward(asking);
        return;
    }
    bringProjectWindowForward();
    if (request == ProjectRequest::newProject)
        m_commands->createProject();
    else
        m_commands->openProject();
}

} // namespace quorvel
