#pragma once

namespace quorvel {

// Layout and lock switches of the project window, saved with the project.
struct ProjectWorkspaceState {
    static constexpr double defaultPlaylistSidebarWidth = 160;
    static constexpr double defaultAudioListWidth = 260;

    bool showPlaylistSidebar = true;
    bool showInspector = true;
    double playlistSidebarWidth = defaultPlaylistSidebarWidth;
    double audioListWidth = defaultAudioListWidth;
    bool fadeInLocked = false;
    bool fadeOutLocked = false;
    bool crossfadeLocked = false;
    bool repeatLocked = false;
    bool outputDeviceLocked = false;
    bool masterLocked = false;

    friend bool operator==(const ProjectWorkspaceState&, const ProjectWorkspaceState&) = default;
};

} // namespace quorvel
