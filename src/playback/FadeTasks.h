#pragma once

#include "PlaybackScheduler.h"

#include <functional>
#include <memory>

namespace quorvel {

class LoadedCuePlayer;
class RetiredPlayers;

namespace audio {
class AudioFilePlayer;
} // namespace audio

// The waits of the cue player's fades: the fade-out that pauses the loaded cue once it has reached
// silence, and a crossfade's outgoing player object, retired once its ramp has reached silence.
// The player objects ramp themselves; these tasks only wait for a ramp and then finish it. A
// newer command cancels them. Main thread only; the scheduler and the parts it is given must
// outlive it.
class FadeTasks {
public:
    FadeTasks(PlaybackScheduler& scheduler, LoadedCuePlayer& loaded, RetiredPlayers& retired);
    ~FadeTasks();
    FadeTasks(const FadeTasks&) = delete;
    FadeTasks& operator=(const FadeTasks&) = delete;

    // The crossfade's outgoing player object while it fades out, else none.
    audio::AudioFilePlayer* outgoingPlayer() const { return m_outgoing.get(); }

    // Ramps the loaded player object to silence over `seconds` (more than 0), then pauses it,
    // sets it back to the target volume for the next start and runs `paused`.
    void fadeOut(double seconds, std::function<void()> paused);
    void cancelFadeOut();

    // `player` becomes the crossfade's outgoing player object.
    void setOutgoing(std::unique_ptr<audio::AudioFilePlayer> player);
    // Ramps the outgoing player object to silence over `seconds` and retires it once it is
    // there; without a length at once.
    void fadeOutOutgoing(double seconds);
    // Ends the crossfade's wait and retires its outgoing player object.
    void cancelCrossfade();

    // Cancels both; with `restoreVolume` the loaded player object returns to its target volume
    // at once, which also ends a fade-in ramp still running.
    void cancel(bool restoreVolume);

private:
    PlaybackScheduler& m_scheduler;
    LoadedCuePlayer& m_loaded;
    RetiredPlayers& m_retired;
    PlaybackScheduler::TaskId m_fadeOutTask = PlaybackScheduler::noTask;
    PlaybackScheduler::TaskId m_crossfadeTask = PlaybackScheduler::noTask;
    std::unique_ptr<audio::AudioFilePlayer> m_outgoing;
};

} // namespace quorvel
