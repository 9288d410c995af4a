/*
 * Derives elapsed and remaining seconds from the player's reading for the loaded cue and from
 * effectiveDuration() for other cues. Nothing is kept between calls, so a result is as current as
 * the reading passed in.
 */
#include "PlaybackRunningTimes.h"

#include "TimecodeFormatter.h"

#include <algorithm>

namespace quorvel::ui::PlaybackRunningTimes {

namespace {

bool isLoaded(const Cue& cue, const PlayerReading& player)
{
    return player.currentCueID == cue.id;
}

double loadedRemaining(const PlayerReading& player)
{
    // A current time past the duration gives 0, not a negative time.
    return std::max(player.duration - player.currentTime, 0.0);
}

} // namespace

double elapsedTime(const std::optional<Cue>& displayed, const PlayerReading& player)
{
    return displayed && isLoaded(*displayed, player) ? player.currentTime : 0.0;
}

double remainingTime(const std::optional<Cue>& displayed, const PlayerReading& player)
{
    if (!displayed)
        return 0.0;
    return isLoaded(*displayed, player) ? loadedRemaining(player) : displayed->effectiveDuration();
}

double playlistRemainingTime(const QList<Cue>& cues, const std::optional<QUuid>& selectedCueID,
                             const PlayerReading& player)
{
    // The player's cue wins over the selection. If that cue is not in the list, the whole list is
    // summed and the selection is not tried.
    const std::optional<QUuid> anchor = player.currentCueID ? player.currentCueID : selectedCueID;
    const auto anchored = anchor ? std::find_if(cues.cbegin(), cues.cend(),
                                                [&](const Cue& cue) { return cue.id == *anchor; })
                                 : cues.cend();
    double total = 0;
    if (anchored == cues.cend()) {
        for (const Cue& cue : cues)
            total += cue.effectiveDuration();
        return total;
    }
    // Cues before the anchor do not count. With cues of 60, 90 and 30 s and the second loaded at
    // 20 s, the total is 70 + 30 = 100; if it is only selected and nothing is loaded, 90 + 30 =
    // 120.
    total = isLoaded(*anchored, player) ? loadedRemaining(player) : anchored->effectiveDuration();
    for (auto later = anchored + 1; later != cues.cend(); ++later)
        total += later->effectiveDuration();
    return total;
}

QString valueText(double seconds)
{
    return TimecodeFormatter::hmsString(seconds);
}

} // namespace quorvel::ui::PlaybackRunningTimes
