/*
 * Stops players at once but frees them in a scheduled task, one for each batch.
 */
#include "RetiredPlayers.h"

#include "AudioFilePlayer.h"

namespace quorvel {

RetiredPlayers::RetiredPlayers(PlaybackScheduler& scheduler, const QObject& listener)
    : m_scheduler(scheduler)
    , m_listener(listener)
{
}

RetiredPlayers::~RetiredPlayers()
{
    // The task captures this, so it must not outlive the object.
    m_scheduler.cancel(m_cleanup);
}

void RetiredPlayers::retire(std::unique_ptr<audio::AudioFilePlayer> player)
{
    if (!player)
        return;
    // Disconnected before the stop, so that nothing stop() emits reaches the listener.
    player->disconnect(&m_listener);
    player->stop();
    m_players.push_back(std::move(player));
    if (m_cleanup == PlaybackScheduler::noTask)
        m_cleanup = m_scheduler.schedule(0, [this] {
            m_cleanup = PlaybackScheduler::noTask;
            m_players.clear();
        });
}

} // namespace quorvel
