#pragma once

#include "PlaybackScheduler.h"

#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;
class QMenu;
class QMenuBar;

namespace quorvel::ui {

// Keeps the menu bar pruned (ApplicationMenuController) for the life of the application: after
// launch, whenever the application becomes active and whenever an item is added to the bar or to
// any of its menus and submenus, a cleanup runs 0.15 s after the last such request. While a menu
// is open no scheduled cleanup touches the menus; it runs once the last menu closes. An edit menu
// is cleaned at the moment it opens, or gets an item while a menu is open.
//
// The scheduler must outlive the delegate; a cleanup still pending when the delegate goes away is
// cancelled. Main thread only.
class QuorvelApplicationDelegate final : public QObject {
    Q_OBJECT

public:
    static constexpr double cleanupDelay = 0.15;

    QuorvelApplicationDelegate(QMenuBar& menuBar, PlaybackScheduler& scheduler, QObject* parent = nullptr);
    ~QuorvelApplicationDelegate() override;

    // Starts watching the application state, the bar and every menu in it (and menus added
    // later), then schedules the first cleanup.
    void applicationDidFinishLaunching();

    // Cleanups scheduled so far; only the newest scheduled one runs.
    int cleanupGeneration() const { return m_cleanupGeneration; }
    // How many menus are open right now.
    int menuTrackingDepth() const { return m_menuTrackingDepth; }
    // A cleanup was asked for while a menu was open.
    bool cleanupPendingAfterTracking() const { return m_cleanupPendingAfterTracking; }

    void scheduleMenuCleanup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applicationStateDidChange(Qt::ApplicationState state);
    void menuDidAddItem(QObject* menuOrBar);
    void menuDidBeginTracking(QMenu& menu);
    void menuDidEndTracking();
    void watchMenu(QMenu& menu);
    void runScheduledCleanup(int generation);

    QPointer<QMenuBar> m_menuBar;
    PlaybackScheduler& m_scheduler;
    int m_cleanupGeneration = 0;
    int m_menuTrackingDepth = 0;
    bool m_cleanupPendingAfterTracking = false;
    PlaybackScheduler::TaskId m_scheduledCleanup = PlaybackScheduler::noTask;
    QSet<const QObject*> m_watchedMenus;
};

} // namespace quorvel::ui
