#pragma once

#include "CueProject.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The edits of a project's cues and playlists, as plain changes of a CueProject value. They touch
// no file and record no undo step: the store does both around them. `project.cues` is the working
// copy of the active playlist; an edit that leaves that playlist first puts the working copy
// back into it.
namespace quorvel::ProjectEdits {

using CueChange = std::function<void(Cue&)>;

// -1 when absent.
qsizetype indexOfCue(const QList<Cue>& cues, const QUuid& id);
qsizetype indexOfPlaylist(const QList<CuePlaylist>& playlists, const std::optional<QUuid>& id);
// The cue in the working copy, else in the first playlist that holds it.
std::optional<Cue> findCue(const CueProject& project, const QUuid& id);
std::optional<QUuid> firstCueID(const QList<Cue>& cues);
// Whether a cue of the working copy or of any playlist uses the file.
bool refersToFile(const CueProject& project, const QString& fileName);
// A copy with a new identity that shares the source's audio file.
Cue duplicateCue(const Cue& source);

// Puts the working copy into the active playlist; whether that changed anything.
bool storeWorkingCopy(CueProject& project);

// A new empty playlist "プレイリスト <n>" becomes the active one.
void addPlaylist(CueProject& project);
// Makes the playlist active, its cues the working copy. False (and nothing changed) when it is
// already active or there is no such playlist.
bool selectPlaylist(CueProject& project, const std::optional<QUuid>& playlistID);
// False when no playlist is active.
bool renameActivePlaylist(CueProject& project, const QString& name);
// Whether there is an active playlist and another to take its place.
bool canRemoveActivePlaylist(const CueProject& project);
// Removes the active playlist (when it can go) and returns its cues; the playlist that took its
// position, else the one before, becomes active.
std::optional<QList<Cue>> removeActivePlaylist(CueProject& project);

// Moves a cue before or after another; false when that would not move it.
bool moveCue(QList<Cue>& cues, const QUuid& id, const QUuid& targetID, bool placeAfter);
// Moves the cues at `indices` (read before the move; those out of range are left out) together,
// in their order, to stand before the cue that was at `destination`. False when none is valid.
bool moveCues(QList<Cue>& cues, const QList<int>& indices, int destination);
// Inserts a cue after the one named, or at the end without it.
void insertCueAfter(QList<Cue>& cues, const Cue& cue, const std::optional<QUuid>& afterID);
// Appends a cue to a playlist: to the working copy when that playlist is active. Whether it
// went into the working copy; false too when there is no such playlist (nothing changes then).
bool appendCueToPlaylist(CueProject& project, const QUuid& playlistID, const Cue& cue);
// Removes a cue from the working copy and the active playlist; the cue removed, none when the
// working copy does not hold it.
std::optional<Cue> removeCue(CueProject& project, const QUuid& id);
// The cue to select once the one at `removedIndex` is out of the list: the one that took its
// place, else the new last one.
std::optional<QUuid> cueAfterRemoval(const QList<Cue>& cues, qsizetype removedIndex);
// Applies `change` to the cue wherever it is: the working copy and every playlist.
void updateCue(CueProject& project, const QUuid& id, const CueChange& change);

} // namespace quorvel::ProjectEdits
