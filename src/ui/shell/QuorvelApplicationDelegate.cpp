#include "QuorvelApplicationDelegate.h"

#include "ApplicationMenuController.h"

#include <QActionEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

namespace quorvel::ui {

QuorvelApplicationDelegate::QuorvelApplicationDelegate(QMenuBar& menuBar, PlaybackScheduler& scheduler,
                                                       QObject* parent)
    : QObject(parent)
    , m_menuBar(&menuBar)
    , m_scheduler(scheduler)
{
}

QuorvelApplicationDelegate::~QuorvelApplicationDelegate()
{
    m_scheduler.cancel(m_scheduledCleanup);
}

void QuorvelApplicationDelegate::applicationDidFinishLaunching()
{
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &QuorvelApplicationDelegate::applicationStateDidChange, Qt::UniqueConnection);
    }
    if (m_menuBar) {
        m_menuBar->installEventFilter(this);
        for (QAction* item : m_menuBar->actions()) {
            if (QMenu* menu = item->menu())
                watchMenu(*menu);
        }
    }
    scheduleMenuCleanup();
}

void QuorvelApplicationDelegate::scheduleMenuCleanup()
{
    if (m_menuTrackingDepth != 0) {
        m_cleanupPendingAfterTracking = true;
        return;
    }
    const int generation = ++m_cleanupGeneration;
    // The generation check alone would make an older cleanup do nothing; cancelling it as well
    // keeps a burst of requests from leaving a trail of timers behind.
    m_scheduler.cancel(m_scheduledCleanup);
    m_scheduledCleanup = m_scheduler.schedule(cleanupDelay, [this, generation] { runScheduledCleanup(generation); });
}

void QuorvelApplicationDelegate::runScheduledCleanup(int generation)
{
    m_scheduledCleanup = PlaybackScheduler::noTask;
    if (generation != m_cleanupGeneration)
        return;
    if (m_menuTrackingDepth != 0) {
        m_cleanupPendingAfterTracking = true;
        return;
    }
    m_cleanupPendingAfterTracking = false;
    if (!m_menuBar)
        return;
    ApplicationMenuController::cleanupTopLevelMenus(*m_menuBar);
    if (QMenu* menu = ApplicationMenuController::editMenu(*m_menuBar))
        ApplicationMenuController::cleanupEditMenu(*menu);
}

bool QuorvelApplicationDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ActionAdded) {
        const QAction* item = static_cast<QActionEvent*>(event)->action();
        if (QMenu* submenu = item ? item->menu() : nullptr)
            watchMenu(*submenu);
        menuDidAddItem(watched);
    }
    return QObject::eventFilter(watched, event);
}

void QuorvelApplicationDelegate::applicationStateDidChange(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        scheduleMenuCleanup();
}

void QuorvelApplicationDelegate::menuDidAddItem(QObject* menuOrBar)
{
    // An item added to an open menu must not wait for the menus to close: an edit menu is
    // cleaned at once, before the operator sees the item. The bar is not a menu here: an item
    // added to it while a menu is open is cleaned once the menus close.
    QMenu* menu = qobject_cast<QMenu*>(menuOrBar);
    if (m_menuTrackingDepth != 0 && menu) {
        if (ApplicationMenuController::isEditMenu(*menu))
            ApplicationMenuController::cleanupEditMenu(*menu);
        return;
    }
    scheduleMenuCleanup();
}

void QuorvelApplicationDelegate::menuDidBeginTracking(QMenu& menu)
{
    ++m_menuTrackingDepth;
    if (ApplicationMenuController::isEditMenu(menu))
        ApplicationMenuController::cleanupEditMenu(menu);
}

void QuorvelApplicationDelegate::menuDidEndTracking()
{
    // A menu that was already open when watching began closes without having been counted.
    if (m_menuTrackingDepth > 0)
        --m_menuTrackingDepth;
    if (m_menuTrackingDepth == 0 && m_cleanupPendingAfterTracking)
        scheduleMenuCleanup();
}

void QuorvelApplicationDelegate::watchMenu(QMenu& menu)
{
    if (m_watchedMenus.contains(&menu))
        return;
    m_watchedMenus.insert(&menu);
    menu.installEventFilter(this);
    connect(&menu, &QMenu::aboutToShow, this, [this, watched = &menu] { menuDidBeginTracking(*watched); });
    connect(&menu, &QMenu::aboutToHide, this, &QuorvelApplicationDelegate::menuDidEndTracking);
    connect(&menu, &QObject::destroyed, this, [this](QObject* gone) { m_watchedMenus.remove(gone); });
    for (QAction* item : menu.actions()) {
        if (QMenu* submenu = item->menu())
            watchMenu(*submenu);
    }
}

} // namespace quorvel::ui
