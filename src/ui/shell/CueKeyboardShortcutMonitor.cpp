#include "CueKeyboardShortcutMonitor.h"

#include "CueKeyboardShortcutMatching.h"
#include "KeyTranslation.h"
#include "TextEditing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorvel::ui {

CueKeyboardShortcutMonitor::CueKeyboardShortcutMonitor(QWidget* monitoredWindow, KeyboardShortcutBindingTable shortcuts,
                                                       ActionHandler onAction, QObject* parent)
    : QObject(parent)
    , m_monitoredWindow(monitoredWindow)
    , m_shortcuts(std::move(shortcuts))
    , m_onAction(std::move(onAction))
{
    qApp->installEventFilter(this);
}

CueKeyboardShortcutMonitor::~CueKeyboardShortcutMonitor()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void CueKeyboardShortcutMonitor::update(KeyboardShortcutBindingTable shortcuts, ActionHandler onAction)
{
    m_shortcuts = std::move(shortcuts);
    m_onAction = std::move(onAction);
}

QWidget* CueKeyboardShortcutMonitor::monitoredWindow() const
{
    return m_monitoredWindow ? m_monitoredWindow->window() : nullptr;
}

bool CueKeyboardShortcutMonitor::belongsToMonitoredWindow(const QObject* receiver, const QWidget* window) const
{
    if (receiver->isWidgetType())
        return static_cast<const QWidget*>(receiver)->window() == window;
    // The platform delivers to the window's QWindow before the widgets see the event.
    if (receiver->isWindowType())
        return receiver == window->windowHandle();
    return false;
}

bool CueKeyboardShortcutMonitor::eventFilter(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease
        && type != QEvent::MouseButtonPress)
        return false;
    QWidget* window = monitoredWindow();
    if (!window || !belongsToMonitoredWindow(receiver, window))
        return false;

    if (type == QEvent::KeyRelease) {
        m_repeats.noteRelease(*static_cast<const QKeyEvent*>(event));
        return false;
    }

    if (type == QEvent::MouseButtonPress) {
        endTextEditingWhenClickingOutside(*static_cast<QMouseEvent*>(event), *window);
        return false;
    }

    // Qt asks the focus widget whether it wants a key (ShortcutOverride) before it looks for a
    // menu or other QAction shortcut; taking that event for a bound key keeps every such
    // shortcut from firing. The command itself runs on the key press that follows.
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const std::optional<KeyboardShortcutActionID> action = matchedAction(*keyEvent, *window);
    if (!action)
        return false;
    // Accepted as well as filtered: Qt offers an ignored key event to the parent widgets again.
    keyEvent->accept();
    if (type == QEvent::KeyPress && !m_repeats.isRepeat(*keyEvent)) {
        // A copy, so that a handler that updates this monitor does not replace itself while running.
        const ActionHandler onAction = m_onAction;
        if (onAction)
            onAction(*action);
    }
    return true;
}

std::optional<KeyboardShortcutActionID> CueKeyboardShortcutMonitor::matchedAction(const QKeyEvent& event,
                                                                                 const QWidget& window) const
{
    if (TextEditing::isTextInput(window.focusWidget()))
        return std::nullopt;
    const std::optional<std::uint16_t> keyCode =
        KeyTranslation::keyCode(event.nativeScanCode(), event.key(), event.modifiers());
    if (!keyCode)
        return std::nullopt;
    // Matched as a fresh press: a repeat of a bound key is ours too, to be swallowed.
    return matchingCueKeyboardAction(*keyCode, modifierNames(event.modifiers()), false, m_shortcuts);
}

void CueKeyboardShortcutMonitor::endTextEditingWhenClickingOutside(const QMouseEvent& event, QWidget& window) const
{
    if (event.button() != Qt::LeftButton && event.button() != Qt::RightButton)
        return;
    TextEditing::endTextEditingWhenClickingOutside(window, event.globalPosition().toPoint());
}

} // namespace quorvel::ui
