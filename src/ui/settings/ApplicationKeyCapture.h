#pragma once

#include "KeyboardShortcutDefinition.h"

#include <QObject>

namespace quorvel::ui {

// While it exists, takes every key press of the whole application, whichever window or widget
// has the focus, so that no shortcut, button or menu acts on it. The first press that is not an
// auto-repeat and names a key of the binding scheme is announced as a binding (its physical key,
// its label and its modifiers); presses of modifier keys alone are swallowed without one.
class ApplicationKeyCapture : public QObject {
    Q_OBJECT

public:
    explicit ApplicationKeyCapture(QObject* parent = nullptr);
    ~ApplicationKeyCapture() override;

signals:
    void keyCaptured(const quorvel::KeyboardShortcutDefinition& definition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_captured = false;
};

} // namespace quorvel::ui
