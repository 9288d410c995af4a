/*
 * Keeps undo and redo as two lists whose last element is the next step, and deletes a step's
 * backup folder when the step is dropped or completed. An edit that joins the newest step only
 * restarts the time window; record is what adds a step.
 */
#include "UndoHistory.h"

#include "FileSystem.h"

#include <QSet>

namespace quorvel {

UndoHistory::UndoHistory(const MonotonicClock& clock)
    : m_clock(clock)
{
}

std::optional<UndoState> UndoHistory::nextUndo() const
{
    if (m_undo.isEmpty())
        return std::nullopt;
    return m_undo.last();
}

std::optional<UndoState> UndoHistory::nextRedo() const
{
    if (m_redo.isEmpty())
        return std::nullopt;
    return m_redo.last();
}

std::optional<QString> UndoHistory::newestBackupFolder() const
{
    if (m_undo.isEmpty())
        return std::nullopt;
    return m_undo.last().backupFolder();
}

bool UndoHistory::joinsNewestStep(const std::optional<QString>& key)
{
    const MonotonicClock::Duration now = m_clock.now();
    // An edit without a key never joins. Edits with one key at 0, 1000 and 2000 ms form one step,
    // since each restarts the window; a gap of exactly 1200 ms starts a new one.
    if (!key || m_coalescingKey != key || m_undo.isEmpty() || !m_coalescingTime || now - *m_coalescingTime >= coalescingWindow)
        return false;
    m_coalescingTime = now;
    return true;
}

void UndoHistory::record(UndoState state, const std::optional<QString>& key)
{
    clearRedo();
    m_undo.append(std::move(state));
    m_coalescingKey = key;
    m_coalescingTime = m_clock.now();
}

// Needs a non-empty undo list, because takeLast has no check of its own.
void UndoHistory::completeUndo(UndoState reverse)
{
    (void)FileSystem::removeItem(m_undo.takeLast().backupFolder());
    m_redo.append(std::move(reverse));
    resetCoalescing();
}

void UndoHistory::completeRedo(UndoState reverse)
{
    (void)FileSystem::removeItem(m_redo.takeLast().backupFolder());
    m_undo.append(std::move(reverse));
    resetCoalescing();
}

void UndoHistory::discardFrom(qsizetype index)
{
    if (index >= m_undo.size())
        return;
    // The folders go while the states that give their paths still exist. With five steps, index 3
    // drops steps 3 and 4.
    for (qsizetype i = index; i < m_undo.size(); ++i)
        (void)FileSystem::removeItem(m_undo.at(i).backupFolder());
    m_undo.resize(index);
    resetCoalescing();
}

void UndoHistory::clear()
{
    // A set, because steps with the same audio folder share one storage folder, which takes their
    // backup folders with it.
    QSet<QString> storageFolders;
    for (const QList<UndoState>* steps : {&m_undo, &m_redo}) {
        for (const UndoState& state : *steps)
            storageFolders.insert(UndoState::undoStorageFolder(state.audioDirectory));
    }
    for (const QString& folder : std::as_const(storageFolders))
        (void)FileSystem::removeItem(folder);
    m_undo.clear();
    m_redo.clear();
    resetCoalescing();
}

void UndoHistory::relocate(const QString& audioDirectory)
{
    // Backup paths are computed from this field, so changing it redirects them; no files move
    // here.
    for (QList<UndoState>* steps : {&m_undo, &m_redo}) {
        for (UndoState& state : *steps)
            state.audioDirectory = audioDirectory;
    }
}

void UndoHistory::resetCoalescing()
{
    m_coalescingKey.reset();
    m_coalescingTime.reset();
}

void UndoHistory::clearRedo()
{
    for (const UndoState& state : std::as_const(m_redo))
        (void)FileSystem::removeItem(state.backupFolder());
    m_redo.clear();
}

} // namespace quorvel
