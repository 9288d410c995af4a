// Loading, starting, halting and seeking cues; the position timer; the trim end and what
// happens at the end of a cue.
#include "AudioPlaybackController.h"

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "PlaybackProject.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

using audio::AudioFilePlayer;

namespace {

const QString playFailedTitle = QStringLiteral("再生できません");
const QString playFailedMessage = QStringLiteral("音源ファイルと出力先を確認してください。");

} // namespace

void AudioPlaybackController::play(const Cue& cue)
{
    if (m_project)
        startCue(cue, std::nullopt, true);
}

void AudioPlaybackController::startCue(const Cue& cue, std::optional<double> initialVolume, bool capturesPlaylist)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    const QString url = m_project->audioPath(cue);
    const double masterVolume = m_project->masterVolume();
    if (capturesPlaylist)
        capturePlaybackContext();
    m_fades.cancelFadeOut();
    m_fades.cancelCrossfade();
    m_timer.stop();
    dropSeam();

    PlayerPointer next = createPlayer(url);
    bool started = false;
    bool startFadeDue = false;
    if (next) {
        m_loaded.setGains(cue.volume, masterVolume);
        m_loaded.setTrimWindow(cue);
        float volume = m_loaded.targetVolume();
        if (initialVolume)
            volume = float(std::max(*initialVolume, 0.0));
        else if (m_loaded.hasTrim()) {
            volume = 0.0f;  // a trimmed cue opens with a short fade so that its cut start does not click
            startFadeDue = true;
        }
        next->setVolume(volume);
        // The start position before preparing: the decoder then fills from there at once instead of
        // filling from the top of the file first.
        const double trimStart = m_loaded.trimStart();
        const auto pending = m_pendingSeekProgress.constFind(cue.id);
        next->setCurrentTime(pending != m_pendingSeekProgress.constEnd() ? trimStart + *pending * m_loaded.windowLength()
                                                                        : trimStart);
        next->prepareToPlay();
        if (AudioFilePlayer* previous = m_loaded.player())
            previous->stop();
        started = next->play();
    }

    if (!started) {
        setError(playFailedTitle, playFailedMessage);
        m_retired.retire(m_loaded.take());
        m_retired.retire(std::move(next));
        setCurrentCueID(std::nullopt);
        setCurrentTime(0);
        setDuration(0);
        setPlayingState(PlaybackStatus::stopped);
        setMeterLevels(MeterLevels::silent());
        cancelTrimBoundary();
        return;
    }

    removePendingSeek(cue.id);
    m_retired.retire(m_loaded.take());
    m_loaded.load(std::move(next));
    setCurrentCueID(cue.id);
    setCurrentTime(std::max(m_loaded.player()->currentTime() - m_loaded.trimStart(), 0.0));
    setDuration(m_loaded.windowLength());
    setPlayingState(PlaybackStatus::playing);
    m_timer.start();
    if (startFadeDue)
        TrimEdge::fadeIn(*m_loaded.player(), m_loaded.targetVolume());
    scheduleTrimBoundary();
    preopenNextCrossfadeCue();
}

void AudioPlaybackController::prepare(const Cue& cue, PlaybackStatus preparedStatus)
{
    if (!m_project)
        return;
    const QString url = m_project->audioPath(cue);
    const double masterVolume = m_project->masterVolume();
    {
        // What plays falls silent first (the stop goes out when this batch closes); opening and
        // decoding the next cue comes after it, not in front of it.
        const audio::AudioEngine::CommandBatch stopping(m_engine);
        capturePlaybackContext();
        removePendingSeek(cue.id);
        m_fades.cancelFadeOut();
        m_fades.cancelCrossfade();
        m_timer.stop();
        if (AudioFilePlayer* previous = m_loaded.player())
            previous->stop();
    }
    const audio::AudioEngine::CommandBatch batch(m_engine);

    PlayerPointer next = createPlayer(url);
    if (!next) {
        setError(QStringLiteral("音源を準備できません"), QStringLiteral("音源ファイルを確認してください。"));
        reset();
        return;
    }
    m_loaded.setGains(cue.volume, masterVolume);
    m_loaded.setTrimWindow(cue);
    next->setVolume(m_loaded.targetVolume());
    next->setCurrentTime(m_loaded.trimStart());
    next->prepareToPlay();
    m_retired.retire(m_loaded.take());
    m_loaded.load(std::move(next));
    // A prepared cue waits: no timer and no trim end until it starts.
    cancelTrimBoundary();

    setCurrentCueID(cue.id);
    setCurrentTime(0);
    setDuration(m_loaded.windowLength());
    setPlayingState(preparedStatus);
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::togglePlayback(const std::optional<Cue>& cue)
{
    if (!cue || !m_project)
        return;
    m_followsPlaylist = true;
    if (m_currentCueID == cue->id && m_loaded.player()) {
        if (m_loaded.player()->isPlaying())
            pause();
        else
            resume();
        return;
    }
    startCue(*cue, std::nullopt, true);
}

void AudioPlaybackController::playOrResume(const std::optional<Cue>& cue)
{
    if (!cue || !m_project)
        return;
    m_followsPlaylist = true;
    if (m_currentCueID == cue->id && m_loaded.player()) {
        resume();
        return;
    }
    startCue(*cue, std::nullopt, true);
}

void AudioPlaybackController::pause()
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    m_fades.cancel(true);
    cancelTrimBoundary();
    if (AudioFilePlayer* player = m_loaded.player())
        player->pause();
    setPlayingState(PlaybackStatus::paused);
    m_timer.stop();
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::resume()
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    m_fades.cancel(true);
    if (!m_loaded.player())
        return;
    returnToTrimStartIfAtEnd();
    if (m_loaded.player()->play()) {
        setPlayingState(PlaybackStatus::playing);
        m_timer.start();
        scheduleTrimBoundary();
        return;
    }
    setError(playFailedTitle, playFailedMessage);
    setPlayingState(PlaybackStatus::stopped);
}

void AudioPlaybackController::returnToTrimStartIfAtEnd()
{
    if (m_duration > 0 && m_loaded.returnToTrimStartIfAtEnd())
        setCurrentTime(0);
}

void AudioPlaybackController::stopHoldingPosition(PlaybackStatus preparedStatus)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    m_fades.cancel(true);
    cancelTrimBoundary();
    if (AudioFilePlayer* player = m_loaded.player())
        player->pause();
    setPlayingState(preparedStatus);
    m_timer.stop();
    updatePlaybackTime();
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::rewind(PlaybackStatus preparedStatus)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    m_fades.cancel(true);
    cancelTrimBoundary();
    if (AudioFilePlayer* player = m_loaded.player()) {
        player->pause();
        player->setCurrentTime(m_loaded.trimStart());
    }
    setCurrentTime(0);
    setPlayingState(preparedStatus);
    m_timer.stop();
    setMeterLevels(MeterLevels::silent());
}

void AudioPlaybackController::reset()
{
    m_fades.cancelFadeOut();
    m_fades.cancelCrossfade();
    cancelTrimBoundary();
    m_timer.stop();
    m_retired.retire(m_loaded.take());
    m_followsPlaylist = false;
    setPlaybackPlaylistID(std::nullopt);
    m_activePlaylistCues.clear();
    m_loaded.clearTrimWindow();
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
        if (AudioFilePlayer* player = m_loaded.player()) {
            player->setCurrentTime(m_loaded.trimStart() + p * m_duration);
            updateState();
            scheduleTrimBoundary();
        }
        return;
    }
    if (m_pendingSeekProgress.value(cueID, -1.0) != p || !m_pendingSeekProgress.contains(cueID)) {
        m_pendingSeekProgress.insert(cueID, p);
        emit pendingSeekProgressChanged();
        // The next cue, armed to follow, starts from there.
        if (m_loaded.followerCue() && m_loaded.followerCue()->id == cueID) {
            dropSeam();
            armSeam();
        }
    }
}

void AudioPlaybackController::updateState()
{
    if (!m_loaded.player())
        return;
    updatePlaybackTime();
    if (m_meterUpdatesEnabled)
        updateMeterLevels();
}

void AudioPlaybackController::updatePlaybackTime()
{
    if (!m_loaded.player())
        return;
    const double time = m_loaded.windowPosition();
    // Small moves are not published: the displays show tenths at most.
    if (std::abs(m_currentTime - time) >= 0.04)
        setCurrentTime(time);
    setDuration(m_loaded.windowLength());
}

void AudioPlaybackController::scheduleTrimBoundary()
{
    m_loaded.cancelTrimEndWait();
    if (!m_loaded.player() || !m_isPlaying) {
        dropSeam();
        return;
    }
    m_loaded.waitForTrimEnd([this] { return m_isPlaying; }, [this] { handlePlaybackBoundary(); });
    armSeam();
}

void AudioPlaybackController::cancelTrimBoundary()
{
    m_loaded.cancelTrimEndWait();
    dropSeam();
}

void AudioPlaybackController::dropSeam()
{
    m_retired.retire(m_loaded.takeFollower());
}

std::optional<Cue> AudioPlaybackController::nextCueForRepeatAll() const
{
    if (m_repeatMode != RepeatMode::all || !m_followsPlaylist || !m_project || !m_currentCueID)
        return std::nullopt;
    const auto found = std::find_if(m_activePlaylistCues.begin(), m_activePlaylistCues.end(),
                                    [this](const Cue& cue) { return cue.id == *m_currentCueID; });
    if (found == m_activePlaylistCues.end())
        return std::nullopt;
    const qsizetype index = found - m_activePlaylistCues.begin();
    return m_activePlaylistCues[(index + 1) % m_activePlaylistCues.size()];
}

void AudioPlaybackController::armSeam()
{
    AudioFilePlayer* leader = m_loaded.player();
    const std::optional<Cue> nextCue = nextCueForRepeatAll();
    const bool repeatsOne = m_repeatMode == RepeatMode::one;
    if (!leader || !m_isPlaying || (!repeatsOne && !nextCue)) {
        dropSeam();
        return;
    }
    const bool sameFollower = m_loaded.followerFollowsLoaded()
        && (repeatsOne ? !m_loaded.followerCue() : m_loaded.followerCue() && m_loaded.followerCue()->id == nextCue->id);
    if (sameFollower) {
        // Armed again for where the loaded cue now is (a seek gives its sound a new generation).
        if (!m_loaded.follower()->playAfter(*leader, repeatsOne))
            dropSeam();
        return;
    }
    dropSeam();
    PlayerPointer follower = createPlayer(repeatsOne ? leader->path() : m_project->audioPath(*nextCue));
    if (!follower)
        return;  // the end is handled as before: a start after the fact
    double start = m_loaded.trimStart();
    if (!repeatsOne) {
        start = nextCue->normalizedTrimStart();
        const auto pending = m_pendingSeekProgress.constFind(nextCue->id);
        if (pending != m_pendingSeekProgress.constEnd())
            start += *pending * std::max(nextCue->normalizedTrimEnd() - start, 0.0);
    }
    follower->setCurrentTime(start);
    // A repeat starts at the trim end even when the file ends before it; an advance at whichever
    // comes first, as the end of the file is the end of the cue.
    if (!follower->playAfter(*leader, repeatsOne)) {
        m_retired.retire(std::move(follower));
        return;
    }
    m_loaded.setFollower(std::move(follower), repeatsOne ? std::nullopt : nextCue);
    applyFollowerVolume();
}

void AudioPlaybackController::applyFollowerVolume()
{
    AudioFilePlayer* follower = m_loaded.follower();
    if (!follower)
        return;
    bool trimmed = m_loaded.hasTrim();
    float target = m_loaded.targetVolume();
    if (const std::optional<Cue>& next = m_loaded.followerCue()) {
        trimmed = next->hasTrim();
        target = float(std::max(next->volume * (m_project ? m_project->masterVolume() : 1.0), 0.0));
    }
    // As a start would: a trimmed cue opens with the edge fade from silence (the ramp runs from
    // the follower's first frame), an untrimmed one at its volume.
    follower->setVolume(trimmed ? 0.0f : target);
    if (trimmed)
        TrimEdge::fadeIn(*follower, target);
}

void AudioPlaybackController::adoptFollowerAsNextCue(const Cue& cue, PlayerPointer follower)
{
    m_fades.cancelFadeOut();
    m_fades.cancelCrossfade();
    m_timer.stop();
    follower->startIfStillWaiting();
    m_loaded.setGains(cue.volume, m_project->masterVolume());
    m_loaded.setTrimWindow(cue);
    removePendingSeek(cue.id);
    m_retired.retire(m_loaded.take());
    m_loaded.load(std::move(follower));
    setCurrentCueID(cue.id);
    setCurrentTime(std::max(m_loaded.player()->currentTime() - m_loaded.trimStart(), 0.0));
    setDuration(m_loaded.windowLength());
    setPlayingState(PlaybackStatus::playing);
    m_timer.start();
    scheduleTrimBoundary();
    preopenNextCrossfadeCue();
}

void AudioPlaybackController::handlePlaybackBoundary()
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    // What was armed to follow already sounds from the frame where this cue's sound ended: it
    // takes over here, and only the published state changes.
    const bool followerArmed = m_loaded.followerFollowsLoaded();
    const std::optional<Cue> followerCue = m_loaded.followerCue();
    PlayerPointer follower = m_loaded.takeFollower();
    if (!followerArmed)
        m_retired.retire(std::move(follower));
    m_loaded.cancelTrimEndWait();

    if (m_repeatMode == RepeatMode::one && m_loaded.player()) {
        if (follower && !followerCue) {
            follower->startIfStillWaiting();
            m_retired.retire(m_loaded.take());
            m_loaded.load(std::move(follower));
            setCurrentTime(0);
            setPlayingState(PlaybackStatus::playing);
            m_timer.start();
            scheduleTrimBoundary();
            return;
        }
        m_retired.retire(std::move(follower));
        AudioFilePlayer* player = m_loaded.player();
        player->pause();
        player->setCurrentTime(m_loaded.trimStart());
        player->setVolume(m_loaded.hasTrim() ? 0.0f : m_loaded.targetVolume());
        setCurrentTime(0);
        if (m_loaded.player()->play()) {
            if (m_loaded.hasTrim())
                TrimEdge::fadeIn(*m_loaded.player(), m_loaded.targetVolume());
            setPlayingState(PlaybackStatus::playing);
            m_timer.start();
            scheduleTrimBoundary();
        } else {
            setPlayingState(PlaybackStatus::stopped);
        }
        return;
    }

    if (const std::optional<Cue> next = nextCueForRepeatAll()) {
        if (m_project->activePlaylistID() == m_playbackPlaylistID)
            emit movedOnToCue(next->id);
        if (follower && followerCue && followerCue->id == next->id) {
            adoptFollowerAsNextCue(*next, std::move(follower));
            return;
        }
        m_retired.retire(std::move(follower));
        startCue(*next, std::nullopt, false);
        return;
    }
    m_retired.retire(std::move(follower));

    setPlayingState(PlaybackStatus::stopped);
    setCurrentTime(m_duration);
    setMeterLevels(MeterLevels::silent());
    m_timer.stop();
    // Peaks of its last frames are not read later as if they sounded then.
    if (AudioFilePlayer* player = m_loaded.player())
        player->updateMeters();
    // The player object keeps running: a trimmed cue's player sounds silently on to the end of
    // its file, whose notification comes back here once more. Its sound has ended: a seek moves
    // it without a sound until it is started again.
}

void AudioPlaybackController::audioPlayerDidFinishPlaying(audio::AudioFilePlayer* player, bool successfully)
{
    (void)successfully;
    if (player != m_loaded.player())
        return;
    if (m_repeatMode == RepeatMode::one && player->currentTime() < m_loaded.trimEnd() - 0.001)
        return;
    handlePlaybackBoundary();
}

} // namespace quorvel
