#include "PlayCommandLine.h"

#include "AudioBackendSelection.h"
#include "AudioEngine.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "DecodingLibrary.h"
#include "DecodingWarmUp.h"
#include "InputLineReader.h"
#include "MidiRemoteControl.h"
#include "MidiSettings.h"
#include "OperatorConsole.h"
#include "OscRemoteServer.h"
#include "OscServerConfiguration.h"
#include "PlaybackChain.h"
#include "PlaybackCommandCore.h"
#include "RepeatMode.h"
#include "SubcommandArguments.h"
#include "UserSettings.h"

#include <QDir>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

namespace quorvel::PlayCommandLine {

namespace {

const QString playCommand = QStringLiteral("play");

struct Options {
    QString package;
    std::optional<QString> playlist;
    std::optional<QString> device;
    std::optional<RepeatMode> repeat;
    std::optional<OscServerConfiguration> osc;
    std::optional<QString> midiPort;
    std::optional<remote::MidiApi> midiApi;
};

// The passcode for remote senders is the machine's, as the window application keeps it.
OscServerConfiguration machineOscConfiguration()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, UserSettings::organization,
                             UserSettings::application);
    OscServerConfiguration configuration;
    configuration.passcode = OscServerConfiguration::load(settings).passcode;
    return configuration;
}

int usage(QTextStream& err)
{
    err << "usage: " << usageLines().constFirst() << '\n';
    err.flush();
    return 2;
}

std::optional<Options> parse(const QStringList& arguments)
{
    const std::optional<SubcommandArguments> parsed = SubcommandArguments::parse(
        arguments, {QStringLiteral("--playlist"), QStringLiteral("--device"), QStringLiteral("--repeat"),
                    QStringLiteral("--osc"), QStringLiteral("--midi"), QStringLiteral("--midi-api")});
    if (!parsed)
        return std::nullopt;
    Options options{parsed->positional, parsed->option(QStringLiteral("--playlist")),
                    parsed->option(QStringLiteral("--device")), std::nullopt, std::nullopt,
                    parsed->option(QStringLiteral("--midi")), std::nullopt};
    if (options.midiPort && options.midiPort->isEmpty())
        return std::nullopt;
    if (const std::optional<QString> api = parsed->option(QStringLiteral("--midi-api"))) {
        options.midiApi = remote::MidiApis::fromName(*api);
        if (!options.midiApi || !options.midiPort)
            return std::nullopt;
    }
    if (const std::optional<QString> repeat = parsed->option(QStringLiteral("--repeat"))) {
        options.repeat = repeatModeFromRawValue(*repeat);
        if (!options.repeat)
            return std::nullopt;
    }
    if (const std::optional<QString> osc = parsed->option(QStringLiteral("--osc"))) {
        options.osc = OscServerConfiguration::withListenArgument(*osc, machineOscConfiguration());
        if (!options.osc)
            return std::nullopt;
    }
    return options;
}

std::optional<QUuid> playlistNamed(const CueProject& project, const QString& name)
{
    for (const CuePlaylist& playlist : project.playlists)
        if (playlist.name == name)
            return playlist.id;
    return std::nullopt;
}

} // namespace

QStringList usageLines()
{
    return {QStringLiteral("quorvel-player play PACKAGE [--playlist NAME] [--device UID] [--repeat off|one|all] "
                           "[--osc [ADDRESS:]PORT] [--midi PORT [--midi-api alsa|jack]]")};
}

bool isSubcommand(const QStringList& arguments)
{
    return arguments.size() >= 2 && arguments.at(1) == playCommand;
}

std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (!isSubcommand(arguments))
        return std::nullopt;
    const std::optional<Options> options = parse(arguments);
    if (!options)
        return usage(err);

    // A private support folder: a store clears stale undo storage in its support folder when it
    // starts, and the application's own must be left alone.
    QTemporaryDir supportFolder;
    if (!supportFolder.isValid())
        return reportFailure(err, supportFolder.errorString());
    CueProjectStore store(supportFolder.path());
    if (auto opened = store.openProjectForPlaybackOnly(options->package); !opened)
        return reportFailure(err, describe(opened.error()));
    if (options->playlist) {
        const std::optional<QUuid> playlist = playlistNamed(store.project(), *options->playlist);
        if (!playlist)
            return reportFailure(err, QStringLiteral("No playlist named \"%1\"").arg(*options->playlist));
        store.selectPlaylist(playlist);
    }
    const QList<Cue>& cues = store.project().cues;
    store.setSelectedCueID(cues.isEmpty() ? std::nullopt : std::optional<QUuid>(cues.first().id));
    // --repeat stands for the show's repeat mode in this run (the package is never saved); the
    // playback session gives the player the show's.
    if (options->repeat) {
        const QString mode = repeatModeRawValue(*options->repeat);
        store.correctProject([&mode](CueProject& project) { project.repeatMode = mode; });
    }

    // The machine's GO guard holds for the pipe as for the window.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, UserSettings::organization, UserSettings::application);
    const auto reportLine = [&err](const QString& line) {
        err << line << '\n';
        err.flush();
    };
    PlaybackChain chain(store, audio::createSystemBackend(), settings, PlaybackChain::Reports{reportLine, true});
    AudioPlaybackController& player = chain.player();
    PlaybackCommandCore& commands = chain.commandCore();
    // Decoding is set up while the operator gets ready, so that the first GO costs what any other does.
    audio::DecodingWarmUp::startInBackground(QDir::tempPath(), chain.engine().sampleRate());
    // A quit during the warm-up waits for it, so that it never runs on into the program's exit.
    const auto finishWarmUp = qScopeGuard([] { audio::DecodingLibrary::waitForBackgroundLoad(); });
    if (options->device) {
        // Nothing plays yet: waiting here for the server to take the device costs no one anything.
        QEventLoop pick;
        QObject::connect(&player, &AudioPlaybackController::outputDeviceSelectionFinished, &pick, &QEventLoop::quit);
        player.selectOutputDevice(*options->device);
        if (player.isSelectingOutputDevice())
            pick.exec();
        if (player.errorTitle())
            return reportFailure(err, QStringLiteral("%1: %2\n%3")
                                    .arg(*options->device, *player.errorTitle(), player.errorMessage().value_or(QString())));
    }
    if (options->osc) {
        if (const std::optional<QString> problem = chain.oscServer().listen(*options->osc))
            return reportFailure(err, QStringLiteral("OSC: ") + *problem);
    }
    OperatorConsole console(commands, out, err);
    // Fired by MIDI: the port from the command line; the API (unless given), the device ID and the
    // mappings from this machine's settings. It plays on after the end of input, until "quit".
    const bool midi = options->midiPort.has_value();
    if (midi) {
        remote::MidiSettings midiSettings = remote::MidiSettings::load(settings);
        midiSettings.portName = *options->midiPort;
        midiSettings.api = options->midiApi.value_or(midiSettings.api);
        midiSettings.enabled = true;
        QObject::connect(&commands, &PlaybackCommandCore::commandHandled, &console,
                         [&](const PlaybackCommand& command, PlaybackCommandOutcome) {
                             err << PlaybackCommands::sourceName(command.source) << ' ' << command.sender << ": "
                                 << PlaybackCommands::name(command);
                             if (command.cueNumber > 0)
                                 err << ' ' << command.cueNumber;
                             err << '\n';
                             err.flush();
                             console.report();
                         });
        QObject::connect(&chain.midi(), &remote::MidiRemoteControl::statusChanged, &console, [&err](const QString& text) {
            err << text << '\n';
            err.flush();
        });
        chain.midi().apply(midiSettings);
    }
    InputLineReader input(STDIN_FILENO);
    QEventLoop loop;
    bool inputEnded = false;
    const auto finish = [&] {
        input.stop();
        if (player.isPlaying())
            player.reset();
        console.report();
        loop.exit(0);
    };
    QObject::connect(&input, &InputLineReader::lineRead, &loop, [&](const QString& line) {
        if (console.handleLine(line) == OperatorConsole::Outcome::quit)
            finish();
    });
    QObject::connect(&input, &InputLineReader::finished, &loop, [&] {
        // A player fired remotely goes on without a terminal, until "quit" or a signal ends it.
        if (options->osc)
            return;
        inputEnded = true;
        if (!midi && !player.isPlaying())
            finish();
    });
    // After the end of input the player goes on until nothing plays (a repeat can go on for ever).
    // Queued: the change that stopped it completes first, so its state line is the last one.
    QObject::connect(
        &player, &AudioPlaybackController::isPlayingChanged, &loop,
        [&] {
            if (inputEnded && !midi && !player.isPlaying())
                finish();
        },
        Qt::QueuedConnection);
    input.start();
    const int exitCode = loop.exec();
    player.reset();
    return exitCode;
}

} // namespace quorvel::PlayCommandLine
