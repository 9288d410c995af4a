/*
 * Decides by widget type and state whether the focused widget takes typing, and ends editing by
 * clearing that focus. Null, disabled and read-only widgets do not count.
 */
#include "TextEditing.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quorvel::ui::TextEditing {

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
    // Spin boxes and editable combo boxes are tested themselves because their inner line edits
    // pass the focus on to them.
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
    // Without an active input the focus stays where it is.
    if (QWidget* input = activeTextInput())
        input->clearFocus();
}

} // namespace quorvel::ui::TextEditing
