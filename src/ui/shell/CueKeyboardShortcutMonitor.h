#pragma once

#include "KeyboardShortcutActionID.h"
#include "KeyboardShortcutDefinition.h"
#include "KeyRepeatDetector.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace quorvel::ui {

// Owns the playback keys of one window. It watches every key press and mouse press of the
// application (an event filter on the QApplication) and acts only on those of the monitored
// window:
// - a key press that matches a binding, while no text input of the window is being edited, is
//   handed to `onAction` and swallowed: no menu shortcut, button, list or other widget sees it;
// - a held bound key acts once: its repeats (flagged by the platform or not) are swallowed
//   without acting, since a widget would take them for presses of its own (a list's
//   type-to-select would move the selection away from the cue that just started);
// - unbound keys, keys typed into a text input and every event of another window (settings,
//   trim editor, dialogs, popups) go on untouched;
// - a left or right click in the window outside the text input being edited takes the focus from
//   it, so that the input commits its text and the keys act again. Clicks always go on.
// When the window is destroyed every event goes on. Main thread only.
class CueKeyboardShortcutMonitor : public QObject {
    Q_OBJECT

public:
    using ActionHandler = std::function<void(KeyboardShortcutActionID)>;

    // `monitoredWindow` is the window (or any widget in it) whose keys this monitor owns.
    CueKeyboardShortcutMonitor(QWidget* monitoredWindow, KeyboardShortcutBindingTable shortcuts,
                               ActionHandler onAction, QObject* parent = nullptr);
    ~CueKeyboardShortcutMonitor() override;

    // Takes the bindings in effect and the handler of matched keys.
    void update(KeyboardShortcutBindingTable shortcuts, ActionHandler onAction);

    const KeyboardShortcutBindingTable& shortcuts() const { return m_shortcuts; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QWidget* monitoredWindow() const;
    bool belongsToMonitoredWindow(const QObject* receiver, const QWidget* window) const;
    // Whether the event is a key of ours: bound, no text input being edited (repeats included).
    std::optional<KeyboardShortcutActionID> matchedAction(const QKeyEvent& event, const QWidget& window) const;
    void endTextEditingWhenClickingOutside(const QMouseEvent& event, QWidget& window) const;

    QPointer<QWidget> m_monitoredWindow;
    // Sees every key release of the window, to know the repeats the platform did not flag.
    KeyRepeatDetector m_repeats;
    KeyboardShortcutBindingTable m_shortcuts;
    ActionHandler m_onAction;
};

} // namespace quorvel::ui
