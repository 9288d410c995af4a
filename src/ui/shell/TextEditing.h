#pragma once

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

} // namespace TextEditing

} // namespace quorvel::ui
