/*
 * Edits a CueProject in place, treating `project.cues` as the live list and the playlist named by
 * `activePlaylistID` as its stored counterpart. Ids are first turned into positions, and a
 * negative position ends an edit or sends it down its fallback. Storing writes to whichever
 * playlist `activePlaylistID` names at that moment, so it has to run before that id changes. The
 * functions that take a bare cue list change that list alone; when it is the working copy, the
 * stored playlist stays behind until storeWorkingCopy runs.
 */
#include "ProjectEdits.h"

#include "Uuid.h"

#include <algorithm>

namespace quorvel::ProjectEdits {

qsizetype indexOfCue(const QList<Cue>& cues, const QUuid& id)
{
    for (qsizetype i = 0; i < cues.size(); ++i)
        if (cues.at(i).id == id)
            return i;
    return -1;
}

qsizetype indexOfPlaylist(const QList<CuePlaylist>& playlists, const std::optional<QUuid>& id)
{
    // An unset id counts as absent, so `activePlaylistID` can be passed in without a test of its
    // own.
    if (!id)
        return -1;
    for (qsizetype i = 0; i < playlists.size(); ++i)
        if (playlists.at(i).id == *id)
            return i;
    return -1;
}

std::optional<Cue> findCue(const CueProject& project, const QUuid& id)
{
    // The working copy is asked first because it can be newer than the active playlist's stored
    // list, for instance after appendCueToPlaylist.
    if (const qsizetype index = indexOfCue(project.cues, id); index >= 0)
        return project.cues.at(index);
    for (const CuePlaylist& playlist : project.playlists)
        if (const qsizetype index = indexOfCue(playlist.cues, id); index >= 0)
            return playlist.cues.at(index);
    return std::nullopt;
}

std::optional<QUuid> firstCueID(const QList<Cue>& cues)
{
    return cues.isEmpty() ? std::nullopt : std::optional<QUuid>(cues.first().id);
}

bool refersToFile(const CueProject& project, const QString& fileName)
{
    auto refers = [&](const Cue& cue) { return cue.fileName == fileName; };
    if (std::any_of(project.cues.cbegin(), project.cues.cend(), refers))
        return true;
    return std::any_of(project.playlists.cbegin(), project.playlists.cend(), [&](const CuePlaylist& playlist) {
        return std::any_of(playlist.cues.cbegin(), playlist.cues.cend(), refers);
    });
}

Cue duplicateCue(const Cue& source)
{
    // The id has to be new: indexOfCue stops at the first match, so with a shared id an edit meant
    // for the copy could land on the source.
    return Cue(makeRandomUuid(), source.name, source.fileName, source.duration, source.notes, source.colorHex,
               source.volume, source.volumeLocked, source.outputChannels, source.trimStart, source.trimEnd);
}

bool storeWorkingCopy(CueProject& project)
{
    const qsizetype index = indexOfPlaylist(project.playlists, project.activePlaylistID);
    // False covers two cases: no active playlist to write to, and a stored list that already
    // equals the working copy.
    if (index < 0 || project.playlists.at(index).cues == project.cues)
        return false;
    // QList shares its data on assignment, so both lists use one block until either is changed.
    // updateCue relies on this to recognise the pair.
    project.playlists[index].cues = project.cues;
    return true;
}

void addPlaylist(CueProject& project)
{
    storeWorkingCopy(project);
    // The number comes from the playlist count, not from the names in use: with two playlists the
    // new one is called "プレイリスト 3". Only the id identifies a playlist.
    const CuePlaylist playlist{makeRandomUuid(),
                              QStringLiteral("プレイリスト ") + QString::number(project.playlists.size() + 1),
                              {}};
    project.playlists.append(playlist);
    project.activePlaylistID = playlist.id;
    project.cues.clear();
}

bool selectPlaylist(CueProject& project, const std::optional<QUuid>& playlistID)
{
    if (!playlistID || project.activePlaylistID == playlistID)
        return false;
    const qsizetype index = indexOfPlaylist(project.playlists, playlistID);
    if (index < 0)
        return false;
    // Stores under the old id before it is replaced, or edits made since the last store would be
    // lost when `project.cues` is overwritten. `index` stays right, since storing neither adds nor
    // removes a playlist.
    storeWorkingCopy(project);
    project.activePlaylistID = playlistID;
    project.cues = project.playlists.at(index).cues;
    return true;
}

bool renameActivePlaylist(CueProject& project, const QString& name)
{
    const qsizetype index = indexOfPlaylist(project.playlists, project.activePlaylistID);
    if (index < 0)
        return false;
    project.playlists[index].name = name;
    return true;
}

bool canRemoveActivePlaylist(const CueProject& project)
{
    return project.playlists.size() >= 2 && indexOfPlaylist(project.playlists, project.activePlaylistID) >= 0;
}

std::optional<QList<Cue>> removeActivePlaylist(CueProject& project)
{
    if (!canRemoveActivePlaylist(project))
        return std::nullopt;
    // Brings the stored list up to date first, so that the cues handed back include edits held
    // only in the working copy.
    storeWorkingCopy(project);
    const qsizetype index = indexOfPlaylist(project.playlists, project.activePlaylistID);
    QList<Cue> removedCues = project.playlists.takeAt(index).cues;
    // The minimum covers removal of the last playlist: taking index 2 of three leaves two, and
    // min(2, 1) picks index 1. Taking index 0 picks the new index 0.
    const CuePlaylist& next = project.playlists.at(std::min(index, project.playlists.size() - 1));
    project.activePlaylistID = next.id;
    project.cues = next.cues;
    return removedCues;
}

bool moveCue(QList<Cue>& cues, const QUuid& id, const QUuid& targetID, bool placeAfter)
{
    if (id == targetID)
        return false;
    const qsizetype from = indexOfCue(cues, id);
    qsizetype target = indexOfCue(cues, targetID);
    if (from < 0 || target < 0)
        return false;
    // Where the target stands once the moved cue is out of the list, and so where the cue lands.
    if (target > from)
        --target;
    // In A, B, C, moving A (0) after C (2) first lowers the target to 1 and then gives 2, so the
    // list becomes B, C, A. Placing A before C gives 1, so B, A, C.
    const qsizetype to = placeAfter ? target + 1 : target;
    // Catches a cue that already stands there: A placed before B lowers the target from 1 to 0,
    // which is where A is.
    if (to == from)
        return false;
    cues.move(from, to);
    return true;
}

bool moveCues(QList<Cue>& cues, const QList<int>& indices, int destination)
{
    // The list passes positions it read before the move; a drag that outlived a change of the
    // rows may name positions that no longer exist. Those are left out.
    QList<int> ascending;
    for (int index : indices)
        if (index >= 0 && index < cues.size())
            ascending.append(index);
    if (ascending.isEmpty())
        return false;
    // Sorted so that the cues keep their list order whatever order the indices came in. Repeats
    // must go as well, since a second removeAt on the same index would delete the cue that moved
    // up into it.
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());

    // The cues are copied out before any removal, while the indices still match the list.
    QList<Cue> taken;
    for (int index : std::as_const(ascending))
        taken.append(cues.at(index));
    // Removing from the highest index down leaves the lower ones valid.
    for (auto it = ascending.crbegin(); it != ascending.crend(); ++it)
        cues.removeAt(*it);
    // `destination` counts rows before the removal, so each taken cue above it lowers it by one.
    // With A to E, indices 1 and 3 and destination 4, two are subtracted: A, C, E takes B and D at
    // 2 and becomes A, C, B, D, E.
    const auto before = std::count_if(ascending.cbegin(), ascending.cend(), [&](int i) { return i < destination; });
    // The clamp absorbs a destination outside the list: 9 in the same example gives 7, cut to 3,
    // which is the end.
    const qsizetype position = std::clamp<qsizetype>(destination - before, 0, cues.size());
    for (qsizetype i = 0; i < taken.size(); ++i)
        cues.insert(position + i, taken.at(i));
    return true;
}

void insertCueAfter(QList<Cue>& cues, const Cue& cue, const std::optional<QUuid>& afterID)
{
    // An id that is not in the list ends up at -1 just like a missing one, and the cue is
    // appended.
    const qsizetype after = afterID ? indexOfCue(cues, *afterID) : -1;
    if (after >= 0)
        cues.insert(after + 1, cue);
    else
        cues.append(cue);
}

bool appendCueToPlaylist(CueProject& project, const QUuid& playlistID, const Cue& cue)
{
    const qsizetype index = indexOfPlaylist(project.playlists, playlistID);
    if (index < 0)
        return false;
    // Here the playlist's own list is left alone; it receives the cue when the working copy is
    // next stored.
    if (project.activePlaylistID == playlistID) {
        project.cues.append(cue);
        return true;
    }
    project.playlists[index].cues.append(cue);
    return false;
}

std::optional<Cue> removeCue(CueProject& project, const QUuid& id)
{
    const qsizetype index = indexOfCue(project.cues, id);
    if (index < 0)
        return std::nullopt;
    Cue removed = project.cues.takeAt(index);
    // Stores the whole working copy, so earlier edits not yet stored go into the playlist along
    // with the removal.
    storeWorkingCopy(project);
    return removed;
}

std::optional<QUuid> cueAfterRemoval(const QList<Cue>& cues, qsizetype removedIndex)
{
    if (cues.isEmpty())
        return std::nullopt;
    // With three cues left, a removed index of 3 is cut to 2, the new last cue; an index of 1
    // stays and names the cue that moved up.
    return cues.at(std::clamp<qsizetype>(removedIndex, 0, cues.size() - 1)).id;
}

void updateCue(CueProject& project, const QUuid& id, const CueChange& change)
{
    // This copy holds on to the data from before the edit. Writing to `project.cues` then detaches
    // it, and a playlist that still shares data with `unchanged` is one that held the identical
    // list.
    const QList<Cue> unchanged = project.cues;
    const qsizetype index = indexOfCue(project.cues, id);
    if (index >= 0)
        change(project.cues[index]);
    for (CuePlaylist& playlist : project.playlists) {
        // The active playlist holding the very list just changed takes the result, instead of
        // changing (and so copying) the same cues a second time.
        if (index >= 0 && playlist.cues.isSharedWith(unchanged)) {
            playlist.cues = project.cues;
            continue;
        }
        // Lists with separate data are edited on their own, so `change` can run several times in
        // one call. It should produce the same result each time, or the copies of the cue drift
        // apart.
        if (const qsizetype playlistIndex = indexOfCue(playlist.cues, id); playlistIndex >= 0)
            change(playlist.cues[playlistIndex]);
    }
}

} // namespace quorvel::ProjectEdits
