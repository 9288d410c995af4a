#pragma once

#include "WorkspaceColumnLayout.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QToolBar;
class QToolButton;
class QVariantAnimation;

namespace quorvel {
class WaveformModel;
}

namespace quorvel::ui {

struct ApplicationServices;
class CueListColumnView;
class InspectorMeterRule;
class KeyboardControlFeedbackFlash;
class PlaylistSidebarView;
class PlayerAreaView;
class WidthResizeDivider;
class WorkspaceLayoutState;

// The project window's content while a project is open: a toolbar over four columns — the
// playlist sidebar (optional), the cue list, the player area and the inspector (optional). It
// keeps the window's layout (WorkspaceLayoutState), copies it from each project the store loads
// and writes every change back into the project; the transport panel's locks are the show's.
class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr double sidebarSlideSeconds = 0.25;

    explicit ContentView(ApplicationServices& services, QWidget* parent = nullptr);
    ~ContentView() override;

    WorkspaceLayoutState& layoutState() const { return *m_layout; }
    PlayerAreaView* playerArea() const { return m_playerArea; }
    // Fills the player area with its header, waveform and transport panel; the transport's
    // buttons light from the window's keyboard feedback and its locks are the session's.
    void installPlayerSections(KeyboardControlFeedbackFlash& keyboardFeedback);
    // The selected cue's waveform (none before the player's sections are installed).
    WaveformModel* waveform() const { return m_waveform; }
    // The inspector column's content (the view takes it over and deletes the one it replaces).
    void setInspector(QWidget* inspector);
    QWidget* inspector() const { return m_inspector; }
    QWidget* inspectorColumn() const { return m_inspectorColumn; }

    PlaylistSidebarView* playlistSidebar() const { return m_sidebar; }
    CueListColumnView* cueList() const { return m_cueList; }
    WidthResizeDivider* sidebarDivider() const { return m_sidebarDivider; }
    WidthResizeDivider* cueListDivider() const { return m_cueListDivider; }
    // On the inspector's leading edge; dragging it left widens the inspector.
    WidthResizeDivider* inspectorDivider() const { return m_inspectorDivider; }
    QToolButton* sidebarToggle() const { return m_sidebarToggle; }
    QToolButton* aboutButton() const { return m_aboutButton; }
    QToolButton* inspectorToggle() const { return m_inspectorToggle; }
    // The sidebar's slide in and out (its value is how far the sidebar is in, 0 to 1).
    QVariantAnimation* sidebarSlide() const { return m_sidebarSlide; }
    // The widths the columns are drawn at now.
    const WorkspaceColumnLayout& columnLayout() const { return m_columnLayout; }

    // The toolbar's buttons.
    void togglePlaylistSidebar();
    void toggleInspector();
    // The cue list's delete button: never the sounding cue; a loaded one is unloaded first.
    void deleteSelectedCue();

signals:
    // The operator clicked the player's clock: the fullscreen clock should show.
    void fullscreenClockRequested();
    // The logo button: the About panel should show.
    void aboutRequested();
    // The cue list's add button: the import panel should run, and the chosen files be imported.
    void importRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appear();
    void layoutColumns();
    void updateToolbarHelp();
    void showsInspectorChanged();
    void showsSidebarChanged(bool animated);

    ApplicationServices& m_services;
    WorkspaceLayoutState* m_layout;
    std::unique_ptr<InspectorMeterRule> m_meterRule;
    QToolBar* m_toolbar;
    QToolButton* m_sidebarToggle;
    QToolButton* m_aboutButton;
    QToolButton* m_inspectorToggle;
    QWidget* m_columns;
    PlaylistSidebarView* m_sidebar;
    WidthResizeDivider* m_sidebarDivider;
    CueListColumnView* m_cueList;
    WidthResizeDivider* m_cueListDivider;
    PlayerAreaView* m_playerArea;
    QWidget* m_inspectorColumn;
    WidthResizeDivider* m_inspectorDivider;
    QPointer<QWidget> m_inspector;
    QVariantAnimation* m_sidebarSlide;
    // The waveform of the selected cue: a child made after the columns, so it outlives the
    // waveform section that reads it.
    WaveformModel* m_waveform = nullptr;
    // 1 while the sidebar is fully in, 0 while it is out; in between during the slide.
    double m_sidebarReveal = 1;
    // Set while the toolbar's toggle changes the layout, so that the change slides.
    bool m_isTogglingSidebar = false;
    // The width the operator gave the inspector, for as long as the window lives.
    double m_inspectorWidth = WorkspaceColumnLayout::inspectorIdealWidth;
    WorkspaceColumnLayout m_columnLayout;
};

} // namespace quorvel::ui
