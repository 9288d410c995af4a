#pragma once

#include "CueProject.h"

#include <QFlags>
#include <QHash>
#include <QUuid>

namespace quorvel {

// What one change of the open project touched, as the store announces it: followers act on what
// it names rather than keeping copies of the project to compare. The store works it out in one
// place, for every change it makes.
struct ProjectChangeNotice {
    enum class Part {
        // Fields of cues that are in the project before and after (which ones: `cues`).
        cueFields = 0x01,
        // Cues or playlists added, removed or moved; another playlist made active.
        playlistMembership = 0x02,
        // The show's own values (which ones: `values`).
        projectValues = 0x04,
        // The selected cue.
        selection = 0x08,
        // A whole project put in place: opened, created, closed, undone or redone. Announced on
        // its own, after the notice of what the new project changed.
        load = 0x10,
    };
    Q_DECLARE_FLAGS(Parts, Part)

    // A cue's fields by what they mean to the player.
    enum class CueField {
        // The file, its length and the trim: what a loaded cue is loaded from.
        sound = 0x1,
        gain = 0x2,
        // Name, notes, colour, gain lock, output channels.
        details = 0x4,
    };
    Q_DECLARE_FLAGS(CueFields, CueField)

    enum class Value {
        name = 0x0001,
        masterVolume = 0x0002,
        fadeInDuration = 0x0004,
        crossfadeDuration = 0x0008,
        fadeOutDuration = 0x0010,
        repeatMode = 0x0020,
        // The columns shown and their widths.
        layout = 0x0040,
        masterLocked = 0x0080,
        outputDeviceLocked = 0x0100,
        fadeInLocked = 0x0200,
        crossfadeLocked = 0x0400,
        fadeOutLocked = 0x0800,
        repeatLocked = 0x1000,
        playlistNames = 0x2000,
        shortcuts = 0x4000,
    };
    Q_DECLARE_FLAGS(Values, Value)

    Parts parts;
    // For cueFields: which fields of which cues.
    QHash<QUuid, CueFields> cues;
    // For projectValues: which values.
    Values values;

    bool touches(Part part) const { return parts.testFlag(part); }
    bool touches(Value value) const { return values.testFlag(value); }
    CueFields fieldsOf(const QUuid& cueID) const { return cues.value(cueID); }

    static ProjectChangeNotice loaded() { return {Part::load, {}, {}}; }
    static ProjectChangeNotice selectionMoved() { return {Part::selection, {}, {}}; }
    // What differs from `before` to `after`. A cue is matched by its id over every playlist, the
    // working copy of the active one taking precedence.
    static ProjectChangeNotice between(const CueProject& before, const CueProject& after);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ProjectChangeNotice::Parts)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProjectChangeNotice::CueFields)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProjectChangeNotice::Values)

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::ProjectChangeNotice)
