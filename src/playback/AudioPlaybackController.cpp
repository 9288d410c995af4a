// Construction, published state, player objects and output devices of the cue player.
#include "AudioPlaybackController.h"

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "OutputDeviceHardware.h"
#include "PlaybackProject.h"
#include "TrimPreviewController.h"

#include <algorithm>

namespace quorvel {

using audio::AudioFilePlayer;

AudioPlaybackController::AudioPlaybackController(audio::AudioEngine& engine, PlaybackScheduler& scheduler,
                                                 OutputDeviceHardware& devices, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_scheduler(scheduler)
    , m_devices(devices)
{
    refreshOutputDevices();
}

std::unique_ptr<TrimPreviewController> AudioPlaybackController::makeTrimPreview() const
{
    return std::make_unique<TrimPreviewController>(m_engine, m_scheduler);
}

AudioPlaybackController::~AudioPlaybackController()
{
    for (PlaybackScheduler::TaskId task : {m_timer, m_fadeStopTask, m_crossfadeTask, m_trimBoundaryTask, m_retiredCleanup})
        m_scheduler.cancel(task);
}

void AudioPlaybackController::setRepeatMode(RepeatMode mode)
{
    if (m_repeatMode != mode) {
        m_repeatMode = mode;
        emit repeatModeChanged();
    }
    // Repeats are made at the end of a cue (audioPlayerDidFinishPlaying): a player object plays
    // its file once.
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
    if (m_duration <= 0)
        return 0;
    return std::clamp(m_currentTime / m_duration, 0.0, 1.0);
}

double AudioPlaybackController::waveformProgress(const QUuid& cueID) const
{
    if (m_currentCueID == cueID)
        return progress();
    return m_pendingSeekProgress.value(cueID, 0.0);
}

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

void AudioPlaybackController::setOutputDevices(const QList<AudioOutputDevice>& value)
{
    if (m_outputDevices != value) {
        m_outputDevices = value;
        emit outputDevicesChanged();
    }
}

void AudioPlaybackController::setSelectedOutputDeviceUID(const QString& value)
{
    if (m_selectedOutputDeviceUID != value) {
        m_selectedOutputDeviceUID = value;
        emit selectedOutputDeviceUIDChanged();
    }
    applyOutputDeviceToActivePlayers();
}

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

void AudioPlaybackController::setPlayingState(PlaybackStatus status)
{
    setIsPlaying(status == PlaybackStatus::playing);
    setPlaybackStatus(status);
}

void AudioPlaybackController::capturePlaybackContext()
{
    m_followsPlaylist = true;
    setPlaybackPlaylistID(m_project->activePlaylistID());
    m_activePlaylistCues = m_project->activePlaylistCues();
}

AudioPlaybackController::PlayerPointer AudioPlaybackController::createPlayer(const QString& url)
{
    auto created = AudioFilePlayer::create(m_engine, url);
    if (!created)
        return nullptr;
    PlayerPointer player = std::move(created.value());
    AudioFilePlayer* raw = player.get();
    // Delivered on the main thread by the engine's poll.
    connect(raw, &AudioFilePlayer::finishedPlaying, this,
            [this, raw](bool successfully) { audioPlayerDidFinishPlaying(raw, successfully); });
    player->setCurrentDevice(outputDeviceSetting());
    return player;
}

void AudioPlaybackController::applyTrimWindow(const Cue& cue)
{
    m_activeTrimStart = cue.normalizedTrimStart();
    m_activeTrimEnd = cue.normalizedTrimEnd();
    m_activeHasTrim = cue.hasTrim();
}

void AudioPlaybackController::applyLoadedCueGains(const Cue& cue, double masterVolume)
{
    m_activeCueVolume = float(std::clamp(cue.volume, 0.0, maximumCueVolume));
    m_activeMasterVolume = float(std::clamp(masterVolume, 0.0, 1.0));
    // From the stored values as they are; the limited copies drive the meters.
    m_targetVolume = float(std::max(masterVolume * cue.volume, 0.0));
}

std::optional<QString> AudioPlaybackController::outputDeviceSetting() const
{
    if (m_selectedOutputDeviceUID.isEmpty())
        return std::nullopt;
    return m_selectedOutputDeviceUID;
}

void AudioPlaybackController::applyOutputDeviceToActivePlayers()
{
    const std::optional<QString> device = outputDeviceSetting();
    // The chosen device's output opens now, not with the first cue: the first GO of a show then
    // sounds as promptly as every later one.
    (void)m_engine.openOutput(device);
    if (m_player)
        m_player->setCurrentDevice(device);
    if (m_crossfadeOutgoingPlayer)
        m_crossfadeOutgoingPlayer->setCurrentDevice(device);
}

void AudioPlaybackController::retirePlayer(PlayerPointer player)
{
    if (!player)
        return;
    player->disconnect(this);
    player->stop();
    m_retiredPlayers.push_back(std::move(player));
    if (m_retiredCleanup == PlaybackScheduler::noTask)
        m_retiredCleanup = m_scheduler.schedule(0, [this] {
            m_retiredCleanup = PlaybackScheduler::noTask;
            m_retiredPlayers.clear();
        });
}

double AudioPlaybackController::playerPosition() const
{
    return m_player ? m_player->currentTime() : 0.0;
}

void AudioPlaybackController::refreshOutputDevices()
{
    const QList<AudioOutputDevice> devices = m_devices.outputDevices();
    setOutputDevices(devices);
    const auto hasUid = [&devices](const QString& uid) {
        return std::any_of(devices.begin(), devices.end(),
                           [&uid](const AudioOutputDevice& device) { return device.uid == uid; });
    };
    if (!m_selectedOutputDeviceUID.isEmpty() && hasUid(m_selectedOutputDeviceUID))
        return;
    QString choice;
    if (const std::optional<QString> systemDefault = m_devices.defaultOutputDeviceUID())
        choice = *systemDefault;
    else if (!devices.isEmpty())
        choice = devices.first().uid;
    setSelectedOutputDeviceUID(choice);
}

void AudioPlaybackController::selectOutputDevice(const QString& uid)
{
    const bool listed = std::any_of(m_outputDevices.begin(), m_outputDevices.end(),
                                    [&uid](const AudioOutputDevice& device) { return device.uid == uid; });
    if (!listed) {
        setError(QStringLiteral("出力先が見つかりません"), QStringLiteral("機器を接続し直して、再読み込みしてください。"));
        refreshOutputDevices();
        return;
    }
    if (m_devices.setDefaultOutputDevice(uid) == 0) {
        setSelectedOutputDeviceUID(uid);
        return;
    }
    setError(QStringLiteral("出力先を変更できません"), QStringLiteral("機器の接続状態を確認してください。"));
    refreshOutputDevices();
}

} // namespace quorvel
