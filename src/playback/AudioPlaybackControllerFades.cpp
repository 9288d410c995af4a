// Fade-in start, fade-out to pause and the crossfade into the next cue. The player objects ramp
// the volume themselves; the waits for a ramp are FadeTasks'.
#include "AudioPlaybackController.h"

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "CrossfadePlanning.h"
#include "PlaybackProject.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

using audio::AudioFilePlayer;

namespace {

// Negative, infinite and undefined lengths count as no fade.
double sanitizedFadeDuration(double seconds)
{
    // Infinity passes the comparison with 0, so it takes the isfinite check to turn it away.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

} // namespace

// A cue that is already loaded goes on from where it stands, or from its trim start if it was at
// its end; any other cue is started afresh. Either way it begins silent and ramps to its target
// volume.
void AudioPlaybackController::fadePlay(const std::optional<Cue>& cue, double duration)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    if (!cue || !m_project)
        return;
    m_fades.cancel(true);
    m_followsPlaylist = true;
    m_loaded.setGains(cue->volume, m_project->masterVolume());
    const double fade = sanitizedFadeDuration(duration);

    if (m_currentCueID == cue->id && m_loaded.player()) {
        returnToTrimStartIfAtEnd();
        // The player still has the volume it was halted at, so it is silenced before it starts.
        m_loaded.player()->setVolume(0.0f);
        if (m_loaded.player()->play()) {
            setPlayingState(PlaybackStatus::playing);
            m_timer.start();
            m_loaded.player()->setVolume(m_loaded.targetVolume(), fade);
            scheduleTrimBoundary();
            return;
        }
        // resume() does not set the volume, so a player left at 0 here would later start without a
        // sound.
        m_loaded.player()->setVolume(m_loaded.targetVolume());
        setError(QStringLiteral("フェード再生できません"), QStringLiteral("音源ファイルと出力先を確認してください。"));
        setPlayingState(PlaybackStatus::stopped);
        return;
    }

    // Giving an initial volume also keeps startCue() from adding its own short trim fade, which
    // would compete with this ramp. If the start fails no player is loaded afterwards, and the
    // ramp is skipped.
    startCue(*cue, 0.0, true);
    if (AudioFilePlayer* player = m_loaded.player())
        player->setVolume(m_loaded.targetVolume(), fade);
}

void AudioPlaybackController::fadeStop(double duration)
{
    const audio::AudioEngine::CommandBatch batch(m_engine);
    if (!m_loaded.player() || !m_isPlaying)
        return;
    m_fades.cancelFadeOut();
    m_fades.cancelCrossfade();
    // Otherwise the trim end could repeat the cue or move on to the next during the fade.
    cancelTrimBoundary();
    // The fade must fit into what is left of the cue: at 28.5 s with the trim end at 30 s, a fade
    // of 5 s becomes 1.5 s. Past the trim end it becomes 0, and the cue is halted at once.
    const double fade = std::min(std::max(m_loaded.trimEnd() - m_loaded.player()->currentTime(), 0.0),
                                 sanitizedFadeDuration(duration));
    if (fade <= 0) {
        stopHoldingPosition(PlaybackStatus::paused);
        return;
    }
    // Until this runs the state stays playing and the timer goes on. The position is read once
    // more by hand, as no further tick will do it.
    m_fades.fadeOut(fade, [this] {
        setPlayingState(PlaybackStatus::paused);
        m_timer.stop();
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
    if (!m_isPlaying || !m_loaded.player() || !m_currentCueID || !m_project)
        return;
    const std::optional<Cue> next = nextCrossfadeCue(*m_currentCueID, m_activePlaylistCues);
    if (!next)
        return;
    const Cue incomingCue = m_project->cue(next->id).value_or(*next);

    // The next cue is opened and started before the playing one is touched, so a failure leaves
    // that one sounding as it was.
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
        m_retired.retire(std::move(incoming));
        setError(QStringLiteral("クロスフェードできません"), QStringLiteral("次の音源と出力先を確認してください。"));
        return;
    }

    // Worked out before take() below, as it reads the position and trim end of the cue still
    // loaded.
    const double fade =
        effectiveCrossfadeDuration(duration, std::max(m_loaded.trimEnd() - m_loaded.player()->currentTime(), 0.0),
                                   incomingCue.effectiveDuration());
    m_fades.cancel(true);
    // Drops the follower armed behind the old cue, which would otherwise start on top of the
    // incoming one.
    cancelTrimBoundary();
    m_fades.setOutgoing(m_loaded.take());
    m_loaded.load(std::move(incoming));

    m_loaded.setLimitedGains(incomingCue.volume, m_project->masterVolume());
    m_loaded.setTrimWindow(incomingCue);

    // A crossfade enters at the trim start, so a seek waiting for this cue is forgotten, not
    // applied.
    removePendingSeek(incomingCue.id);
    setCurrentCueID(incomingCue.id);
    setCurrentTime(0);
    setDuration(incomingCue.effectiveDuration());
    setPlayingState(PlaybackStatus::playing);
    // Announced only while the playlist shown is the one being played, as the cue is to be found
    // there.
    if (m_project->activePlaylistID() == m_playbackPlaylistID)
        emit movedOnToCue(incomingCue.id);

    m_fades.fadeOutOutgoing(fade);
    if (fade > 0)
        m_loaded.player()->setVolume(m_loaded.targetVolume(), fade);
    else
        m_loaded.player()->setVolume(m_loaded.targetVolume());
    m_timer.start();
    // Comes after setPlayingState(), without which no wait would be set, and arms what the repeat
    // mode plays after the new cue.
    scheduleTrimBoundary();
    preopenNextCrossfadeCue();
}

} // namespace quorvel
