// Loading, starting, halting and seeking cues; the position timer; the trim end and what
// happens at the end of a cue.
#include "AudioPlaybackController.h"

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "CueProjectStore.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const QString playFailedTitle = QStringLiteral("再生できません");
const QString playFailedMessage = QStringLiteral("音源ファイルと出力先を確認してください。");

} // namespace

void AudioPlaybackController::play(const Cue& cue, const QString& url, double masterVolume,
                                   std::optional<double> initialVolume, CueProjectStore* store)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    if (store)
        capturePlaybackContext(*store);
    cancelFadeStopTask();
    cancelCrossfade();
    stopTimer();

    PlayerPointer next = createPlayer(url);
    bool started = false;
    bool startFadeDue = false;
    if (next) {
        applyLoadedCueGains(cue, masterVolume);
        applyTrimWindow(cue);
        float volume = m_targetVolume;
        if (initialVolume)
            volume = float(std::max(*initialVolume, 0.0));
        else if (m_activeHasTrim) {
            volume = 0.0f;  // a trimmed cue opens with a short fade so that its cut start does not click
            startFadeDue = true;
        }
        next->setVolume(volume);
        // The start position before preparing: the decoder then fills from there at once instead of
        // filling from the top of the file first.
        const double window = std::max(m_activeTrimEnd - m_activeTrimStart, 0.0);
        const auto pending = m_pendingSeekProgress.constFind(cue.id);
        next->setCurrentTime(pending != m_pendingSeekProgress.constEnd() ? m_activeTrimStart + *pending * window
                                                                        : m_activeTrimStart);
        next->prepareToPlay();
        if (m_player)
            m_player->stop();
        started = next->play();
    }

    if (!started) {
        setError(playFailedTitle, playFailedMessage);
        retirePlayer(std::move(m_player));
        retirePlayer(std::move(next));
        setCurrentCueID(std::nullopt);
        setCurrentTime(0);
        setDuration(0);
        setPlayingState(PlaybackStatus::stopped);
        setMeterLevels(MeterLevels::silent());
        cancelTrimBoundary();
        return;
    }

    removePendingSeek(cue.id);
    retirePlayer(std::move(m_player));
    m_player = std::move(next);
    setCurrentCueID(cue.id);
    setCurrentTime(std::max(m_player->currentTime() - m_activeTrimStart, 0.0));
    setDuration(std::max(m_activeTrimEnd - m_activeTrimStart, 0.0));
    setPlayingState(PlaybackStatus::playing);
    startTimer();
    if (startFadeDue)
        m_player->setVolume(m_targetVolume, trimEdgeFade);
    scheduleTrimBoundary();
}

void AudioPlaybackController::prepare(const Cue& cue, const QString& url, double masterVolume,
                                      CueProjectStore& store, PlaybackStatus preparedStatus)
{
    {
        // What plays falls silent first (the stop goes out when this batch closes); opening and
        // decoding the next cue comes after it, not in front of it.
        const audio::AudioEngine::CommandBatch stopping(m_engine);
        capturePlaybackContext(store);
        removePendingSeek(cue.id);
        cancelFadeStopTask();
        cancelCrossfade();
        stopTimer();
        if (m_player)
            m_player->stop();
    }
    const audio::AudioEngine::CommandBatch batch(m_engine);

    PlayerPointer next = createPlayer(url);
    if (!next) {
        setError(QStringLiteral("音源を準備できません"), QStringLiteral("音源ファイルを確認してください。"));
        reset();
        return;
    }
    applyLoadedCueGains(cue, masterVolume);
    applyTrimWindow(cue);
    next->setVolume(m_targetVolume);
    next->setCurrentTime(m_activeTrimStart);
    next->prepareToPlay();
    retirePlayer(std::move(m_player));
    m_player = std::move(next);
    // A prepared cue waits: no timer and no trim end until it starts.
    cancelTrimBoundary();

    setCurrentCueID(cue.id);
    setCurrentTime(0);
    setDuration(std::max(m_activeTrimEnd - m_activeTrimStart, 0.0));
    setPlayingState(preparedStatus);
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::togglePlayback(const std::optional<Cue>& cue, CueProjectStore& store)
{
    if (!cue)
        return;
    m_activeStore = &store;
    if (m_currentCueID == cue->id && m_player) {
        if (m_player->isPlaying())
            pause();
        else
            resume();
        return;
    }
    play(*cue, audioUrl(store, *cue), store.project().masterVolume, std::nullopt, &store);
}

void AudioPlaybackController::playOrResume(const std::optional<Cue>& cue, CueProjectStore& store)
{
    if (!cue)
        return;
    m_activeStore = &store;
    if (m_currentCueID == cue->id && m_player) {
        resume();
        return;
    }
    play(*cue, audioUrl(store, *cue), store.project().masterVolume, std::nullopt, &store);
}

void AudioPlaybackController::pause()
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    cancelFade(true);
    cancelTrimBoundary();
    if (m_player)
        m_player->pause();
    setPlayingState(PlaybackStatus::paused);
    stopTimer();
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::resume()
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    cancelFade(true);
    if (!m_player)
        return;
    if (m_duration > 0 && m_player->currentTime() >= m_activeTrimEnd - trimEdgeFade) {
        m_player->setCurrentTime(m_activeTrimStart);
        setCurrentTime(0);
    }
    if (m_player->play()) {
        setPlayingState(PlaybackStatus::playing);
        startTimer();
        scheduleTrimBoundary();
        return;
    }
    setError(playFailedTitle, playFailedMessage);
    setPlayingState(PlaybackStatus::stopped);
}

void AudioPlaybackController::stopHoldingPosition(PlaybackStatus preparedStatus)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    cancelFade(true);
    cancelTrimBoundary();
    if (m_player)
        m_player->pause();
    setPlayingState(preparedStatus);
    stopTimer();
    updatePlaybackTime();
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::rewind(PlaybackStatus preparedStatus)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    cancelFade(true);
    cancelTrimBoundary();
    if (m_player) {
        m_player->pause();
        m_player->setCurrentTime(m_activeTrimStart);
    }
    setCurrentTime(0);
    setPlayingState(preparedStatus);
    stopTimer();
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::reset()
{
    cancelFadeStopTask();
    cancelCrossfade();
    cancelTrimBoundary();
    stopTimer();
    retirePlayer(std::move(m_player));
    m_activeStore = nullptr;
    setPlaybackPlaylistID(std::nullopt);
    m_activePlaylistCues.clear();
    m_activeTrimStart = 0;
    m_activeTrimEnd = 0;
    m_activeHasTrim = false;
    if (!m_pendingSeekProgress.isEmpty()) {
        m_pendingSeekProgress.clear();
        emit pendingSeekProgressChanged();
    }
    setCurrentCueID(std::nullopt);
    setCurrentTime(0);
    setDuration(0);
    setPlayingState(PlaybackStatus::stopped);
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::seekFromWaveform(const QUuid& cueID, double progress)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    const double p = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (m_currentCueID == cueID) {
        if (m_player) {
            m_player->setCurrentTime(m_activeTrimStart + p * m_duration);
            updateState();
            scheduleTrimBoundary();
        }
        return;
    }
    if (m_pendingSeekProgress.value(cueID, -1.0) != p || !m_pendingSeekProgress.contains(cueID)) {
        m_pendingSeekProgress.insert(cueID, p);
        emit pendingSeekProgressChanged();
    }
}

void AudioPlaybackController::startTimer()
{
    stopTimer();
    m_timer = m_scheduler.scheduleRepeating(timerInterval, [this] { updateState(); });
}

void AudioPlaybackController::stopTimer()
{
    m_scheduler.cancel(m_timer);
    m_timer = PlaybackScheduler::noTask;
}

void AudioPlaybackController::updateState()
{
    if (!m_player)
        return;
    updatePlaybackTime();
    if (m_meterUpdatesEnabled)
        updateMeterLevels();
}

void AudioPlaybackController::updatePlaybackTime()
{
    if (!m_player)
        return;
    const double window = std::max(m_activeTrimEnd - m_activeTrimStart, 0.0);
    const double time = std::min(std::max(m_player->currentTime() - m_activeTrimStart, 0.0), window);
    // Small moves are not published: the displays show tenths at most.
    if (std::abs(m_currentTime - time) >= 0.04)
        setCurrentTime(time);
    setDuration(window);
}

void AudioPlaybackController::cancelTrimBoundary()
{
    m_scheduler.cancel(m_trimBoundaryTask);
    m_trimBoundaryTask = PlaybackScheduler::noTask;
}

void AudioPlaybackController::scheduleTrimBoundary()
{
    cancelTrimBoundary();
    if (!m_player || !m_isPlaying)
        return;
    const double remaining = std::max(m_activeTrimEnd - m_player->currentTime(), 0.0);
    // The player object cuts the sound itself, to the frame, at the window's end: a trimmed cue
    // with a 5 ms ramp that lands on silence there, an untrimmed one without. So the sound stops
    // where the status does even when the recorded length falls short of the file (an empty
    // window sounds not at all); for a true length the cut coincides with the file's end.
    m_player->armEnd(m_activeTrimEnd, m_activeHasTrim ? std::min(remaining, trimEdgeFade) : 0.0);
    const QPointer<audio::AudioFilePlayer> startedFor = m_player.get();
    // Still meant for the cue that is sounding now.
    const auto stillCurrent = [this, startedFor] { return startedFor && startedFor == m_player.get() && m_isPlaying; };
    // The sound starts up to a period after this call: wait until the player has played to the
    // trim end, so that a repeat or the next cue never cuts the last frames.
    const auto stillToPlay = [this, stillCurrent]() -> double {
        if (!stillCurrent() || !m_player->isPlaying() || m_player->hasPlayedTo(m_activeTrimEnd))
            return 0.0;
        return std::max(m_activeTrimEnd - m_player->currentTime(), PlaybackScheduler::soundRecheckInterval);
    };
    m_scheduler.scheduleWhenDone(m_trimBoundaryTask, remaining, PlaybackScheduler::soundWaitLimit, stillToPlay, [this, stillCurrent] {
        if (stillCurrent())
            handlePlaybackBoundary();
    });
}

void AudioPlaybackController::handlePlaybackBoundary()
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    cancelTrimBoundary();

    if (m_repeatMode == RepeatMode::one && m_player) {
        m_player->pause();
        m_player->setCurrentTime(m_activeTrimStart);
        m_player->setVolume(m_activeHasTrim ? 0.0f : m_targetVolume);
        setCurrentTime(0);
        if (m_player->play()) {
            if (m_activeHasTrim)
                m_player->setVolume(m_targetVolume, trimEdgeFade);
            setPlayingState(PlaybackStatus::playing);
            startTimer();
            scheduleTrimBoundary();
        } else {
            setPlayingState(PlaybackStatus::stopped);
        }
        return;
    }

    if (m_repeatMode == RepeatMode::all && m_activeStore && m_currentCueID) {
        const auto found = std::find_if(m_activePlaylistCues.begin(), m_activePlaylistCues.end(),
                                        [this](const Cue& cue) { return cue.id == *m_currentCueID; });
        if (found != m_activePlaylistCues.end()) {
            const qsizetype index = found - m_activePlaylistCues.begin();
            const Cue next = m_activePlaylistCues[(index + 1) % m_activePlaylistCues.size()];
            CueProjectStore& store = *m_activeStore;
            if (store.project().activePlaylistID == m_playbackPlaylistID)
                store.setSelectedCueID(next.id);
            play(next, audioUrl(store, next), store.project().masterVolume, std::nullopt, nullptr);
            return;
        }
    }

    setPlayingState(PlaybackStatus::stopped);
    setCurrentTime(m_duration);
    setMeterLevels(MeterLevels::silent());
    stopTimer();
    // The player object keeps running: a trimmed cue's player sounds silently on to the end of
    // its file, whose notification comes back here once more.
}

void AudioPlaybackController::audioPlayerDidFinishPlaying(audio::AudioFilePlayer* player, bool successfully)
{
    (void)successfully;
    if (player != m_player.get())
        return;
    if (m_repeatMode == RepeatMode::one && player->currentTime() < m_activeTrimEnd - 0.001)
        return;
    handlePlaybackBoundary();
}

} // namespace quorvel
