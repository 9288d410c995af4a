#pragma once

namespace quorvel::ui {

// The drawn widths of the playlist sidebar and the cue list for the width the three left
// columns have (the inspector's excluded), and the ranges their dividers allow. The stored widths
// are only limited here, never rewritten, so a wide column set in a large window comes back when
// the window grows again.
//
// The inspector column on the right is 330 wide until the operator drags its edge, between 310
// and 360. It keeps that width whatever the window's width, unless the window is too narrow for
// the left columns at their least: then it gives way, down to 310.
struct WorkspaceColumnLayout {
    static constexpr double dividerWidth = 7;
    static constexpr double playerAreaMinimumWidth = 500;
    static constexpr double sidebarMinimumWidth = 120;
    static constexpr double sidebarMaximumWidth = 260;
    static constexpr double cueListMinimumWidth = 180;
    static constexpr double cueListMaximumWidth = 480;
    static constexpr double inspectorMinimumWidth = 310;
    static constexpr double inspectorIdealWidth = 330;
    static constexpr double inspectorMaximumWidth = 360;

    double sidebarWidth = 0;
    double sidebarMaximum = sidebarMaximumWidth;
    double cueListWidth = cueListMinimumWidth;
    double cueListMaximum = cueListMaximumWidth;
    // 0 while the inspector is hidden.
    double inspectorWidth = 0;
    double inspectorMaximum = inspectorMaximumWidth;

    // The three left columns only.
    static WorkspaceColumnLayout compute(double availableWidth, bool showsSidebar, double storedSidebarWidth,
                                         double storedCueListWidth);
    // The whole window content, `contentWidth` wide; `chosenInspectorWidth` is the width the
    // operator gave the inspector.
    static WorkspaceColumnLayout compute(double contentWidth, bool showsSidebar, bool showsInspector,
                                         double storedSidebarWidth, double storedCueListWidth,
                                         double chosenInspectorWidth);
    // The least width the three left columns are drawn at (the player area at its least).
    static double leftColumnsMinimumWidth(bool showsSidebar);

    // A stored width brought into the range a project may hold (when a project is applied).
    static double clampedSidebarWidth(double width);
    static double clampedCueListWidth(double width);
};

} // namespace quorvel::ui
