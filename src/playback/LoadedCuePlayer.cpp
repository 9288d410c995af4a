#include "LoadedCuePlayer.h"

#include "AudioFilePlayer.h"
#include "Cue.h"
#include "DecibelScale.h"
#include "MeterReading.h"
#include "TrimEdge.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

float limitedCueVolume(double cueVolume)
{
    return float(std::clamp(cueVolume, 0.0, DecibelScale::maximumCueVolume));
}

float limitedMasterVolume(double masterVolume)
{
    return float(std::clamp(masterVolume, 0.0, 1.0));
}

} // namespace

LoadedCuePlayer::LoadedCuePlayer(PlaybackScheduler& scheduler)
    : m_scheduler(scheduler)
{
}

LoadedCuePlayer::~LoadedCuePlayer()
{
    cancelTrimEndWait();
}

void LoadedCuePlayer::load(PlayerPointer player)
{
    m_player = std::move(player);
}

LoadedCuePlayer::PlayerPointer LoadedCuePlayer::take()
{
    return std::move(m_player);
}

void LoadedCuePlayer::setFollower(PlayerPointer follower, std::optional<Cue> nextCue)
{
    m_follower = std::move(follower);
    m_followerCue = std::move(nextCue);
    m_followerLeader = m_follower ? m_player.get() : nullptr;
}

LoadedCuePlayer::PlayerPointer LoadedCuePlayer::takeFollower()
{
    m_followerCue.reset();
    m_followerLeader = nullptr;
    return std::move(m_follower);
}

void LoadedCuePlayer::setTrimWindow(const Cue& cue)
{
    m_trimStart = cue.normalizedTrimStart();
    m_trimEnd = cue.normalizedTrimEnd();
    m_hasTrim = cue.hasTrim();
}

void LoadedCuePlayer::clearTrimWindow()
{
    m_trimStart = 0;
    m_trimEnd = 0;
    m_hasTrim = false;
}

double LoadedCuePlayer::windowLength() const
{
    return std::max(m_trimEnd - m_trimStart, 0.0);
}

double LoadedCuePlayer::windowPosition() const
{
    if (!m_player)
        return 0.0;
    return std::min(std::max(m_player->currentTime() - m_trimStart, 0.0), windowLength());
}

bool LoadedCuePlayer::returnToTrimStartIfAtEnd()
{
    if (m_player && m_player->currentTime() >= m_trimEnd - TrimEdge::fadeDuration) {
        m_player->setCurrentTime(m_trimStart);
        return true;
    }
    return false;
}

void LoadedCuePlayer::setGains(double cueVolume, double masterVolume)
{
    m_cueVolume = limitedCueVolume(cueVolume);
    m_masterVolume = limitedMasterVolume(masterVolume);
    m_targetVolume = float(std::max(cueVolume * masterVolume, 0.0));
}

void LoadedCuePlayer::setLimitedGains(double cueVolume, double masterVolume)
{
    m_cueVolume = limitedCueVolume(cueVolume);
    m_masterVolume = limitedMasterVolume(masterVolume);
    m_targetVolume = std::max(m_cueVolume * m_masterVolume, 0.0f);
}

void LoadedCuePlayer::setMasterGain(double masterVolume)
{
    m_masterVolume = limitedMasterVolume(masterVolume);
    m_targetVolume = std::max(m_cueVolume * m_masterVolume, 0.0f);
}

void LoadedCuePlayer::applyTargetVolume()
{
    if (m_player)
        m_player->setVolume(m_targetVolume);
}

MeterLevels LoadedCuePlayer::nextMeterLevels(const MeterLevels& shown) const
{
    m_player->updateMeters();
    const float left = m_player->peakPowerForChannel(0);
    const float right = m_player->numberOfChannels() >= 2 ? m_player->peakPowerForChannel(1) : left;
    return MeterReading::next(shown, left, right, m_cueVolume, m_masterVolume);
}

void LoadedCuePlayer::cancelTrimEndWait()
{
    m_scheduler.cancel(m_trimEndTask);
    m_trimEndTask = PlaybackScheduler::noTask;
}

void LoadedCuePlayer::waitForTrimEnd(std::function<bool()> stillPlaying, std::function<void()> atEnd)
{
    cancelTrimEndWait();
    if (!m_player)
        return;
    // A trimmed cue ends on the edge ramp, an untrimmed one without. So the sound stops where the
    // status does even when the recorded length falls short of the file (an empty window sounds
    // not at all); for a true length the cut coincides with the file's end.
    const double remaining = TrimEdge::armEnd(*m_player, m_trimEnd, m_hasTrim);
    const QPointer<audio::AudioFilePlayer> startedFor = m_player.get();
    // Still meant for the cue that is sounding now.
    const auto stillCurrent = [this, startedFor, stillPlaying = std::move(stillPlaying)] {
        return startedFor && startedFor == m_player.get() && stillPlaying();
    };
    // The sound starts up to a period after this call: wait until the player has played to the
    // trim end, so that a repeat or the next cue never cuts the last frames.
    const auto stillToPlay = [this, stillCurrent]() -> double {
        if (!stillCurrent() || !m_player->isPlaying() || m_player->hasPlayedTo(m_trimEnd))
            return 0.0;
        return std::max(m_trimEnd - m_player->currentTime(), PlaybackScheduler::soundRecheckInterval);
    };
    m_scheduler.scheduleWhenDone(m_trimEndTask, remaining, PlaybackScheduler::soundWaitLimit, stillToPlay,
                                 [stillCurrent, atEnd = std::move(atEnd)] {
                                     if (stillCurrent())
                                         atEnd();
                                 });
}

} // namespace quorvel
