/*
 * Finishes two independent fades, each with its own task id. Both start a volume ramp on a player
 * object, then schedule a wait whose check looks at the real state of the ramp before the final
 * step runs. The outgoing object is owned here from setOutgoing until it is handed to the retired
 * players, whereas the loaded one is only borrowed and is looked up again when needed.
 */
#include "FadeTasks.h"

#include "AudioFilePlayer.h"
#include "LoadedCuePlayer.h"
#include "RetiredPlayers.h"

#include <QPointer>

#include <utility>

namespace quorvel {

FadeTasks::FadeTasks(PlaybackScheduler& scheduler, LoadedCuePlayer& loaded, RetiredPlayers& retired)
    : m_scheduler(scheduler)
    , m_loaded(loaded)
    , m_retired(retired)
{
}

FadeTasks::~FadeTasks()
{
    // The scheduled callbacks capture this, so they must not outlive the object.
    m_scheduler.cancel(m_fadeOutTask);
    m_scheduler.cancel(m_crossfadeTask);
}

// A player object must be loaded on entry, because it is used without a check.
void FadeTasks::fadeOut(double seconds, std::function<void()> paused)
{
    m_loaded.player()->setVolume(0.0f, seconds);
    // The ramp starts with the output's next block: pause only once it has reached silence.
    const QPointer<audio::AudioFilePlayer> fading = m_loaded.player();
    // The wait also ends when the player object was destroyed, replaced or stopped playing, since
    // its ramp no longer matters then. QPointer turns null on destruction, which keeps the test
    // valid.
    const auto stillFading = [this, fading]() -> double {
        const bool fadingNow =
            fading && fading == m_loaded.player() && fading->isPlaying() && !fading->isVolumeSettled();
        return fadingNow ? PlaybackScheduler::soundRecheckInterval : 0.0;
    };
    m_scheduler.scheduleWhenDone(m_fadeOutTask, seconds, PlaybackScheduler::soundWaitLimit, stillFading,
                                 [this, paused = std::move(paused)] {
                                     // The loaded player may be gone by now; `paused` runs either
                                     // way.
                                     if (audio::AudioFilePlayer* player = m_loaded.player()) {
                                         // Pausing comes first, otherwise restoring the volume
                                         // would make the faded sound audible again.
                                         player->pause();
                                         player->setVolume(m_loaded.targetVolume());  // ready for the next start
                                     }
                                     paused();
                                 });
}

void FadeTasks::cancelFadeOut()
{
    m_scheduler.cancel(m_fadeOutTask);
    m_fadeOutTask = PlaybackScheduler::noTask;
}

void FadeTasks::setOutgoing(std::unique_ptr<audio::AudioFilePlayer> player)
{
    // Assigning over an object still held would destroy it directly, bypassing m_retired, so an
    // earlier crossfade has to be ended first.
    m_outgoing = std::move(player);
}

void FadeTasks::fadeOutOutgoing(double seconds)
{
    // Without a length there is no ramp to wait for, so no task is scheduled.
    if (seconds <= 0) {
        m_retired.retire(std::move(m_outgoing));
        return;
    }
    m_outgoing->setVolume(0.0f, seconds);
    const QPointer<audio::AudioFilePlayer> outgoing = m_outgoing.get();
    // Compares identity as well as existence, so a wait begun for one outgoing player cannot
    // retire its successor.
    const auto stillCurrent = [this, outgoing] { return outgoing && outgoing == m_outgoing.get(); };
    // Its ramp starts with the output's next block: stop it only once it has reached silence.
    const auto stillFading = [outgoing, stillCurrent]() -> double {
        const bool fadingNow = stillCurrent() && outgoing->isPlaying() && !outgoing->isVolumeSettled();
        return fadingNow ? PlaybackScheduler::soundRecheckInterval : 0.0;
    };
    m_scheduler.scheduleWhenDone(m_crossfadeTask, seconds, PlaybackScheduler::soundWaitLimit, stillFading,
                                 [this, stillCurrent] {
                                     if (stillCurrent())
                                         m_retired.retire(std::move(m_outgoing));
                                 });
}

void FadeTasks::cancelCrossfade()
{
    // The wait is cancelled before the object is given away. This also runs with no crossfade
    // under way, so retire must accept a null pointer.
    m_scheduler.cancel(m_crossfadeTask);
    m_crossfadeTask = PlaybackScheduler::noTask;
    m_retired.retire(std::move(m_outgoing));
}

void FadeTasks::cancel(bool restoreVolume)
{
    cancelFadeOut();
    cancelCrossfade();
    if (restoreVolume)
        m_loaded.applyTargetVolume();
}

} // namespace quorvel
