/*
 * Copies the player's cue, status, position and duration into one plain value.
 */
#include "PlayerReading.h"

#include "AudioPlaybackController.h"

namespace quorvel::ui {

PlayerReading PlayerReading::of(const AudioPlaybackController& player)
{
    return {player.currentCueID(), player.playbackStatus(), player.currentTime(), player.duration()};
}

} // namespace quorvel::ui
