#include "TextEditing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quorvel::ui::TextEditing {

namespace {

// The whole control a text input belongs to: a spin box or combo box owns its line edit, so a
// click on its arrows is a click inside the input.
const QWidget* editorControl(const QWidget* focus)
{
    const QWidget* parent = focus->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(parent))
        return parent;
    if (const auto* comboBox = qobject_cast<const QComboBox*>(parent); comboBox && comboBox->lineEdit() == focus)
        return parent;
    return focus;
}

bool clickIsInsideActiveEditor(const QWidget* hit, const QWidget* focus)
{
    if (!hit)
        return false;
    const QWidget* editor = editorControl(focus);
    return hit == editor || editor->isAncestorOf(hit);
}

} // namespace

bool isTextInput(const QWidget* widget)
{
    if (!widget || !widget->isEnabled())
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

QWidget* activeTextInput()
{
    QWidget* focus = QApplication::focusWidget();
    return isTextInput(focus) ? focus : nullptr;
}

void endTextEditing()
{
    if (QWidget* input = activeTextInput())
        input->clearFocus();
}

void endTextEditingWhenClickingOutside(QWidget& window, const QPoint& globalPosition)
{
    QWidget* focus = window.focusWidget();
    if (!isTextInput(focus))
        return;
    // Found from the position rather than the receiver: a press the child ignores travels on
    // to its parents, which lie outside the input even when the click did not.
    const QWidget* hit = window.childAt(window.mapFromGlobal(globalPosition));
    if (!clickIsInsideActiveEditor(hit, focus))
        focus->clearFocus(); // a QLineEdit commits and emits editingFinished on losing the focus
}

} // namespace quorvel::ui::TextEditing
