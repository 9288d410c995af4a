/*
 * Holds which side panels are shown and how wide the list columns are, in step with the project in
 * the store. Each setter goes through assign(), which updates the field, notifies, and then writes
 * the value to an open project that holds a different one. applyProjectSessionState() goes the
 * other way, but uses the same setters, with m_isApplyingProject set so that corrected widths are
 * written back.
 */
#include "WorkspaceLayoutState.h"

#include "CueProjectStore.h"
#include "WorkspaceColumnLayout.h"

namespace quorvel::ui {

namespace {

using Workspace = ProjectWorkspaceState;

} // namespace

WorkspaceLayoutState::WorkspaceLayoutState(CueProjectStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
}

template <typename Value>
void WorkspaceLayoutState::assign(Value& field, Value value, void (WorkspaceLayoutState::*notify)(),
                                   const std::optional<QString>& key, bool (*matches)(const CueProject&, Value),
                                   void (*write)(CueProject&, Value))
{
    // While a project is applied an equal value must still go on: if the field is 260 and the
    // project holds 400, the clamped value is also 260, yet the project has to be corrected.
    if (field == value && !m_isApplyingProject)
        return;
    if (field != value) {
        // Set before the signal, so a slot that reads the state sees the new value.
        field = value;
        emit(this->*notify)();
    }
    // Only what differs from the project is written: while a project is applied, that is a width
    // that had to be brought into its range.
    if (!m_store.isProjectOpen() || matches(m_store.project(), value))
        return;
    m_store.editProject(key, [write, value](CueProject& project) { write(project, value); });
}

void WorkspaceLayoutState::setShowInspector(bool value)
{
    // The type is spelled out so that the lambdas, which capture nothing, convert to function
    // pointers; template deduction would not do that.
    assign<bool>(
        m_showInspector, value, &WorkspaceLayoutState::showInspectorChanged, QStringLiteral("workspace.inspector"),
        [](const CueProject& p, bool v) { return p.workspaceState.showInspector == v; },
        [](CueProject& p, bool v) { p.workspaceState.showInspector = v; });
}

void WorkspaceLayoutState::setShowPlaylistSidebar(bool value)
{
    assign<bool>(
        m_showPlaylistSidebar, value, &WorkspaceLayoutState::showPlaylistSidebarChanged,
        QStringLiteral("workspace.playlistSidebar"),
        [](const CueProject& p, bool v) { return p.workspaceState.showPlaylistSidebar == v; },
        [](CueProject& p, bool v) { p.workspaceState.showPlaylistSidebar = v; });
}

void WorkspaceLayoutState::setPlaylistSidebarWidth(double value)
{
    assign<double>(
        m_playlistSidebarWidth, value, &WorkspaceLayoutState::playlistSidebarWidthChanged,
        QStringLiteral("workspace.playlistSidebarWidth"),
        [](const CueProject& p, double v) { return p.workspaceState.playlistSidebarWidth == v; },
        [](CueProject& p, double v) { p.workspaceState.playlistSidebarWidth = v; });
}

void WorkspaceLayoutState::setAudioListWidth(double value)
{
    assign<double>(
        m_audioListWidth, value, &WorkspaceLayoutState::audioListWidthChanged,
        QStringLiteral("workspace.audioListWidth"),
        [](const CueProject& p, double v) { return p.workspaceState.audioListWidth == v; },
        [](CueProject& p, double v) { p.workspaceState.audioListWidth = v; });
}

void WorkspaceLayoutState::applyProjectSessionState()
{
    // A copy, because the setters below can edit the project while the remaining values are still
    // to be read.
    const Workspace workspace = m_store.project().workspaceState;
    m_isApplyingProject = true;
    setShowPlaylistSidebar(workspace.showPlaylistSidebar);
    setShowInspector(workspace.showInspector);
    // A stored 400 becomes 260 here, and assign() then writes 260 to the project; a width already
    // in range matches and causes no edit.
    setPlaylistSidebarWidth(WorkspaceColumnLayout::clampedSidebarWidth(workspace.playlistSidebarWidth));
    setAudioListWidth(WorkspaceColumnLayout::clampedCueListWidth(workspace.audioListWidth));
    m_isApplyingProject = false;
}

} // namespace quorvel::ui
