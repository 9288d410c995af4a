#pragma once

#include "MonotonicClock.h"
#include "UndoState.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvel {

// The undo and redo steps of the open project: their snapshots, the joining of quick edits of
// one kind into one step, and the backup folders that hold the files each step set aside. It
// moves no audio itself; the store does that when it goes to a step.
class UndoHistory {
public:
    // Edits with the same key closer together than this form one step.
    static constexpr std::chrono::milliseconds coalescingWindow{1200};

    // `clock` must outlive the history.
    explicit UndoHistory(const MonotonicClock& clock);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    qsizetype undoCount() const { return m_undo.size(); }
    // The step an undo (or redo) goes back to, none when there is none.
    std::optional<UndoState> nextUndo() const;
    std::optional<UndoState> nextRedo() const;
    // Where the newest undo step keeps what its edit set aside, none without a step.
    std::optional<QString> newestBackupFolder() const;

    // Whether an edit with `key` now joins the newest step (the same key, within the window);
    // when it does, the window runs again from now.
    bool joinsNewestStep(const std::optional<QString>& key);
    // Records `state` as the newest step of an edit with `key`; the redo steps and their files go.
    void record(UndoState state, const std::optional<QString>& key);
    // The undo (redo) step was gone to: it and its files go, and `reverse`, the way back, becomes
    // the newest redo (undo) step.
    void completeUndo(UndoState reverse);
    void completeRedo(UndoState reverse);
    // Drops the undo steps from `index` on (an edit that turned out to change nothing), with
    // their files.
    void discardFrom(qsizetype index);
    // Drops every step and the undo storage folders they used.
    void clear();
    // The package moved: every step's audio folder is now `audioDirectory`.
    void relocate(const QString& audioDirectory);
    // The next edit starts a step of its own.
    void resetCoalescing();

private:
    void clearRedo();

    const MonotonicClock& m_clock;
    QList<UndoState> m_undo;
    QList<UndoState> m_redo;
    std::optional<QString> m_coalescingKey;
    std::optional<MonotonicClock::Duration> m_coalescingTime;
};

} // namespace quorvel
