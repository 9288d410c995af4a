#pragma once

#include "TrimKeyboardAction.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace quorvel::ui {

// The trim editor's keys, independent of the project window's: Space, Return (and keypad Enter),
// T and R in the monitored window (see trimKeyboardAction). It watches the application's key and
// mouse presses and acts only on those of its window:
// - a key that maps to an action, while no text input of the window is being edited, runs its
//   callback and is swallowed (no button or other widget sees it);
// - every other key, and every key typed into a text input, goes on untouched;
// - a left or right click outside the text input being edited ends that editing; clicks go on.
// Events of other windows always go on. Main thread only.
class TrimKeyboardShortcutMonitor : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void()>;
    struct Callbacks {
        Callback onSpace;
        Callback onReturn;
        Callback onZoomIn;
        Callback onZoomOut;
    };

    TrimKeyboardShortcutMonitor(QWidget* monitoredWindow, Callbacks callbacks, QObject* parent = nullptr);
    ~TrimKeyboardShortcutMonitor() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QWidget* monitoredWindow() const;
    TrimKeyboardAction actionFor(const QKeyEvent& event, const QWidget& window) const;

    QPointer<QWidget> m_monitoredWindow;
    Callbacks m_callbacks;
};

} // namespace quorvel::ui
