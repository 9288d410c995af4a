#pragma once

#include "KeyboardShortcutActionID.h"
#include "ProjectWindowFrameRule.h"

#include <QMainWindow>

class QStackedWidget;

namespace quorvel::ui {

struct ApplicationServices;
class CueKeyboardShortcutMonitor;
class KeyboardControlFeedbackFlash;
class ProjectStartView;
class WindowErrorAlert;
class WorkspaceContainer;

// The one window the operator works in: the start screen while no project is open, the
// workspace while one is. Its title is the project's, with the unsaved mark; its menu bar acts
// for every window of the application. Closing it asks to quit.
class ProjectWindow : public QMainWindow {
    Q_OBJECT

public:
    static inline const QString identifier = QStringLiteral("QuorvelPlayer.projectWindow");
    static constexpr int startMinimumWidth = 560;
    static constexpr int startMinimumHeight = 360;

    explicit ProjectWindow(ApplicationServices& services, QWidget* parent = nullptr);
    ~ProjectWindow() override;

    ProjectStartView* startView() const { return m_startView; }
    WorkspaceContainer* workspace() const { return m_workspace; }
    bool isShowingWorkspace() const;

    // The project was closed: the start screen shows again as in a fresh window (centred once).
    void startAfresh();

    // A playback key matched in this window: its command goes to the command core, whose
    // answer lights the button.
    void handleKeyboardShortcut(KeyboardShortcutActionID action);
    // Which transport button is lit by a command now.
    KeyboardControlFeedbackFlash& keyboardControlFeedback() const { return *m_keyboardFlash; }

signals:
    // The first time the window is shown (the menu self-check runs then).
    void firstShown();
    // Once the window's first paint has finished: the operator sees the whole window.
    void firstPainted();
    // The window manager's close button: the application decides (the quit flow).
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void updateContent();
    void updateTitle();
    void applyFrameAction(ProjectWindowFrameRule::Action action);

    ApplicationServices& m_services;
    QStackedWidget* m_pages;
    ProjectStartView* m_startView;
    WorkspaceContainer* m_workspace;
    WindowErrorAlert* m_errorAlert;
    KeyboardControlFeedbackFlash* m_keyboardFlash;
    CueKeyboardShortcutMonitor* m_keyMonitor;
    ProjectWindowFrameRule m_frameRule;
    bool m_wasShown = false;
    bool m_wasPainted = false;
};

} // namespace quorvel::ui
