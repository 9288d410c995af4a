#pragma once

#include "Cue.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// The open project as the cue player reads it when it starts a cue or moves on to another by
// itself (repeat-all, crossfade). The playback session answers from the store; the player never
// writes through it.
class PlaybackProject {
public:
    virtual ~PlaybackProject() = default;

    // The cue as it is now, in whichever playlist holds it.
    virtual std::optional<Cue> cue(const QUuid& id) const = 0;
    virtual QString audioPath(const Cue& cue) const = 0;
    virtual double masterVolume() const = 0;
    // The playlist shown, and its cues: where a started cue's repeat-all and crossfade move on.
    virtual std::optional<QUuid> activePlaylistID() const = 0;
    virtual QList<Cue> activePlaylistCues() const = 0;
};

} // namespace quorvel
