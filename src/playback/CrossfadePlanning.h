#pragma once

#include "Cue.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace quorvel {

// The cue after `id` in `cues`, wrapping from the last to the first; none for a list of fewer
// than two cues or an id not in it.
std::optional<Cue> nextCrossfadeCue(const QUuid& id, const QList<Cue>& cues);

// The requested length limited to 0…20 s, to what is left of the outgoing cue and to the
// incoming cue's whole trim window; 0 for a request that is not a finite number.
double effectiveCrossfadeDuration(double requested, double outgoingRemaining, double incomingRemaining);

} // namespace quorvel
