// Fade-in start, fade-out to pause and the crossfade into the next cue. The player objects ramp
// the volume themselves; the tasks here only wait for a ramp's length and then finish.
#include "AudioPlaybackController.h"

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "CrossfadePlanning.h"
#include "PlaybackProject.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Negative, infinite and undefined lengths count as no fade.
double sanitizedFadeDuration(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

} // namespace

void AudioPlaybackController::cancelFadeStopTask()
{
    m_scheduler.cancel(m_fadeStopTask);
    m_fadeStopTask = PlaybackScheduler::noTask;
}

void AudioPlaybackController::cancelCrossfade()
{
    m_scheduler.cancel(m_crossfadeTask);
    m_crossfadeTask = PlaybackScheduler::noTask;
    retirePlayer(std::move(m_crossfadeOutgoingPlayer));
}

void AudioPlaybackController::cancelFade(bool restoreVolume)
{
    cancelFadeStopTask();
    cancelCrossfade();
    // Setting the volume at once also ends a fade-in ramp still running.
    if (restoreVolume && m_player)
        m_player->setVolume(m_targetVolume);
}

void AudioPlaybackController::fadePlay(const std::optional<Cue>& cue, double duration)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    if (!cue || !m_project)
        return;
    cancelFade(true);
    m_followsPlaylist = true;
    const double masterVolume = m_project->masterVolume();
    m_activeCueVolume = float(std::clamp(cue->volume, 0.0, maximumCueVolume));
    m_activeMasterVolume = float(std::clamp(masterVolume, 0.0, 1.0));
    m_targetVolume = float(std::max(cue->volume * masterVolume, 0.0));
    const double fade = sanitizedFadeDuration(duration);

    if (m_currentCueID == cue->id && m_player) {
        returnToTrimStartIfAtEnd();
        m_player->setVolume(0.0f);
        if (m_player->play()) {
            setPlayingState(PlaybackStatus::playing);
            startTimer();
            m_player->setVolume(m_targetVolume, fade);
            scheduleTrimBoundary();
            return;
        }
        m_player->setVolume(m_targetVolume);
        setError(QStringLiteral("フェード再生できません"), QStringLiteral("音源ファイルと出力先を確認してください。"));
        setPlayingState(PlaybackStatus::stopped);
        return;
    }

    startCue(*cue, 0.0, true);
    if (m_player)
        m_player->setVolume(m_targetVolume, fade);
}

void AudioPlaybackController::fadeStop(double duration)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    if (!m_player || !m_isPlaying)
        return;
    cancelFadeStopTask();
    cancelCrossfade();
    cancelTrimBoundary();
    const double fade =
        std::min(std::max(m_activeTrimEnd - m_player->currentTime(), 0.0), sanitizedFadeDuration(duration));
    if (fade <= 0) {
        stopHoldingPosition(PlaybackStatus::paused);
        return;
    }
    m_player->setVolume(0.0f, fade);
    // The ramp starts with the output's next block: pause only once it has reached silence.
    const QPointer<audio::AudioFilePlayer> fading = m_player.get();
    const auto stillFading = [this, fading]() -> double {
        const bool fadingNow = fading && fading == m_player.get() && fading->isPlaying() && !fading->isVolumeSettled();
        return fadingNow ? PlaybackScheduler::soundRecheckInterval : 0.0;
    };
    m_scheduler.scheduleWhenDone(m_fadeStopTask, fade, PlaybackScheduler::soundWaitLimit, stillFading, [this] {
        if (m_player) {
            m_player->pause();
            m_player->setVolume(m_targetVolume);  // ready for the next start
        }
        setPlayingState(PlaybackStatus::paused);
        stopTimer();
        updatePlaybackTime();
        setMeterLevels(MeterLevels::silent());
    });
}

bool AudioPlaybackController::canCrossfade() const
{
    return m_isPlaying && m_currentCueID && nextCrossfadeCue(*m_currentCueID, m_activePlaylistCues).has_value();
}

void AudioPlaybackController::crossfadeToNext(double duration)
{
    // The incoming cue starts in the same block as its ramp (or the hard cut): none of its first
    // frames plays at the volume it was started with.
    const audio::AudioEngine::CommandBatch batch(m_engine);
    if (!m_isPlaying || !m_player || !m_currentCueID || !m_project)
        return;
    const std::optional<Cue> next = nextCrossfadeCue(*m_currentCueID, m_activePlaylistCues);
    if (!next)
        return;
    const Cue incomingCue = m_project->cue(next->id).value_or(*next);

    PlayerPointer incoming = createPlayer(m_project->audioPath(incomingCue));
    const double start = incomingCue.normalizedTrimStart();
    bool started = false;
    if (incoming) {
        incoming->setCurrentTime(start);
        incoming->setVolume(0.0f);
        incoming->prepareToPlay();
        started = incoming->play();
    }
    if (!started) {
        retirePlayer(std::move(incoming));
        setError(QStringLiteral("クロスフェードできません"), QStringLiteral("次の音源と出力先を確認してください。"));
        return;
    }

    const double fade =
        effectiveCrossfadeDuration(duration, std::max(m_activeTrimEnd - m_player->currentTime(), 0.0),
                                   incomingCue.effectiveDuration());
    cancelFade(true);
    cancelTrimBoundary();
    m_crossfadeOutgoingPlayer = std::move(m_player);
    m_player = std::move(incoming);

    m_activeCueVolume = float(std::clamp(incomingCue.volume, 0.0, maximumCueVolume));
    m_activeMasterVolume = float(std::clamp(m_project->masterVolume(), 0.0, 1.0));
    m_targetVolume = std::max(m_activeCueVolume * m_activeMasterVolume, 0.0f);
    applyTrimWindow(incomingCue);

    removePendingSeek(incomingCue.id);
    setCurrentCueID(incomingCue.id);
    setCurrentTime(0);
    setDuration(incomingCue.effectiveDuration());
    setPlayingState(PlaybackStatus::playing);
    if (m_project->activePlaylistID() == m_playbackPlaylistID)
        emit movedOnToCue(incomingCue.id);

    if (fade > 0) {
        m_crossfadeOutgoingPlayer->setVolume(0.0f, fade);
        m_player->setVolume(m_targetVolume, fade);
        const QPointer<audio::AudioFilePlayer> outgoing = m_crossfadeOutgoingPlayer.get();
        const auto stillCurrent = [this, outgoing] { return outgoing && outgoing == m_crossfadeOutgoingPlayer.get(); };
        // Its ramp starts with the output's next block: stop it only once it has reached silence.
        const auto stillFading = [outgoing, stillCurrent]() -> double {
            const bool fadingNow = stillCurrent() && outgoing->isPlaying() && !outgoing->isVolumeSettled();
            return fadingNow ? PlaybackScheduler::soundRecheckInterval : 0.0;
        };
        m_scheduler.scheduleWhenDone(m_crossfadeTask, fade, PlaybackScheduler::soundWaitLimit, stillFading, [this, stillCurrent] {
            if (stillCurrent())
                retirePlayer(std::move(m_crossfadeOutgoingPlayer));
        });
    } else {
        retirePlayer(std::move(m_crossfadeOutgoingPlayer));
        m_player->setVolume(m_targetVolume);
    }
    startTimer();
    scheduleTrimBoundary();
}

} // namespace quorvel
