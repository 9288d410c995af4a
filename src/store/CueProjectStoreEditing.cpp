// Cue and playlist editing of CueProjectStore. Every operation works on the working copy
// `project.cues` and keeps the active playlist in step with it.

#include "AudioFileMoves.h"
#include "CueProjectStore.h"
#include "FileSystem.h"
#include "ProjectPackageChecks.h"
#include "Uuid.h"

#include <algorithm>

namespace quorvel {

namespace {

qsizetype indexOfCue(const QList<Cue>& cues, const QUuid& id)
{
    for (qsizetype i = 0; i < cues.size(); ++i)
        if (cues.at(i).id == id)
            return i;
    return -1;
}

qsizetype indexOfPlaylist(const QList<CuePlaylist>& playlists, const std::optional<QUuid>& id)
{
    if (!id)
        return -1;
    for (qsizetype i = 0; i < playlists.size(); ++i)
        if (playlists.at(i).id == *id)
            return i;
    return -1;
}

std::optional<QUuid> firstCueID(const QList<Cue>& cues)
{
    return cues.isEmpty() ? std::nullopt : std::optional<QUuid>(cues.first().id);
}

// A copy with a new identity that shares the source's audio file.
Cue duplicateCue(const Cue& source)
{
    return Cue(makeRandomUuid(), source.name, source.fileName, source.duration, source.notes, source.colorHex,
               source.volume, source.volumeLocked, source.outputChannels, source.trimStart, source.trimEnd);
}

std::optional<QString> cueCoalescingKey(const QUuid& id, const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    return QStringLiteral("cue.") + uuidText(id) + QLatin1Char('.') + *key;
}

} // namespace

bool CueProjectStore::isReferencedAnywhere(const QString& fileName) const
{
    auto refers = [&](const Cue& cue) { return cue.fileName == fileName; };
    if (std::any_of(m_project.cues.cbegin(), m_project.cues.cend(), refers))
        return true;
    return std::any_of(m_project.playlists.cbegin(), m_project.playlists.cend(), [&](const CuePlaylist& playlist) {
        return std::any_of(playlist.cues.cbegin(), playlist.cues.cend(), refers);
    });
}

void CueProjectStore::bringBackAudioSetAside(const QString& fileName)
{
    if (!ProjectPackageChecks::isSafeAudioFileName(fileName)
        || FileSystem::itemExists(FileSystem::joined(m_audioDirectory, fileName)))
        return;
    const std::optional<QString> found =
        AudioFileMoves::findFileNamed(UndoState::undoStorageFolder(m_audioDirectory), fileName);
    if (!found)
        return;
    // A copy: the snapshot that set the file aside still needs it to undo the deletion.
    if (!AudioFileMoves::copyWithCache(*found, m_audioDirectory, fileName))
        setLastError(QStringLiteral("音源を追加できません"), QStringLiteral("音源ファイルの保存先を確認してください。"));
}

void CueProjectStore::createPlaylist()
{
    registerUndo();
    synchronizeActivePlaylist();
    CueProject project = m_project;
    const CuePlaylist playlist{makeRandomUuid(),
                              QStringLiteral("プレイリスト ") + QString::number(project.playlists.size() + 1),
                              {}};
    project.playlists.append(playlist);
    project.activePlaylistID = playlist.id;
    project.cues.clear();
    assignProject(project);
    setSelectedCueID(std::nullopt);
    scheduleSave();
}

void CueProjectStore::selectPlaylist(const std::optional<QUuid>& playlistID)
{
    if (!playlistID || m_project.activePlaylistID == playlistID)
        return;
    const qsizetype index = indexOfPlaylist(m_project.playlists, playlistID);
    if (index < 0)
        return;
    synchronizeActivePlaylist();
    CueProject project = m_project;
    project.activePlaylistID = playlistID;
    project.cues = project.playlists.at(index).cues;
    assignProject(project);
    setSelectedCueID(firstCueID(m_project.cues));
    scheduleSave();
}

void CueProjectStore::renameActivePlaylist(const QString& name)
{
    const qsizetype index = indexOfPlaylist(m_project.playlists, m_project.activePlaylistID);
    if (index < 0)
        return;
    editProject(QStringLiteral("playlist.") + uuidText(*m_project.activePlaylistID) + QStringLiteral(".name"),
                [&](CueProject& project) { project.playlists[index].name = name; });
}

void CueProjectStore::deleteActivePlaylist()
{
    if (m_project.playlists.size() < 2)
        return;
    const qsizetype index = indexOfPlaylist(m_project.playlists, m_project.activePlaylistID);
    if (index < 0)
        return;
    registerUndo();
    CueProject project = m_project;
    const QList<Cue> removedCues = project.playlists.takeAt(index).cues;
    const CuePlaylist& next = project.playlists.at(std::min(index, project.playlists.size() - 1));
    project.activePlaylistID = next.id;
    project.cues = next.cues;
    assignProject(project);
    setSelectedCueID(firstCueID(m_project.cues));
    for (const Cue& cue : removedCues)
        if (!isReferencedAnywhere(cue.fileName))
            stageAudioForUndo(cue.fileName);
    scheduleSave();
}

QString CueProjectStore::activePlaylistName() const
{
    const qsizetype index = indexOfPlaylist(m_project.playlists, m_project.activePlaylistID);
    return index < 0 ? QStringLiteral("プレイリスト") : m_project.playlists.at(index).name;
}

void CueProjectStore::moveCue(const QUuid& id, const QUuid& targetID, bool placeAfter)
{
    if (id == targetID)
        return;
    const qsizetype from = indexOfCue(m_project.cues, id);
    if (from < 0 || indexOfCue(m_project.cues, targetID) < 0)
        return;
    // Where the target stands once the moved cue is out of the list, and so where the cue lands.
    qsizetype target = indexOfCue(m_project.cues, targetID);
    if (target > from)
        --target;
    const qsizetype to = placeAfter ? target + 1 : target;
    if (to == from)
        return;
    editProject(std::nullopt, [&](CueProject& project) { project.cues.move(from, to); });
}

void CueProjectStore::moveCues(const QList<int>& indices, int destination)
{
    // The list passes positions it read before the move; a drag that outlived a change of the
    // rows may name positions that no longer exist. Those are left out.
    QList<int> ascending;
    for (int index : indices)
        if (index >= 0 && index < m_project.cues.size())
            ascending.append(index);
    if (ascending.isEmpty())
        return;
    registerUndo();
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());

    CueProject project = m_project;
    QList<Cue> taken;
    for (int index : std::as_const(ascending))
        taken.append(project.cues.at(index));
    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it)
        project.cues.removeAt(*it);
    const auto before = std::count_if(ascending.cbegin(), ascending.cend(), [&](int i) { return i < destination; });
    const qsizetype position = std::clamp<qsizetype>(destination - before, 0, project.cues.size());
    for (qsizetype i = 0; i < taken.size(); ++i)
        project.cues.insert(position + i, taken.at(i));
    assignProject(project);
    scheduleSave();
}

void CueProjectStore::copyCue(const QUuid& id)
{
    const std::optional<Cue> found = cue(id);
    if (!found)
        return;
    setSelectedCueID(id);
    assignCopiedCue(found);
}

void CueProjectStore::copySelectedCue()
{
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
    registerUndo();
    const Cue pasted = duplicateCue(*m_copiedCue);
    bringBackAudioSetAside(pasted.fileName);
    CueProject project = m_project;
    const qsizetype selected = m_selectedCueID ? indexOfCue(project.cues, *m_selectedCueID) : -1;
    if (selected >= 0)
        project.cues.insert(selected + 1, pasted);
    else
        project.cues.append(pasted);
    assignProject(project);
    setSelectedCueID(pasted.id);
    scheduleSave();
}

bool CueProjectStore::canPasteCue() const
{
    return m_isProjectOpen && m_copiedCue.has_value();
}

void CueProjectStore::copyCueToPlaylist(const QUuid& id, const QUuid& playlistID)
{
    const std::optional<Cue> source = cue(id);
    const qsizetype index = indexOfPlaylist(m_project.playlists, playlistID);
    if (!source || index < 0)
        return;
    registerUndo();
    const Cue copy = duplicateCue(*source);
    bringBackAudioSetAside(copy.fileName);
    CueProject project = m_project;
    if (project.activePlaylistID == playlistID) {
        project.cues.append(copy);
        assignProject(project);
        setSelectedCueID(copy.id);
    } else {
        project.playlists[index].cues.append(copy);
        assignProject(project);
    }
    scheduleSave();
}

void CueProjectStore::deleteSelectedCue()
{
    if (!m_selectedCueID)
        return;
    const qsizetype index = indexOfCue(m_project.cues, *m_selectedCueID);
    if (index < 0)
        return;
    registerUndo();
    CueProject project = m_project;
    const Cue removed = project.cues.takeAt(index);
    assignProject(project);
    synchronizeActivePlaylist();
    std::optional<QUuid> next;
    if (!m_project.cues.isEmpty())
        next = m_project.cues.at(std::min(index, m_project.cues.size() - 1)).id;
    setSelectedCueID(next);
    if (!isReferencedAnywhere(removed.fileName))
        stageAudioForUndo(removed.fileName);
    scheduleSave();
}

void CueProjectStore::updateSelectedCue(const std::optional<QString>& coalescingKey, const CueChange& change)
{
    if (!m_selectedCueID || indexOfCue(m_project.cues, *m_selectedCueID) < 0)
        return;
    updateCue(*m_selectedCueID, coalescingKey, change);
}

void CueProjectStore::updateCue(const QUuid& id, const std::optional<QString>& coalescingKey, const CueChange& change)
{
    if (!cue(id))
        return;
    editProject(cueCoalescingKey(id, coalescingKey), [&](CueProject& project) {
        const qsizetype index = indexOfCue(project.cues, id);
        if (index >= 0)
            change(project.cues[index]);
        for (CuePlaylist& playlist : project.playlists) {
            // The active playlist holding the very list just changed takes the result, instead of
            // changing (and so copying) the same cues a second time.
            if (index >= 0 && playlist.cues.isSharedWith(m_project.cues)) {
                playlist.cues = project.cues;
                continue;
            }
            if (const qsizetype playlistIndex = indexOfCue(playlist.cues, id); playlistIndex >= 0)
                change(playlist.cues[playlistIndex]);
        }
    });
}

std::optional<Cue> CueProjectStore::selectedCue() const
{
    if (!m_selectedCueID)
        return std::nullopt;
    const qsizetype index = indexOfCue(m_project.cues, *m_selectedCueID);
    return index < 0 ? std::nullopt : std::optional<Cue>(m_project.cues.at(index));
}

std::optional<Cue> CueProjectStore::cue(const QUuid& id) const
{
    if (const qsizetype index = indexOfCue(m_project.cues, id); index >= 0)
        return m_project.cues.at(index);
    for (const CuePlaylist& playlist : m_project.playlists)
        if (const qsizetype index = indexOfCue(playlist.cues, id); index >= 0)
            return playlist.cues.at(index);
    return std::nullopt;
}

} // namespace quorvel
