/*
 * Watches the whole application's events and turns key presses in one window into trim callbacks.
 * Each event is first narrowed by type and by window; a left or right click may then end text
 * editing and travels on, while a key is translated to an action. A key with an action is
 * consumed, and its callback runs on the press, not on the shortcut query before it.
 */
#include "TrimKeyboardShortcutMonitor.h"

#include "KeyTranslation.h"
#include "TextEditing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorvel::ui {

TrimKeyboardShortcutMonitor::TrimKeyboardShortcutMonitor(QWidget* monitoredWindow, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_monitoredWindow(monitoredWindow)
    , m_callbacks(std::move(callbacks))
{
    // Filtering at the application sees keys whichever child widget has the focus.
    qApp->installEventFilter(this);
}

TrimKeyboardShortcutMonitor::~TrimKeyboardShortcutMonitor()
{
    // The application object may already be gone when this is destroyed during shutdown.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

QWidget* TrimKeyboardShortcutMonitor::monitoredWindow() const
{
    // Looked up on each call, so the result stays right if the widget is moved into another
    // window.
    return m_monitoredWindow ? m_monitoredWindow->window() : nullptr;
}

TrimKeyboardAction TrimKeyboardShortcutMonitor::actionFor(const QKeyEvent& event, const QWidget& window) const
{
    // Space, Return, T and R belong to a text field while it has the focus.
    if (TextEditing::isTextInput(window.focusWidget()))
        return TrimKeyboardAction::none;
    const std::optional<std::uint16_t> keyCode =
        KeyTranslation::keyCode(event.nativeScanCode(), event.key(), event.modifiers());
    if (!keyCode)
        return TrimKeyboardAction::none;
    // The keypad modifier is left out on purpose of this test, so keypad Enter still acts.
    const bool hasImportantModifiers =
        event.modifiers().testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return trimKeyboardAction(*keyCode, hasImportantModifiers, event.isAutoRepeat());
}

bool TrimKeyboardShortcutMonitor::eventFilter(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress)
        return false;
    QWidget* window = monitoredWindow();
    if (!window)
        return false;
    // The platform delivers to the window's QWindow before the widgets see the event.
    const bool ours = receiver->isWidgetType() ? static_cast<QWidget*>(receiver)->window() == window
                                               : receiver->isWindowType() && receiver == window->windowHandle();
    // Keys for other windows, including dialogs opened from this one, pass untouched.
    if (!ours)
        return false;

    if (type == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            TextEditing::endTextEditingWhenClickingOutside(*window, mouse->globalPosition().toPoint());
        return false;
    }

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const TrimKeyboardAction action = actionFor(*keyEvent, *window);
    if (action == TrimKeyboardAction::none)
        return false;
    // Taking the shortcut query keeps any application shortcut from firing; the action runs on
    // the press that follows. Accepted as well, so no parent is offered the key again.
    keyEvent->accept();
    if (type != QEvent::KeyPress)
        return true;
    // Copied: a callback may close the window and with it this monitor.
    Callback callback;
    switch (action) {
    case TrimKeyboardAction::space:
        callback = m_callbacks.onSpace;
        break;
    case TrimKeyboardAction::returnKey:
        callback = m_callbacks.onReturn;
        break;
    case TrimKeyboardAction::zoomIn:
        callback = m_callbacks.onZoomIn;
        break;
    case TrimKeyboardAction::zoomOut:
        callback = m_callbacks.onZoomOut;
        break;
    case TrimKeyboardAction::none:
        break;
    }
    // An unset callback does nothing, yet the key is still consumed. Returning true also stops a
    // press caught at the QWindow from reaching the widgets and running the action twice.
    if (callback)
        callback();
    return true;
}

} // namespace quorvel::ui
