#pragma once

#include <QList>
#include <QString>

namespace quorvel::ui {

// A colour the inspector offers for a cue, identified by its hex text.
struct CueColorOption {
    QString name;
    QString hex;

    // The eight offered colours in their display order.
    static const QList<CueColorOption>& all();
};

} // namespace quorvel::ui
