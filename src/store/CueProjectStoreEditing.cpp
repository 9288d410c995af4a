// Cue and playlist editing, the cue clipboard and audio import of CueProjectStore. The changes
// themselves are ProjectEdits; here each becomes an undo step (or not), moves the audio files
// it sets aside or needs back, and updates the selection.

#include "AudioImport.h"
#include "CueProjectStore.h"
#include "FileSystem.h"
#include "ProjectEdits.h"
#include "Uuid.h"

#include <QFileInfo>

namespace quorvel {

namespace {

// Puts the cue's id into the key, so a run of changes joins one undo step per cue and field:
// "name" becomes "cue.", the id and ".name", which cannot match the same field of another cue. No
// key stays no key.
std::optional<QString> cueCoalescingKey(const QUuid& id, const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    return QStringLiteral("cue.") + uuidText(id) + QLatin1Char('.') + *key;
}

} // namespace

// MARK: playlists

void CueProjectStore::createPlaylist()
{
    // Adding a playlist stores the working copy into the one it leaves.
    editProject(std::nullopt, ProjectEdits::addPlaylist);
    // Comes after the edit: the undo step is recorded before the change and still holds the cue
    // that was selected then.
    setSelectedCueID(std::nullopt);
}

void CueProjectStore::selectPlaylist(const std::optional<QUuid>& playlistID)
{
    // Tried on a copy, since ProjectEdits::selectPlaylist changes the project it is given. When it
    // returns false, m_project, the selection and the save timer stay as they were.
    CueProject project = m_project;
    if (!ProjectEdits::selectPlaylist(project, playlistID))
        return;
    // Not an undo step: which playlist is shown is no edit of the show.
    assignProject(project);
    setSelectedCueID(ProjectEdits::firstCueID(m_project.cues));
    scheduleSave();
}

void CueProjectStore::renameActivePlaylist(const QString& name)
{
    // The dereference of activePlaylistID below relies on this check having found a playlist.
    if (ProjectEdits::indexOfPlaylist(m_project.playlists, m_project.activePlaylistID) < 0)
        return;
    // The playlist's id is part of the key, so renames of one playlist can join a single step
    // while a rename of another playlist starts its own.
    editProject(QStringLiteral("playlist.") + uuidText(*m_project.activePlaylistID) + QStringLiteral(".name"),
                [&](CueProject& project) { ProjectEdits::renameActivePlaylist(project, name); });
}

void CueProjectStore::deleteActivePlaylist()
{
    // Asked before editProject, so a refused removal leaves no undo step behind.
    if (!ProjectEdits::canRemoveActivePlaylist(m_project))
        return;
    // Filled inside the edit and used after it, because the removed cues can no longer be looked
    // up in m_project by then.
    QList<Cue> removedCues;
    editProject(std::nullopt, [&removedCues](CueProject& project) {
        removedCues = ProjectEdits::removeActivePlaylist(project).value_or(QList<Cue>{});
    });
    setSelectedCueID(ProjectEdits::firstCueID(m_project.cues));
    // Has to follow the edit for two reasons: refersToFile must see the project without the
    // removed cues, and stageAudioForUndo puts files into the newest step, which must be the one
    // of this deletion. A file that a cue elsewhere in the project still names stays in place.
    for (const Cue& cue : removedCues)
        if (!ProjectEdits::refersToFile(m_project, cue.fileName))
            stageAudioForUndo(cue.fileName);
}

QString CueProjectStore::activePlaylistName() const
{
    const qsizetype index = ProjectEdits::indexOfPlaylist(m_project.playlists, m_project.activePlaylistID);
    // The fallback is what is shown when the active id is unset or matches no playlist.
    return index < 0 ? QStringLiteral("プレイリスト") : m_project.playlists.at(index).name;
}

// MARK: cues

void CueProjectStore::moveCue(const QUuid& id, const QUuid& targetID, bool placeAfter)
{
    // The move is tried on a copy of the list, and editProject runs only when it reports a change.
    // A move that is refused adds no undo step.
    QList<Cue> cues = m_project.cues;
    if (ProjectEdits::moveCue(cues, id, targetID, placeAfter))
        editProject(std::nullopt, [&](CueProject& project) { project.cues = cues; });
}

void CueProjectStore::moveCues(const QList<int>& indices, int destination)
{
    QList<Cue> cues = m_project.cues;
    if (ProjectEdits::moveCues(cues, indices, destination))
        editProject(std::nullopt, [&](CueProject& project) { project.cues = cues; });
}

void CueProjectStore::copyCueToPlaylist(const QUuid& id, const QUuid& playlistID)
{
    const std::optional<Cue> source = cue(id);
    if (!source || ProjectEdits::indexOfPlaylist(m_project.playlists, playlistID) < 0)
        return;
    // Made outside the edit, so that its id is still at hand for the selection below.
    const Cue copy = ProjectEdits::duplicateCue(*source);
    bool intoWorkingCopy = false;
    editProject(std::nullopt, [&](CueProject& project) {
        // After the undo step is recorded: the step's storage is where a file set aside lies.
        bringBackAudioSetAside(copy.fileName);
        // True when the cue went into project.cues, the working copy of the active playlist. Only
        // then is the copy selected, because selectedCue looks in that list alone; a copy sent to
        // another playlist leaves the selection where it was.
        intoWorkingCopy = ProjectEdits::appendCueToPlaylist(project, playlistID, copy);
    });
    if (intoWorkingCopy)
        setSelectedCueID(copy.id);
}

void CueProjectStore::deleteSelectedCue()
{
    if (!m_selectedCueID)
        return;
    // The position has to be taken before the removal, as the cue is not in the list afterwards.
    // cueAfterRemoval chooses the next selection from this old position and the shortened list.
    const qsizetype index = ProjectEdits::indexOfCue(m_project.cues, *m_selectedCueID);
    if (index < 0)
        return;
    const QUuid removedID = *m_selectedCueID;
    std::optional<Cue> removed;
    editProject(std::nullopt,
                [&](CueProject& project) { removed = ProjectEdits::removeCue(project, removedID); });
    setSelectedCueID(ProjectEdits::cueAfterRemoval(m_project.cues, index));
    // Checked against the project after the removal. Two cues may share one file, and deleting the
    // first of them must leave the file where the second one finds it.
    if (removed && !ProjectEdits::refersToFile(m_project, removed->fileName))
        stageAudioForUndo(removed->fileName);
}

void CueProjectStore::updateSelectedCue(const std::optional<QString>& coalescingKey, const CueChange& change)
{
    // Narrower than the check in updateCue: the selected cue must be in the working copy of the
    // active playlist, while updateCue takes whatever findCue finds in the project.
    if (!m_selectedCueID || ProjectEdits::indexOfCue(m_project.cues, *m_selectedCueID) < 0)
        return;
    updateCue(*m_selectedCueID, coalescingKey, change);
}

void CueProjectStore::updateCue(const QUuid& id, const std::optional<QString>& coalescingKey, const CueChange& change)
{
    // An unknown id ends here, before editProject could record a step that changes nothing.
    if (!cue(id))
        return;
    editProject(cueCoalescingKey(id, coalescingKey),
                [&](CueProject& project) { ProjectEdits::updateCue(project, id, change); });
}

// Returns a copy, so changing the result does not change the project. It is empty when nothing is
// selected and also when the selected id is not in the working copy.
std::optional<Cue> CueProjectStore::selectedCue() const
{
    if (!m_selectedCueID)
        return std::nullopt;
    const qsizetype index = ProjectEdits::indexOfCue(m_project.cues, *m_selectedCueID);
    return index < 0 ? std::nullopt : std::optional<Cue>(m_project.cues.at(index));
}

std::optional<Cue> CueProjectStore::cue(const QUuid& id) const
{
    return ProjectEdits::findCue(m_project, id);
}

// MARK: clipboard

void CueProjectStore::copyCue(const QUuid& id)
{
    const std::optional<Cue> found = cue(id);
    if (!found)
        return;
    // Copying by id also selects the cue. An unknown id has returned above and leaves both the
    // selection and the clipboard alone.
    setSelectedCueID(id);
    assignCopiedCue(found);
}

void CueProjectStore::copySelectedCue()
{
    // With nothing selected the clipboard keeps what it held before.
    if (const std::optional<Cue> selected = selectedCue())
        assignCopiedCue(selected);
}

bool CueProjectStore::canCopySelectedCue() const
{
    return selectedCue().has_value();
}

void CueProjectStore::pasteCopiedCue()
{
    if (!m_copiedCue)
        return;
    // Each paste duplicates the clipboard's cue again and leaves m_copiedCue as it is, so it can
    // be pasted repeatedly.
    const Cue pasted = ProjectEdits::duplicateCue(*m_copiedCue);
    editProject(std::nullopt, [&](CueProject& project) {
        // After the undo step is recorded: the step's storage is where a file set aside lies.
        bringBackAudioSetAside(pasted.fileName);
        // m_selectedCueID is still the earlier selection here. It moves to the pasted cue only
        // after the edit, so a second paste goes in after the first one.
        ProjectEdits::insertCueAfter(project.cues, pasted, m_selectedCueID);
    });
    setSelectedCueID(pasted.id);
}

bool CueProjectStore::canPasteCue() const
{
    return m_isProjectOpen && m_copiedCue.has_value();
}

// MARK: import

void CueProjectStore::importAudioFiles(const QStringList& locations)
{
    // The number of steps before this import. If nothing gets imported, discardFrom takes back
    // what registerUndo added: with 4 steps before, the import's step is the fifth and
    // discardFrom(4) drops it.
    const qsizetype snapshotCount = m_undo.undoCount();
    // Recorded once, before the first cue is added, so a single undo takes back the whole batch.
    registerUndo();
    if (auto created = FileSystem::createDirectories(m_audioDirectory); !created) {
        m_undo.discardFrom(snapshotCount);
        publishUndoAvailability();
        setLastError(AudioImport::failedTitle, AudioImport::advice);
        return;
    }

    const AudioImport import(m_audioDirectory);
    QStringList failedNames;
    int importedCount = 0;
    for (const QString& location : locations) {
        const std::optional<Cue> imported = import.importFile(location);
        if (!imported) {
            // A file that fails does not stop the batch; its name is kept for the message at the
            // end.
            failedNames.append(QFileInfo(location).fileName());
            continue;
        }
        CueProject project = m_project;
        project.cues.append(*imported);
        assignProject(project);
        // Set for each file in turn, so the last one imported ends up selected.
        setSelectedCueID(imported->id);
        ++importedCount;
    }

    if (importedCount > 0) {
        scheduleSave();
    } else {
        m_undo.discardFrom(snapshotCount);
        publishUndoAvailability();
    }

    // Files that failed are reported even if others were added. The title tells a complete failure
    // from a partial one.
    if (!failedNames.isEmpty())
        setLastError(importedCount == 0 ? AudioImport::failedTitle : AudioImport::partlyFailedTitle,
                     AudioImport::failedNamesMessage(failedNames));
}

} // namespace quorvel
