#pragma once

class QPoint;
class QWidget;

namespace quorvel::ui {

// Whether text is being typed somewhere, and ending that, for the menus and the key monitor: a
// field being edited keeps its own keys, and commands that change the document first end the
// editing so that a half-typed value is committed.
namespace TextEditing {

// A widget that takes typed text now: an editable line edit, text edit, spin box or combo box.
bool isTextInput(const QWidget* widget);
// The focused text input of the active window, if any.
QWidget* activeTextInput();
// Takes the focus from the active text input (it commits its value as it loses focus).
void endTextEditing();
// A click at `globalPosition` in `window` outside the text input being edited there ends that
// editing; a click inside it (a spin box's arrows count as inside) leaves it alone.
void endTextEditingWhenClickingOutside(QWidget& window, const QPoint& globalPosition);

} // namespace TextEditing

} // namespace quorvel::ui
