#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {
class CueProjectStore;
struct CueProject;
} // namespace quorvel

namespace quorvel::ui {

// The project window's layout: which optional columns show and the two widths the operator gave
// the left columns. Each mirrors a field of the open project's workspace state (the transport
// panel's locks belong to the show's adjustable values, kept by the playback session). A change
// made here is written into the project (with its undo step where the layout has one); a value
// equal to the project's is not written, so copying a project in (at load, undo and redo) records
// nothing.
class WorkspaceLayoutState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showInspector READ showInspector WRITE setShowInspector NOTIFY showInspectorChanged)
    Q_PROPERTY(bool showPlaylistSidebar READ showPlaylistSidebar WRITE setShowPlaylistSidebar NOTIFY
                   showPlaylistSidebarChanged)
    Q_PROPERTY(double playlistSidebarWidth READ playlistSidebarWidth WRITE setPlaylistSidebarWidth NOTIFY
                   playlistSidebarWidthChanged)
    Q_PROPERTY(double audioListWidth READ audioListWidth WRITE setAudioListWidth NOTIFY audioListWidthChanged)

public:
    explicit WorkspaceLayoutState(CueProjectStore& store, QObject* parent = nullptr);

    bool showInspector() const { return m_showInspector; }
    bool showPlaylistSidebar() const { return m_showPlaylistSidebar; }
    double playlistSidebarWidth() const { return m_playlistSidebarWidth; }
    double audioListWidth() const { return m_audioListWidth; }

    void setShowInspector(bool value);
    void setShowPlaylistSidebar(bool value);
    void setPlaylistSidebarWidth(double value);
    void setAudioListWidth(double value);

    // Copies the open project's layout in (widths brought into their ranges).
    void applyProjectSessionState();

signals:
    void showInspectorChanged();
    void showPlaylistSidebarChanged();
    void playlistSidebarWidthChanged();
    void audioListWidthChanged();

private:
    template <typename Value>
    void assign(Value& field, Value value, void (WorkspaceLayoutState::*notify)(), const std::optional<QString>& key,
                bool (*matches)(const CueProject&, Value), void (*write)(CueProject&, Value));

    CueProjectStore& m_store;
    bool m_showInspector = true;
    bool m_showPlaylistSidebar = true;
    double m_playlistSidebarWidth = 160;
    double m_audioListWidth = 260;
    bool m_isApplyingProject = false;
};

} // namespace quorvel::ui
