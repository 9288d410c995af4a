#pragma once

namespace quorvel::ui {

// The drawn widths of the playlist sidebar and the cue list for the width the three left
// columns have (the inspector's excluded), and the ranges their dividers allow. The stored widths
// are only limited here, never rewritten, so a wide column set in a large window comes back when
// the window grows again.
struct WorkspaceColumnLayout {
    static constexpr double dividerWidth = 7;
    static constexpr double playerAreaMinimumWidth = 500;
    static constexpr double sidebarMinimumWidth = 120;
    static constexpr double sidebarMaximumWidth = 260;
    static constexpr double cueListMinimumWidth = 180;
    static constexpr double cueListMaximumWidth = 480;

    double sidebarWidth = 0;
    double sidebarMaximum = sidebarMaximumWidth;
    double cueListWidth = cueListMinimumWidth;
    double cueListMaximum = cueListMaximumWidth;

    static WorkspaceColumnLayout compute(double availableWidth, bool showsSidebar, double storedSidebarWidth,
                                         double storedCueListWidth);

    // A stored width brought into the range a project may hold (when a project is applied).
    static double clampedSidebarWidth(double width);
    static double clampedCueListWidth(double width);
};

} // namespace quorvel::ui
