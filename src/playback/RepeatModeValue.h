#pragma once

#include "ProjectChangeNotice.h"
#include "RepeatMode.h"

#include <QObject>

namespace quorvel {

class CueProjectStore;

// The show's repeat mode as the operator adjusts it: the one object the repeat buttons and every
// other control surface read and set it through, with its lock and its change signals. It lives
// in the open project ("off", "one", "all"; any other text reads as off), so undo, redo and
// loading a project change it like any edit; the playback session gives it to the player.
//
// Main thread only; the store must outlive it.
class RepeatModeValue : public QObject {
    Q_OBJECT

public:
    explicit RepeatModeValue(CueProjectStore& store, QObject* parent = nullptr);

    RepeatMode mode() const;
    // Each change is an undo step of its own. False, with nothing changed, while locked; the mode
    // already stored records nothing.
    bool set(RepeatMode mode);

    bool isLocked() const;
    // Each change of the lock is an undo step of its own.
    void setLocked(bool locked);

signals:
    void modeChanged();
    void lockedChanged();

private:
    void followProject(const ProjectChangeNotice& change);

    CueProjectStore& m_store;
};

} // namespace quorvel
