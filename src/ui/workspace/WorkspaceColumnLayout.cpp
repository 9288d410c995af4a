/*
 * Shares out the window's width in a fixed order: the inspector first, then the sidebar, then the
 * cue list, with the player area's minimum and the dividers set aside. The longer compute()
 * settles the inspector and hands the remaining width to the shorter one. The results depend on
 * the arguments alone, and the minimums hold even when the window is too narrow for them all.
 */
#include "WorkspaceColumnLayout.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

// NaN (a damaged project) counts as the lower bound rather than poisoning the layout.
double clampFinite(double value, double low, double high)
{
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

} // namespace

WorkspaceColumnLayout WorkspaceColumnLayout::compute(double availableWidth, bool showsSidebar,
                                                     double storedSidebarWidth, double storedCueListWidth)
{
    const double gap = showsSidebar ? 2 * dividerWidth : dividerWidth;
    // The list columns' own minimums: 120 + 180 = 300 with the sidebar, 180 without.
    const double floor = showsSidebar ? 300 : 180;
    const double available = std::max(floor, availableWidth - playerAreaMinimumWidth - gap);

    WorkspaceColumnLayout layout;
    if (showsSidebar) {
        // The sidebar may take all but the cue list's minimum. For 900 with the sidebar shown, 900
        // - 500 - 14 leaves 386, so its maximum is 206: a stored 240 is drawn as 206, and the cue
        // list gets the remaining 180.
        layout.sidebarMaximum = std::clamp(available - cueListMinimumWidth, sidebarMinimumWidth, sidebarMaximumWidth);
        layout.sidebarWidth =
            std::min(layout.sidebarMaximum, std::isnan(storedSidebarWidth)
                                                ? sidebarMinimumWidth
                                                : std::max(storedSidebarWidth, sidebarMinimumWidth));
    } else {
        layout.sidebarWidth = 0;
        // A hidden sidebar takes no room but still reports its full maximum.
        layout.sidebarMaximum = sidebarMaximumWidth;
    }
    layout.cueListMaximum =
        std::clamp(available - layout.sidebarWidth, cueListMinimumWidth, cueListMaximumWidth);
    layout.cueListWidth = std::min(layout.cueListMaximum, std::isnan(storedCueListWidth)
                                                              ? cueListMinimumWidth
                                                              : std::max(storedCueListWidth, cueListMinimumWidth));
    return layout;
}

WorkspaceColumnLayout WorkspaceColumnLayout::compute(double contentWidth, bool showsSidebar, bool showsInspector,
                                                     double storedSidebarWidth, double storedCueListWidth,
                                                     double chosenInspectorWidth)
{
    // With the sidebar the left columns need 814, so a content width of 1140 leaves 326 and a
    // chosen 330 is drawn as 326. At 1100 only 286 is left, and the inspector stays at 310. The
    // maximum is worked out while the inspector is hidden too.
    const double inspectorMaximum = std::clamp(contentWidth - leftColumnsMinimumWidth(showsSidebar),
                                               inspectorMinimumWidth, inspectorMaximumWidth);
    const double inspectorWidth =
        showsInspector ? std::min(inspectorMaximum, clampFinite(chosenInspectorWidth, inspectorMinimumWidth,
                                                                inspectorMaximumWidth))
                       : 0;
    WorkspaceColumnLayout layout =
        compute(contentWidth - inspectorWidth, showsSidebar, storedSidebarWidth, storedCueListWidth);
    layout.inspectorWidth = inspectorWidth;
    layout.inspectorMaximum = inspectorMaximum;
    return layout;
}

double WorkspaceColumnLayout::leftColumnsMinimumWidth(bool showsSidebar)
{
    // The same floor and gap as compute() uses for the two list columns.
    return showsSidebar ? sidebarMinimumWidth + cueListMinimumWidth + 2 * dividerWidth + playerAreaMinimumWidth
                        : cueListMinimumWidth + dividerWidth + playerAreaMinimumWidth;
}

// Uses the fixed limits alone, so the result does not depend on the window's width.
double WorkspaceColumnLayout::clampedSidebarWidth(double width)
{
    return clampFinite(width, sidebarMinimumWidth, sidebarMaximumWidth);
}

double WorkspaceColumnLayout::clampedCueListWidth(double width)
{
    return clampFinite(width, cueListMinimumWidth, cueListMaximumWidth);
}

} // namespace quorvel::ui
