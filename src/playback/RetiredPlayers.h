#pragma once

#include "PlaybackScheduler.h"

#include <memory>
#include <vector>

class QObject;

namespace quorvel {

namespace audio {
class AudioFilePlayer;
} // namespace audio

// Player objects the cue player is done with. Each is stopped and cut off from the cue player at
// once, and freed only once the current call stack has returned: it may be the one whose
// notification is being handled. Main thread only; the scheduler must outlive it.
class RetiredPlayers {
public:
    // `listener` is the object the player objects' notifications are connected to.
    RetiredPlayers(PlaybackScheduler& scheduler, const QObject& listener);
    ~RetiredPlayers();
    RetiredPlayers(const RetiredPlayers&) = delete;
    RetiredPlayers& operator=(const RetiredPlayers&) = delete;

    // Does nothing for no player object.
    void retire(std::unique_ptr<audio::AudioFilePlayer> player);

private:
    PlaybackScheduler& m_scheduler;
    const QObject& m_listener;
    std::vector<std::unique_ptr<audio::AudioFilePlayer>> m_players;
    PlaybackScheduler::TaskId m_cleanup = PlaybackScheduler::noTask;
};

} // namespace quorvel
