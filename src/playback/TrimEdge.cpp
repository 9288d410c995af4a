/*
 * Sets the fades at both edges of a trimmed cue.
 */
#include "TrimEdge.h"

#include "AudioFilePlayer.h"

#include <algorithm>

namespace quorvel {

double TrimEdge::armEnd(audio::AudioFilePlayer& player, double end, bool fades)
{
    const double remaining = std::max(end - player.currentTime(), 0.0);
    // With 0.002 s left the ramp takes 0.002 s; past the end, 0.
    player.armEnd(end, fades ? std::min(remaining, fadeDuration) : 0.0);
    return remaining;
}

void TrimEdge::fadeIn(audio::AudioFilePlayer& player, float volume)
{
    player.setVolume(volume, fadeDuration);
}

} // namespace quorvel
