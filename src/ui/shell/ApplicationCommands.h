#pragma once

#include "KeyboardShortcutActionID.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace quorvel::ui {

struct ApplicationServices;
class ApplicationWindows;

// The menu bar of the application and the flows behind its items: creating, opening, closing,
// saving and quitting with their prompts, import, playlists, undo and redo, the clipboard, the
// clock and the playback menu "操作". The items act while any window of the application is
// active; a field being edited keeps its own editing keys, except the undo and redo keys, which
// always undo and redo the project. Main thread only.
class ApplicationCommands : public QObject {
    Q_OBJECT

public:
    // `terminate` ends the application (after the quit flow has agreed).
    ApplicationCommands(ApplicationServices& services, ApplicationWindows& windows, std::function<void()> terminate,
                        QObject* parent = nullptr);

    // Fills the bar with the six menus, in order: "Quorvel Player", "ファイル", "編集", "表示",
    // "操作", "ウインドウ".
    void install(QMenuBar* bar);

    // The item with this object name ("newProject", "save", "togglePlayback", ...), for tests.
    QAction* action(const QString& name) const;

    // The flows (each returns quietly when a panel is cancelled or a prompt declined).
    bool createProject();
    bool openProject();
    void closeProject();
    void save();
    bool saveAs();
    void quit();
    void importAudio();
    void createPlaylist();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void toggleClock();
    void showAbout();
    void performPlayback(KeyboardShortcutActionID action);

    // Enablement of every item, from the store, the command state and the focus.
    void updateEnablement();
    // The "操作" titles with their key bindings.
    void updatePlaybackTitles();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(QMenu* menu, const QString& name, const QString& title, const QKeySequence& keys,
                     std::function<void()> run);
    void rebuildWindowMenu();
    void showProjectWindow();

    ApplicationServices& m_services;
    ApplicationWindows& m_windows;
    std::function<void()> m_terminate;
    QHash<QString, QAction*> m_actions;
    // Undo and redo, whose keys text fields do not keep.
    QList<QAction*> m_historyActions;
    QMenu* m_windowMenu = nullptr;
    QAction* m_windowListSeparator = nullptr;
    QList<QAction*> m_windowItems;
};

} // namespace quorvel::ui
