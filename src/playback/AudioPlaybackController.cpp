// Construction, published state, player objects and output devices of the cue player.
#include "AudioPlaybackController.h"

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "CrossfadePlanning.h"
#include "OutputDeviceHardware.h"
#include "PlaybackProject.h"
#include "TrimPreviewController.h"

#include <algorithm>

namespace quorvel {

using audio::AudioFilePlayer;

// Starts the parts and joins their signals. m_fades is given m_loaded and m_retired by reference,
// so those two are declared, and therefore built, before it. The connections are in place before
// the refresh at the end, so whatever that first refresh signals reaches the window and the output
// state. From then on the timer's ticks run updateState().
AudioPlaybackController::AudioPlaybackController(audio::AudioEngine& engine, PlaybackScheduler& scheduler,
                                                 OutputDeviceHardware& devices, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_scheduler(scheduler)
    , m_outputs(devices)
    , m_retired(scheduler, *this)
    , m_loaded(scheduler)
    , m_fades(scheduler, m_loaded, m_retired)
    , m_timer(scheduler, [this] { updateState(); })
{
    connect(&m_outputs, &OutputDeviceSelection::devicesChanged, this, &AudioPlaybackController::outputDevicesChanged);
    connect(&m_outputs, &OutputDeviceSelection::selectedUIDChanged, this,
            &AudioPlaybackController::selectedOutputDeviceUIDChanged);
    connect(&m_outputs, &OutputDeviceSelection::chosen, this, &AudioPlaybackController::applyOutputDeviceToActivePlayers);
    // A failed pick publishes its error and reads the device list afresh. The finished signal goes
    // out after success and failure alike, and last, so a listener that reacts to it already finds
    // the error set.
    connect(&m_outputs, &OutputDeviceSelection::pickFinished, this,
            [this](const std::optional<OutputDeviceSelection::Failure>& failure) {
                if (failure) {
                    setError(failure->title, failure->message);
                    refreshOutputDevices();
                }
                emit outputDeviceSelectionFinished();
            });
    connect(&m_outputs, &OutputDeviceSelection::devicesChanged, &m_outputState,
            [this] { m_outputState.rememberDeviceNames(m_outputs.devices()); });
    m_outputState.follow(engine);
    refreshOutputDevices();
}

// The caller owns the preview. The controller keeps a QPointer to it, which turns null when the
// preview is destroyed, so the two need not be told of each other's end.
std::unique_ptr<TrimPreviewController> AudioPlaybackController::makeTrimPreview()
{
    auto preview = std::make_unique<TrimPreviewController>(m_engine, m_scheduler);
    // Entries of previews destroyed since the last call are dropped here, which keeps the list
    // from growing with every opening of the editor.
    m_trimPreviews.removeAll(nullptr);
    m_trimPreviews.append(preview.get());
    return preview;
}

void AudioPlaybackController::stopTrimPreviews()
{
    // An entry may be null: a preview destroyed after the last makeTrimPreview() stays in the list
    // until the next one.
    for (const QPointer<TrimPreviewController>& preview : std::as_const(m_trimPreviews))
        if (preview)
            preview->stop();
}

// The parts cancel their own tasks.
AudioPlaybackController::~AudioPlaybackController() = default;

// While a cue plays, armSeam() runs even for an unchanged mode: it keeps a follower that still
// fits and drops one that does not. Going from all to off, for example, leaves no next cue, so the
// armed one is let go. A halted cue needs nothing here, as its next start arms the seam.
void AudioPlaybackController::setRepeatMode(RepeatMode mode)
{
    if (m_repeatMode != mode) {
        m_repeatMode = mode;
        emit repeatModeChanged();
    }
    // Repeats are made at the end of a cue: a player object plays its file once, and what the
    // mode plays next is armed to start on the frame where the cue's sound ends.
    if (m_isPlaying)
        armSeam();
}

void AudioPlaybackController::clearError()
{
    if (m_errorTitle) {
        m_errorTitle.reset();
        emit errorTitleChanged();
    }
    if (m_errorMessage) {
        m_errorMessage.reset();
        emit errorMessageChanged();
    }
}

double AudioPlaybackController::progress() const
{
    // Guards the division: duration is 0 while no cue is loaded. Otherwise 12 s into a 48 s window
    // gives 0.25.
    if (m_duration <= 0)
        return 0;
    return std::clamp(m_currentTime / m_duration, 0.0, 1.0);
}

double AudioPlaybackController::waveformProgress(const QUuid& cueID) const
{
    // With no cue loaded the empty optional equals no id, so the answer comes from the pending
    // seeks.
    if (m_currentCueID == cueID)
        return progress();
    return m_pendingSeekProgress.value(cueID, 0.0);
}

// As in the setters below, the value is stored before the signal goes out, so a slot that reads it
// back sees the new one, and setting an equal value emits nothing.
void AudioPlaybackController::setIsPlaying(bool value)
{
    if (m_isPlaying != value) {
        m_isPlaying = value;
        emit isPlayingChanged();
    }
}

void AudioPlaybackController::setPlaybackStatus(PlaybackStatus value)
{
    if (m_playbackStatus != value) {
        m_playbackStatus = value;
        emit playbackStatusChanged();
    }
}

void AudioPlaybackController::setCurrentCueID(const std::optional<QUuid>& value)
{
    if (m_currentCueID != value) {
        m_currentCueID = value;
        emit currentCueIDChanged();
    }
}

void AudioPlaybackController::setPlaybackPlaylistID(const std::optional<QUuid>& value)
{
    if (m_playbackPlaylistID != value) {
        m_playbackPlaylistID = value;
        emit playbackPlaylistIDChanged();
    }
}

void AudioPlaybackController::setCurrentTime(double value)
{
    // The comparison is exact; it is updatePlaybackTime() that holds back moves under 0.04 s
    // before they get here.
    if (m_currentTime != value) {
        m_currentTime = value;
        emit currentTimeChanged();
    }
}

void AudioPlaybackController::setDuration(double value)
{
    if (m_duration != value) {
        m_duration = value;
        emit durationChanged();
    }
}

void AudioPlaybackController::setMeterLevels(const MeterLevels& value)
{
    if (m_meterLevels != value) {
        m_meterLevels = value;
        emit meterLevelsChanged();
    }
}

// Title and message are compared separately, so the same failure reported twice without a
// clearError() between emits nothing the second time. The title's signal goes out before the
// message is stored.
void AudioPlaybackController::setError(const QString& title, const QString& message)
{
    if (m_errorTitle != title) {
        m_errorTitle = title;
        emit errorTitleChanged();
    }
    if (m_errorMessage != message) {
        m_errorMessage = message;
        emit errorMessageChanged();
    }
}

void AudioPlaybackController::removePendingSeek(const QUuid& cueID)
{
    if (m_pendingSeekProgress.remove(cueID) > 0)
        emit pendingSeekProgressChanged();
}

// Derives isPlaying from the status, so the two agree once this returns. Call it before
// scheduleTrimBoundary() or armSeam(): both read m_isPlaying and drop the follower when it is
// false.
void AudioPlaybackController::setPlayingState(PlaybackStatus status)
{
    setIsPlaying(status == PlaybackStatus::playing);
    setPlaybackStatus(status);
}

// Keeps the cues of the playlist shown as they are now. Repeat-all and crossfade move on in this
// list, even if the operator shows another playlist meanwhile. Callers must have checked
// m_project.
void AudioPlaybackController::capturePlaybackContext()
{
    m_followsPlaylist = true;
    setPlaybackPlaylistID(m_project->activePlaylistID());
    m_activePlaylistCues = m_project->activePlaylistCues();
}

void AudioPlaybackController::preopen(const Cue& cue)
{
    if (m_project)
        m_preopened.preopen(m_project->audioPath(cue));
}

void AudioPlaybackController::preopenNextCrossfadeCue()
{
    if (!m_project || !m_currentCueID)
        return;
    // The list may hold an older state of the cue, so the project's present one is preferred, and
    // the kept one serves when the project no longer has it.
    if (const std::optional<Cue> next = nextCrossfadeCue(*m_currentCueID, m_activePlaylistCues))
        preopen(m_project->cue(next->id).value_or(*next));
}

// Uses the file opened ahead if there is one, else opens it now. Returns null when that fails and
// publishes nothing: the caller decides whether it is an error, as in startCue(), or can be passed
// over, as in armSeam().
AudioPlaybackController::PlayerPointer AudioPlaybackController::createPlayer(const QString& url)
{
    PlayerPointer player;
    if (std::unique_ptr<AudioFileReader> opened = m_preopened.take(url)) {
        player = AudioFilePlayer::create(m_engine, url, std::move(opened));
    } else {
        auto created = AudioFilePlayer::create(m_engine, url);
        if (!created)
            return nullptr;
        player = std::move(created.value());
    }
    // The handler gets the pointer to compare it with the loaded player, so the end of an outgoing
    // or retired player object is ignored.
    AudioFilePlayer* raw = player.get();
    // Delivered on the main thread by the engine's poll.
    connect(raw, &AudioFilePlayer::finishedPlaying, this,
            [this, raw](bool successfully) { audioPlayerDidFinishPlaying(raw, successfully); });
    // Set before the caller starts the player, so that its first sound already goes to the chosen
    // output.
    player->setCurrentDevice(m_outputs.setting());
    return player;
}

void AudioPlaybackController::applyOutputDeviceToActivePlayers()
{
    const std::optional<QString> device = m_outputs.setting();
    // The chosen device's output opens now, not with the first cue: the first GO of a show then
    // sounds as promptly as every later one.
    (void)m_engine.openOutput(device);
    if (AudioFilePlayer* player = m_loaded.player())
        player->setCurrentDevice(device);
    // Without this a crossfade under way would be split between the old and the new device.
    if (AudioFilePlayer* outgoing = m_fades.outgoingPlayer())
        outgoing->setCurrentDevice(device);
    // The follower got its device when it was created, before this choice, and would take over on
    // the old one.
    if (AudioFilePlayer* follower = m_loaded.follower())
        follower->setCurrentDevice(device);
}

void AudioPlaybackController::refreshOutputDevices()
{
    m_outputs.refresh();
}

void AudioPlaybackController::selectOutputDevice(const QString& uid)
{
    m_outputs.select(uid);
}

} // namespace quorvel
