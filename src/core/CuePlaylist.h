#pragma once

#include "Cue.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace quorvel {

// A named list of cues in play order.
struct CuePlaylist {
    QUuid id;
    QString name;
    QList<Cue> cues;

    friend bool operator==(const CuePlaylist&, const CuePlaylist&) = default;
};

} // namespace quorvel
