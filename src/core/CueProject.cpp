/*
 * Builds a project so that it has at least one playlist and an active id from the start. makeNew
 * passes an empty playlist list to the same constructor, so a new project gets its first playlist
 * in the same way as one given without playlists.
 */
#include "CueProject.h"

#include "Uuid.h"

namespace quorvel {

CueProject::CueProject(QString name_, QList<Cue> cues_, double masterVolume_, double crossfadeDuration_,
                       double fadeInDuration_, double fadeOutDuration_, QList<CuePlaylist> playlists_,
                       std::optional<QUuid> activePlaylistID_, std::optional<QUuid> selectedCueID_, QString repeatMode_,
                       ProjectWorkspaceState workspaceState_,
                       std::optional<KeyboardShortcutBindingTable> shortcutOverrides_)
    : formatVersion(currentFormatVersion)
    , name(std::move(name_))
    , cues(std::move(cues_))
    , masterVolume(masterVolume_)
    , crossfadeDuration(crossfadeDuration_)
    , fadeInDuration(fadeInDuration_)
    , fadeOutDuration(fadeOutDuration_)
    , selectedCueID(selectedCueID_)
    , repeatMode(std::move(repeatMode_))
    , workspaceState(workspaceState_)
    , shortcutOverrides(std::move(shortcutOverrides_))
{
    if (playlists_.isEmpty()) {
        // Copies the member cues, because the parameter cues_ has already been moved from. The
        // working copy and the new playlist therefore start out equal.
        CuePlaylist first{makeRandomUuid(), firstPlaylistName, cues};
        activePlaylistID = first.id;
        playlists = {std::move(first)};
    } else {
        playlists = std::move(playlists_);
        // Reads the member, so the move above must come first; first() needs a non-empty list,
        // which this branch guarantees.
        activePlaylistID = activePlaylistID_ ? activePlaylistID_ : std::optional<QUuid>(playlists.first().id);
    }
}

CueProject CueProject::makeNew(const QString& name, QList<Cue> cues)
{
    return CueProject(name, std::move(cues), defaultMasterVolume, defaultFadeDuration, defaultFadeDuration,
                      defaultFadeDuration, {}, std::nullopt, std::nullopt, QStringLiteral("off"),
                      ProjectWorkspaceState{}, std::nullopt);
}

} // namespace quorvel
