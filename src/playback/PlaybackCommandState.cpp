/*
 * Copies two flags from the player when constructed and again whenever one of the connected player
 * signals arrives, and emits its own signal for a flag only if that flag differs from the copy.
 */
#include "PlaybackCommandState.h"

#include "AudioPlaybackController.h"

namespace quorvel {

PlaybackCommandState::PlaybackCommandState(AudioPlaybackController& player, QObject* parent)
    : QObject(parent)
    , m_player(&player)
    , m_isPlaying(player.isPlaying())
    , m_canCrossfade(player.canCrossfade())
{
    // The player emits only on real changes, so equal repeated values never reach here.
    connect(&player, &AudioPlaybackController::isPlayingChanged, this, &PlaybackCommandState::refresh);
    connect(&player, &AudioPlaybackController::currentCueIDChanged, this, &PlaybackCommandState::refresh);
}

void PlaybackCommandState::refresh()
{
    // The QPointer turns null once the player is destroyed; the last copies then stay.
    if (!m_player)
        return;
    const bool playing = m_player->isPlaying();
    const bool crossfade = m_player->canCrossfade();
    if (playing != m_isPlaying) {
        // Stored before the signal, so that handlers read the new value.
        m_isPlaying = playing;
        emit isPlayingChanged();
    }
    if (crossfade != m_canCrossfade) {
        m_canCrossfade = crossfade;
        emit canCrossfadeChanged();
    }
}

} // namespace quorvel
