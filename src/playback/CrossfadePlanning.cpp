/*
 * Finds the cue a crossfade leads into and limits its length, using only the arguments given.
 */
#include "CrossfadePlanning.h"

#include "FadeDuration.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

std::optional<Cue> nextCrossfadeCue(const QUuid& id, const QList<Cue>& cues)
{
    if (cues.size() <= 1)
        return std::nullopt;
    for (qsizetype index = 0; index < cues.size(); ++index)
        if (cues[index].id == id)
            return cues[(index + 1) % cues.size()];
    return std::nullopt;
}

double effectiveCrossfadeDuration(double requested, double outgoingRemaining, double incomingRemaining)
{
    // Infinity also gives 0 here, not the longest fade; NaN would make the comparisons below
    // unreliable.
    if (!std::isfinite(requested))
        return 0;
    // A request of 8 with 5 left outgoing and 12 incoming gives 5.
    return std::min({std::min(std::max(requested, 0.0), FadeDuration::longest), std::max(outgoingRemaining, 0.0),
                     std::max(incomingRemaining, 0.0)});
}

} // namespace quorvel
