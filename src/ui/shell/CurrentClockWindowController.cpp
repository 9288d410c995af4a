/*
 * Drives one reusable clock window through a delayed entry into full screen and a two-step exit
 * from it. showFullscreen shows the window and schedules the switch; hideFullscreen asks for the
 * exit and leaves the hiding to the event filter, which sees the state change. The pending task
 * and the hide flag carry the intent between these steps, so each show or hide first cancels the
 * task and then settles the flag as needed.
 */
#include "CurrentClockWindowController.h"

#include "FullscreenClockColorSetting.h"
#include "FullscreenClockView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace quorvel::ui {

CurrentClockWindowController::CurrentClockWindowController(QSettings& settings, PlaybackScheduler& scheduler,
                                                           QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_colorSetting(new FullscreenClockColorSetting(settings, this))
{
}

CurrentClockWindowController::~CurrentClockWindowController()
{
    cancelPendingFullscreen();
    // The filter comes off first so that events sent while the window is torn down do not reach
    // this object. The window also goes before m_colorSetting, which it was given by reference and
    // which lives until the QObject base deletes its children.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window.reset();
}

QWidget* CurrentClockWindowController::window() const
{
    return m_window.get();
}

void CurrentClockWindowController::showFullscreen()
{
    cancelPendingFullscreen();
    // A show that follows a hide still waiting for its exit wins: without this reset the exit
    // would hide the window again.
    m_hideAfterExitingFullscreen = false;
    if (!m_window)
        createWindow();

    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (m_window->isFullScreen())
        return;

    // Weak references: the wait may outlive the controller or find another window in its place.
    QPointer<CurrentClockWindowController> controller(this);
    QPointer<QWidget> window(m_window.get());
    m_pendingFullscreenTask = m_scheduler.schedule(fullscreenEntryDelay, [controller, window] {
        if (!controller || !window || controller->window() != window)
            return;
        // The task has run, so its id is forgotten before anything can try to cancel it.
        controller->m_pendingFullscreenTask = PlaybackScheduler::noTask;
        // The user may have closed the window during the wait; it then stays hidden.
        if (window->isVisible() && !window->isFullScreen())
            window->showFullScreen();
    });
}

void CurrentClockWindowController::hideFullscreen()
{
    cancelPendingFullscreen();
    if (!m_window)
        return;
    if (m_window->isFullScreen()) {
        // Set before leaving, because Qt can deliver the state change inside setWindowState, and
        // the filter must already find the flag.
        m_hideAfterExitingFullscreen = true;
        leaveFullscreen();
        return;
    }
    m_hideAfterExitingFullscreen = false;
    m_window->hide();
}

void CurrentClockWindowController::toggle()
{
    // Visible is enough: a window left open after Escape is hidden by the next toggle, not put
    // back into full screen.
    if (m_window && m_window->isVisible())
        hideFullscreen();
    else
        showFullscreen();
}

void CurrentClockWindowController::createWindow()
{
    m_window = std::make_unique<FullscreenClockView>(*m_colorSetting, m_scheduler);
    m_window->setWindowFlag(Qt::Window);
    m_window->setWindowTitle(FullscreenClockView::titleText());
    // An auxiliary window: closing it hides it and never ends the application.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_window->setPalette(palette);
    m_window->resize(initialWindowSize);

    // Centres the window on the screen in use, where it will then go full screen. With an
    // available area of 1920 x 1040 at (0, 0) the centre is (959, 519) and the top left corner
    // becomes (480, 250). Without any screen the position is left alone.
    const QWidget* activeWindow = QApplication::activeWindow();
    QScreen* screen = activeWindow ? activeWindow->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), initialWindowSize);
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->installEventFilter(this);
}

void CurrentClockWindowController::cancelPendingFullscreen()
{
    // Also called when nothing is waiting, so it relies on the scheduler accepting noTask.
    m_scheduler.cancel(m_pendingFullscreenTask);
    m_pendingFullscreenTask = PlaybackScheduler::noTask;
}

void CurrentClockWindowController::leaveFullscreen()
{
    // Only the state changes: showNormal() would show the window again after the exit has
    // already hidden it.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowFullScreen);
}

void CurrentClockWindowController::windowDidExitFullScreen()
{
    // The flag tells a requested hide from a user's own exit, which leaves the window open.
    if (!m_hideAfterExitingFullscreen)
        return;
    m_hideAfterExitingFullscreen = false;
    m_window->hide();
}

bool CurrentClockWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_window || watched != m_window.get())
        return QObject::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Needs the old state as well as the new: entering full screen, or minimizing while the
        // full screen flag stays set, is no exit.
        if (change->oldState().testFlag(Qt::WindowFullScreen) && !m_window->isFullScreen())
            windowDidExitFullScreen();
        break;
    }
    case QEvent::KeyPress:
        // Swallowed only in full screen; otherwise Escape goes on to the clock view.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_window->isFullScreen()) {
            leaveFullscreen();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel::ui
