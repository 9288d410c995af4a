#pragma once

#include "Cue.h"
#include "MeterLevels.h"
#include "PlaybackScheduler.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

namespace audio {
class AudioFilePlayer;
} // namespace audio

// The cue the cue player has loaded: its player object, the trim window it plays in and its gains
// (the cue's and the master's, limited for the meters, and the volume the player object is brought
// to), and the wait for its trim end. The window and gains are set apart from the player object:
// a start sets them for the next cue before the old player object makes way for the new one.
// Main thread only; the scheduler must outlive it.
class LoadedCuePlayer {
public:
    using PlayerPointer = std::unique_ptr<audio::AudioFilePlayer>;

    explicit LoadedCuePlayer(PlaybackScheduler& scheduler);
    ~LoadedCuePlayer();
    LoadedCuePlayer(const LoadedCuePlayer&) = delete;
    LoadedCuePlayer& operator=(const LoadedCuePlayer&) = delete;

    // None before the first cue and after a reset or a failed start.
    audio::AudioFilePlayer* player() const { return m_player.get(); }
    void load(PlayerPointer player);
    // Hands the player object over (to be retired, or to fade out in a crossfade); none is loaded then.
    PlayerPointer take();

    // The player object armed in the output to start where the loaded one's sound ends (a repeat,
    // or the next cue of the playlist), with the cue it plays when that is another one, and the
    // player object it follows.
    void setFollower(PlayerPointer follower, std::optional<Cue> nextCue);
    audio::AudioFilePlayer* follower() const { return m_follower.get(); }
    const std::optional<Cue>& followerCue() const { return m_followerCue; }
    // Whether the follower is armed behind the loaded player object.
    bool followerFollowsLoaded() const { return m_follower && m_followerLeader == m_player.get(); }
    PlayerPointer takeFollower();

    // Trim window.
    void setTrimWindow(const Cue& cue);
    void clearTrimWindow();
    double trimStart() const { return m_trimStart; }
    double trimEnd() const { return m_trimEnd; }
    bool hasTrim() const { return m_hasTrim; }
    // 0 for an end at or before the start.
    double windowLength() const;
    // The player object's position from the trim start, within the window.
    double windowPosition() const;
    // A player object at (or within the closing fade of) the trim end goes back to the trim start;
    // says whether it did.
    bool returnToTrimStartIfAtEnd();

    // Gains.
    float targetVolume() const { return m_targetVolume; }
    // The cue's and the master's gain: the player object is brought to their product as stored,
    // and their limited copies drive the meters.
    void setGains(double cueVolume, double masterVolume);
    // The same, with the product of the limited copies as the target.
    void setLimitedGains(double cueVolume, double masterVolume);
    // A new master gain: the target from the limited copies.
    void setMasterGain(double masterVolume);
    // Brings the player object to the target at once (which also ends a ramp still running).
    void applyTargetVolume();
    // The meters after the player object's latest peaks; needs a player object.
    MeterLevels nextMeterLevels(const MeterLevels& shown) const;

    // Arms the player object to cut its sound at the trim end and waits on the scheduler until it
    // has played there; then runs `atEnd` if this player object is still loaded and `stillPlaying`
    // says so. Replaces the previous wait; does nothing without a player object.
    void waitForTrimEnd(std::function<bool()> stillPlaying, std::function<void()> atEnd);
    void cancelTrimEndWait();

private:
    PlaybackScheduler& m_scheduler;
    PlayerPointer m_player;
    PlayerPointer m_follower;
    std::optional<Cue> m_followerCue;
    const audio::AudioFilePlayer* m_followerLeader = nullptr;
    double m_trimStart = 0;
    double m_trimEnd = 0;
    bool m_hasTrim = false;
    float m_targetVolume = 1.0f;
    float m_cueVolume = 1.0f;
    float m_masterVolume = 1.0f;
    PlaybackScheduler::TaskId m_trimEndTask = PlaybackScheduler::noTask;
};

} // namespace quorvel
