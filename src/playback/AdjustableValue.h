#pragma once

#include "CueProject.h"
#include "ProjectChangeNotice.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class CueProjectStore;

// One value of the show that the operator adjusts, a number (the master volume, a fade time): the
// one object every control surface reads and sets it through, the fader and the fade time editors
// as the keys, the pipe, OSC and MIDI. It knows the value's range, its lock and its undo key, and
// says when either changes. The value and its lock live in the open project, so undo, redo and
// loading a project change them like any edit.
//
// Main thread only; the store must outlive it.
class AdjustableValue : public QObject {
    Q_OBJECT

public:
    struct Definition {
        double CueProject::*field;
        bool ProjectWorkspaceState::*lock;
        double minimum;
        double maximum;
        // Changes under this key close together form one undo step (one drag, one round of typing,
        // a burst of remote commands).
        QString undoKey;
        // How the store's notices name the value and its lock.
        ProjectChangeNotice::Value changedValue;
        ProjectChangeNotice::Value changedLock;
    };

    AdjustableValue(CueProjectStore& store, const Definition& definition, QObject* parent = nullptr);

    double minimum() const { return m_definition.minimum; }
    double maximum() const { return m_definition.maximum; }
    const QString& undoKey() const { return m_definition.undoKey; }
    // The value as the project stores it.
    double storedValue() const;
    // The stored value brought into the range.
    double value() const { return clamped(storedValue()); }
    // `value` brought into the range; not a number counts as the bottom of it.
    double clamped(double value) const;
    // A value asked for by a command: none when it is not a number or below the range; above the
    // range, the top of it.
    std::optional<double> accepted(double value) const;

    // Sets the value, brought into the range, as an undo step under the value's key. False, with
    // nothing changed, while the value is locked or for a value that is not finite; a value equal
    // to the stored one records nothing.
    bool set(double value);

    bool isLocked() const;
    // Each change of the lock is an undo step of its own.
    void setLocked(bool locked);

signals:
    void valueChanged();
    void lockedChanged();

private:
    void followProject(const ProjectChangeNotice& change);

    CueProjectStore& m_store;
    Definition m_definition;
};

} // namespace quorvel
