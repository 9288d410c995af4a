#pragma once

#include "CuePlaylist.h"
#include "KeyboardShortcutDefinition.h"
#include "ProjectWorkspaceState.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// The whole project document. `cues` is the working copy of the active playlist's cues; the
// store copies it back into that playlist before saving, recording undo and switching.
struct CueProject {
    static constexpr int currentFormatVersion = 2;
    static inline const QString defaultName = QStringLiteral("名称未設定のプロジェクト");
    static inline const QString firstPlaylistName = QStringLiteral("プレイリスト 1");
    static constexpr double defaultMasterVolume = 1.0;
    static constexpr double defaultFadeDuration = 2.0;

    int formatVersion = currentFormatVersion;
    QString name = defaultName;
    QList<Cue> cues;
    double masterVolume = defaultMasterVolume;
    double crossfadeDuration = defaultFadeDuration;
    double fadeInDuration = defaultFadeDuration;
    double fadeOutDuration = defaultFadeDuration;
    QList<CuePlaylist> playlists;
    std::optional<QUuid> activePlaylistID;
    std::optional<QUuid> selectedCueID;
    QString repeatMode = QStringLiteral("off");
    ProjectWorkspaceState workspaceState;
    // Per-project bindings: part of equality, never stored, never consulted.
    std::optional<KeyboardShortcutBindingTable> shortcutOverrides;

    // For containers only; use the full constructor or makeNew() for real projects.
    CueProject() = default;

    // With no playlists, one playlist "プレイリスト 1" holding `cues` is created and becomes
    // active (a given activePlaylistID is then ignored). Otherwise an absent activePlaylistID
    // becomes the first playlist's id; a present one is kept as given.
    CueProject(QString name, QList<Cue> cues, double masterVolume, double crossfadeDuration, double fadeInDuration,
               double fadeOutDuration, QList<CuePlaylist> playlists, std::optional<QUuid> activePlaylistID,
               std::optional<QUuid> selectedCueID, QString repeatMode, ProjectWorkspaceState workspaceState,
               std::optional<KeyboardShortcutBindingTable> shortcutOverrides);

    // A project as the store creates it: the defaults, one empty playlist, no selection.
    static CueProject makeNew(const QString& name, QList<Cue> cues = {});

    friend bool operator==(const CueProject&, const CueProject&) = default;
};

} // namespace quorvel
