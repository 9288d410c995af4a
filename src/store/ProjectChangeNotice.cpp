/*
 * Compares two whole projects and condenses the differences into a notice with two levels: coarse
 * parts, and below them the exact project values and the fields of each cue. The parts for values
 * and cue fields are set from those details, so they are present only when the details are not
 * empty. Cues are matched by id, which lets a cue that moved to another playlist still be compared
 * with its former self. Cues found on one side only show up as a change of membership, not of
 * fields. The functions only read the projects and share no state.
 */
#include "ProjectChangeNotice.h"

#include <QList>

namespace quorvel {

namespace {

using Value = ProjectChangeNotice::Value;
using CueField = ProjectChangeNotice::CueField;

// Every cue of the project by its id; the working copy wins over its playlist's stored list.
QHash<QUuid, const Cue*> cuesByID(const CueProject& project)
{
    // The pointers lead into the given project, so the hash may be used only while that project
    // exists unchanged.
    QHash<QUuid, const Cue*> cues;
    for (const CuePlaylist& playlist : project.playlists)
        for (const Cue& cue : playlist.cues)
            cues.insert(cue.id, &cue);
    // Must come after the stored lists, because insert replaces the entry already held for an id.
    for (const Cue& cue : project.cues)
        cues.insert(cue.id, &cue);
    return cues;
}

QList<QUuid> idsOf(const QList<Cue>& cues)
{
    QList<QUuid> ids;
    ids.reserve(cues.size());
    for (const Cue& cue : cues)
        ids.append(cue.id);
    return ids;
}

bool sameMembership(const CueProject& before, const CueProject& after)
{
    // The id lists are compared in order, so moving a cue from first to second place counts as a
    // change. The equal number of playlists checked here also keeps the index in the loop below
    // within both lists.
    if (before.activePlaylistID != after.activePlaylistID || idsOf(before.cues) != idsOf(after.cues)
        || before.playlists.size() != after.playlists.size())
        return false;
    for (qsizetype i = 0; i < before.playlists.size(); ++i) {
        const CuePlaylist& was = before.playlists.at(i);
        const CuePlaylist& is = after.playlists.at(i);
        // The stored lists are compared as well as the working copy, so storing a changed working
        // copy into its playlist counts too, even if project.cues stays the same.
        if (was.id != is.id || idsOf(was.cues) != idsOf(is.cues))
            return false;
    }
    return true;
}

// Sorts a cue's differences into three groups: a volume going from 1.0 to 0.8 sets gain alone, and
// with a new trimStart sound as well. A field not compared here changes without being announced.
ProjectChangeNotice::CueFields differingFields(const Cue& before, const Cue& after)
{
    ProjectChangeNotice::CueFields fields;
    if (before.fileName != after.fileName || before.duration != after.duration || before.trimStart != after.trimStart
        || before.trimEnd != after.trimEnd)
        fields |= CueField::sound;
    if (before.volume != after.volume)
        fields |= CueField::gain;
    if (before.name != after.name || before.notes != after.notes || before.colorHex != after.colorHex
        || before.volumeLocked != after.volumeLocked || before.outputChannels != after.outputChannels)
        fields |= CueField::details;
    return fields;
}

ProjectChangeNotice::Values differingValues(const CueProject& before, const CueProject& after)
{
    ProjectChangeNotice::Values values;
    const auto mark = [&values](bool differs, Value value) {
        if (differs)
            values |= value;
    };
    mark(before.name != after.name, Value::name);
    mark(before.masterVolume != after.masterVolume, Value::masterVolume);
    mark(before.fadeInDuration != after.fadeInDuration, Value::fadeInDuration);
    mark(before.crossfadeDuration != after.crossfadeDuration, Value::crossfadeDuration);
    mark(before.fadeOutDuration != after.fadeOutDuration, Value::fadeOutDuration);
    mark(before.repeatMode != after.repeatMode, Value::repeatMode);
    mark(before.shortcutOverrides != after.shortcutOverrides, Value::shortcuts);
    const ProjectWorkspaceState& was = before.workspaceState;
    const ProjectWorkspaceState& is = after.workspaceState;
    // Four settings share one flag, so the notice does not tell which column or width changed.
    mark(was.showPlaylistSidebar != is.showPlaylistSidebar || was.showInspector != is.showInspector
             || was.playlistSidebarWidth != is.playlistSidebarWidth || was.audioListWidth != is.audioListWidth,
         Value::layout);
    mark(was.masterLocked != is.masterLocked, Value::masterLocked);
    mark(was.outputDeviceLocked != is.outputDeviceLocked, Value::outputDeviceLocked);
    mark(was.fadeInLocked != is.fadeInLocked, Value::fadeInLocked);
    mark(was.crossfadeLocked != is.crossfadeLocked, Value::crossfadeLocked);
    mark(was.fadeOutLocked != is.fadeOutLocked, Value::fadeOutLocked);
    mark(was.repeatLocked != is.repeatLocked, Value::repeatLocked);
    // A different number of playlists is enough, and it also stops the loop from indexing past the
    // shorter list. Names are compared by position, so swapping two playlists with different names
    // sets this value as well as the membership part.
    bool namesDiffer = before.playlists.size() != after.playlists.size();
    for (qsizetype i = 0; !namesDiffer && i < before.playlists.size(); ++i)
        namesDiffer = before.playlists.at(i).name != after.playlists.at(i).name;
    mark(namesDiffer, Value::playlistNames);
    return values;
}

} // namespace

ProjectChangeNotice ProjectChangeNotice::between(const CueProject& before, const CueProject& after)
{
    ProjectChangeNotice change;
    // This is the selection stored in the project itself, so it must be up to date in both
    // projects for a move to be noticed.
    if (before.selectedCueID != after.selectedCueID)
        change.parts |= Part::selection;
    if (!sameMembership(before, after))
        change.parts |= Part::playlistMembership;
    change.values = differingValues(before, after);
    if (change.values)
        change.parts |= Part::projectValues;
    const QHash<QUuid, const Cue*> was = cuesByID(before);
    const QHash<QUuid, const Cue*> is = cuesByID(after);
    // Walks the later project only; a cue that was removed therefore gets no entry.
    for (auto found = is.cbegin(); found != is.cend(); ++found) {
        const auto previous = was.constFind(found.key());
        // A cue that is new has nothing to be compared with and is left to the membership part.
        if (previous == was.cend())
            continue;
        // Empty flags count as false, so unchanged cues are not entered and fieldsOf gives empty
        // flags for them.
        if (const CueFields fields = differingFields(**previous, *found.value()))
            change.cues.insert(found.key(), fields);
    }
    if (!change.cues.isEmpty())
        change.parts |= Part::cueFields;
    return change;
}

} // namespace quorvel
